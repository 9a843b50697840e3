/*
 * Runs one GetFromStore through the borrowed session and turns each way it can fail into an error
 * whose context names the object type. The optional tap supplies detail the session does not
 * expose: why a post failed, a SOAP fault, and the Result and SuppMsgOut of the reply.
 */
#include "witsml/import/sessionstorequery.h"

#include <optional>

#include "witsml/import/replytaptransport.h"
#include "witsml/queryescape.h"
#include "witsml/soapreply.h"
#include "witsml/storesession.h"

CResult<CStoreAnswer> CSessionStoreQuery::GetFromStore(const std::string& strObjectType,
                                                       const std::string& strQueryXml, EReturnElements eReturn) {
  const std::string strContext = "GetFromStore " + strObjectType;
  std::string strQuery = strQueryXml;
  EscapeQuery(strQuery);
  // A failed post is explained by the most specific cause known: a transport failure first, then a
  // non-zero HTTP status, then a generic text when there is no tap.
  if (!m_session.PostToStore(CSoapEnvelope::BuildGetFromStore(strObjectType, strQuery, eReturn))) {
    if (m_pTap != nullptr && !m_pTap->LastTransportStatus().IsOk())
      return CStatus::Error(strContext, m_pTap->LastTransportStatus().ToString());
    if (m_pTap != nullptr && m_pTap->LastHttpStatus() != 0)
      return CStatus::Error(strContext, "HTTP status " + std::to_string(m_pTap->LastHttpStatus()));
    return CStatus::Error(strContext, "the store could not be reached or refused the request");
  }

  CStoreAnswer answer;
  if (m_pTap != nullptr) {
    CSoapReply reply = CSoapReply::Parse(m_pTap->LastBody());
    if (reply.IsFault()) return CStatus::Error(strContext, "SOAP fault: " + reply.FaultText());
    // A reply without a Result leaves the answer's default nResult. A negative Result ends the
    // call with the store's message.
    if (std::optional<long> nResult = reply.ResultCode()) {
      if (*nResult < 0)
        return CStatus::Error(strContext, "store result " + std::to_string(*nResult) + ": " + reply.SuppMsgOut());
      answer.nResult = *nResult;
    }
    answer.strMessage = reply.SuppMsgOut();
  }
  // The document comes from the session whether or not there is a tap. The error tells an empty
  // response apart from text that does not parse.
  answer.document = m_session.LoadResponseDocument();
  if (!answer.document.IsLoaded()) {
    std::string strReason = m_session.Response().empty() ? "the store answered no document"
                                                         : "the answer is not XML: " + answer.document.ParseError();
    return CStatus::Error(strContext, strReason);
  }
  return answer;
}
