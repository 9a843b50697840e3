// CStoreAnswer: how one store request ended, as a value the caller must look at. Either the
// store answered (with the WITSML Result code and SuppMsgOut when its reply carried them; a
// negative Result is the store refusing the request), or there is no answer and the value says
// why: the Server field is no store address, the request failed below HTTP (name, connection,
// certificate, time-out, size limit), or the store answered an HTTP status other than 200. The
// store client makes them; the windows turn them into message boxes and quorvel-cli into
// standard-error lines. Plain value; any thread.
#pragma once

#include <optional>
#include <string>

#include "common/status.h"

class [[nodiscard]] CStoreAnswer {
 public:
  enum class EFailure { None, BadAddress, Transport, HttpStatus };

  CStoreAnswer() = default;  // answered, without a Result code
  static CStoreAnswer Answered(std::optional<long> nResult, std::string strSuppMsg);
  static CStoreAnswer Failed(EFailure eFailure, CStatus reason, long nHttpStatus = 0);
  // A failed status that carried a SOAP fault (SOAP stacks send faults with status 500): its text.
  static CStoreAnswer FailedWithFault(CStatus reason, long nHttpStatus, std::string strFaultText);

  // The store answered with status 200 (whatever Result it gave).
  bool IsOk() const { return m_eFailure == EFailure::None; }
  EFailure Failure() const { return m_eFailure; }
  long HttpStatus() const { return m_nHttpStatus; }

  std::optional<long> ResultCode() const { return m_nResult; }
  const std::string& SuppMsg() const { return m_strSuppMsg; }
  // Answered, but with a negative Result: the store would not do what was asked.
  bool StoreRefused() const { return IsOk() && m_nResult && *m_nResult < 0; }
  // Answered with a Result that is not negative (or none): the answer can be used.
  bool IsUsable() const { return IsOk() && !StoreRefused(); }

  // One sentence for the operator on why the answer cannot be used; "" when it can.
  // A 401 reads "The store refused the user ID or password (HTTP 401)."; a refused request
  // "The store answered -423: " + SuppMsgOut; a status that carried a SOAP fault ends with its
  // text: "The store answered HTTP status 500: Query too large".
  std::string Explain() const;
  // The same as a status (OK when usable), for callers that report statuses.
  CStatus ToStatus() const;

 private:
  EFailure m_eFailure = EFailure::None;
  CStatus m_reason;
  long m_nHttpStatus = 0;
  std::optional<long> m_nResult;
  std::string m_strSuppMsg;
  std::string m_strFaultText;
};
