/*
 * Builds the outcome values of store requests and turns a failed or refused one into an operator
 * sentence and a status. Explain picks the text by failure kind, and ToStatus puts that text under
 * a context.
 */
#include "witsml/storeanswer.h"

#include "common/textutil.h"

CStoreAnswer CStoreAnswer::Answered(std::optional<long> nResult, std::string strSuppMsg) {
  CStoreAnswer answer;
  answer.m_nResult = nResult;
  answer.m_strSuppMsg = std::move(strSuppMsg);
  return answer;
}

CStoreAnswer CStoreAnswer::Failed(EFailure eFailure, CStatus reason, long nHttpStatus) {
  CStoreAnswer answer;
  answer.m_eFailure = eFailure;
  answer.m_reason = std::move(reason);
  answer.m_nHttpStatus = nHttpStatus;
  return answer;
}

CStoreAnswer CStoreAnswer::FailedWithFault(CStatus reason, long nHttpStatus, std::string strFaultText) {
  CStoreAnswer answer = Failed(EFailure::HttpStatus, std::move(reason), nHttpStatus);
  answer.m_strFaultText = std::move(strFaultText);
  return answer;
}

std::string CStoreAnswer::Explain() const {
  switch (m_eFailure) {
    case EFailure::None:
      // StoreRefused guarantees a Result, so the dereference below holds.
      if (!StoreRefused()) return {};
      return "The store answered " + std::to_string(*m_nResult) + ": " +
             std::string(TrimWhitespace(m_strSuppMsg));
    // A bad address carries its own sentence, without a lead-in.
    case EFailure::BadAddress: return m_reason.Message();
    case EFailure::Transport: return "The store could not be reached: " + m_reason.Message();
    case EFailure::HttpStatus:
      // The two credential statuses read the same whether or not a fault text came with them.
      if (m_nHttpStatus == 401) return "The store refused the user ID or password (HTTP 401).";
      if (m_nHttpStatus == 407) return "The proxy refused the credentials (HTTP 407).";
      if (!m_strFaultText.empty())
        return "The store answered HTTP status " + std::to_string(m_nHttpStatus) + ": " +
               std::string(TrimWhitespace(m_strFaultText));
      return "The store answered HTTP status " + std::to_string(m_nHttpStatus) + ".";
  }
  // Reached only for a value outside the enumerators.
  return {};
}

CStatus CStoreAnswer::ToStatus() const {
  if (IsUsable()) return CStatus::Ok();
  // A refused request gets "Store result -423" as its context; every other failure takes the
  // reason's context.
  if (StoreRefused()) return CStatus::Error("Store result " + std::to_string(*m_nResult), Explain());
  return CStatus::Error(m_reason.Context(), Explain());
}
