// CStatus: the outcome of an operation that can fail, as a value the caller must look at.
// An error carries where it happened (context: "HTTP POST", "SQLConnect 08001", "INI write") and
// what was said there (the library's or the peer's own text). Errors get their context once, at
// the edge where a library or the operating system reported them. Plain value; any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>

class [[nodiscard]] CStatus {
 public:
  CStatus() = default;  // success

  static CStatus Ok() { return CStatus(); }
  static CStatus Error(std::string_view strContext, std::string_view strMessage) {
    CStatus status;
    status.m_bError = true;
    status.m_strContext = strContext;
    status.m_strMessage = strMessage;
    return status;
  }

  bool IsOk() const { return !m_bError; }
  const std::string& Context() const { return m_strContext; }
  const std::string& Message() const { return m_strMessage; }

  // "context: message", or "OK" on success.
  std::string ToString() const {
    if (!m_bError) return "OK";
    if (m_strContext.empty()) return m_strMessage;
    return m_strContext + ": " + m_strMessage;
  }

 private:
  bool m_bError = false;
  std::string m_strContext;
  std::string m_strMessage;
};

// CResult<T>: a value or the reason there is none.
template <class T>
class [[nodiscard]] CResult {
 public:
  CResult(T value) : m_value(std::move(value)) {}  // NOLINT: implicit on purpose
  CResult(CStatus status) : m_status(std::move(status)) {}  // NOLINT: REQUIRES: !status.IsOk()

  bool IsOk() const { return m_status.IsOk(); }
  const CStatus& Status() const { return m_status; }
  // REQUIRES: IsOk()
  const T& Value() const& { return m_value; }
  T& Value() & { return m_value; }
  T&& Value() && { return std::move(m_value); }

 private:
  T m_value{};
  CStatus m_status;
};
