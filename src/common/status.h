// CStatus: the outcome of an operation that can fail, as a value the caller must look at.
// An error carries where it happened (context: "HTTP POST", "SQLConnect 08001", "INI write"), what
// was said there (the library's or the peer's own text) and its kind. Errors get their context and
// kind once, at the edge where a library, a peer or the operating system reported them; callers
// decide by the kind (poll instead, try again later, tell the operator), never by the wording,
// which is for people and may change. Plain value; any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// What a failure means for whoever decides what to do next.
enum class EStatusKind {
  Failed,        // nothing more is known: reported as it is
  Refused,       // the peer said no on purpose; asking the same again meets the same answer
  Transient,     // the peer or the link did not answer or broke off; a later try may succeed
  InvalidInput,  // what we were handed (a setting, an option, a file) cannot be used as it is
  NotFound,      // what was asked for is not there
  Cancelled,     // stopped on request, no failure of anyone's
};

class [[nodiscard]] CStatus {
 public:
  CStatus() = default;  // success

  static CStatus Ok() { return CStatus(); }
  static CStatus Error(std::string_view strContext, std::string_view strMessage,
                       EStatusKind eKind = EStatusKind::Failed) {
    CStatus status;
    status.m_bError = true;
    status.m_eKind = eKind;
    status.m_strContext = strContext;
    status.m_strMessage = strMessage;
    return status;
  }
  static CStatus Refused(std::string_view strContext, std::string_view strMessage) {
    return Error(strContext, strMessage, EStatusKind::Refused);
  }
  static CStatus Transient(std::string_view strContext, std::string_view strMessage) {
    return Error(strContext, strMessage, EStatusKind::Transient);
  }
  static CStatus Cancelled(std::string_view strContext) { return Error(strContext, "cancelled", EStatusKind::Cancelled); }

  bool IsOk() const { return !m_bError; }
  // Failed for success too, so a kind is only read off an error.
  EStatusKind Kind() const { return m_eKind; }
  bool Is(EStatusKind eKind) const { return m_bError && m_eKind == eKind; }
  const std::string& Context() const { return m_strContext; }
  const std::string& Message() const { return m_strMessage; }
  // The same failure seen from a wider context ("curve GR": "DIGITS: the row is missing"): the
  // kind travels with it.
  CStatus Within(std::string_view strContext) const {
    if (!m_bError) return *this;
    return Error(strContext, ToString(), m_eKind);
  }
  // The same failure under another kind, for a caller that knows more than the edge did.
  CStatus AsKind(EStatusKind eKind) const {
    CStatus status = *this;
    if (status.m_bError) status.m_eKind = eKind;
    return status;
  }

  // "context: message", or "OK" on success.
  std::string ToString() const {
    if (!m_bError) return "OK";
    if (m_strContext.empty()) return m_strMessage;
    return m_strContext + ": " + m_strMessage;
  }

 private:
  bool m_bError = false;
  EStatusKind m_eKind = EStatusKind::Failed;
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
