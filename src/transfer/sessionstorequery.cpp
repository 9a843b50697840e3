/*
 * Posts one escaped, envelope-wrapped GetFromStore query through the borrowed session and gathers
 * the reply's Result, SuppMsgOut and loaded document into a CQueryAnswer; an unusable reply, or a
 * document that fails to load, becomes an error status.
 */
#include "transfer/sessionstorequery.h"

#include "common/crashpoint.h"
#include "witsml/queryescape.h"
#include "witsml/storesession.h"

CResult<CQueryAnswer> CSessionStoreQuery::GetFromStore(const std::string& strObjectType,
                                                       const std::string& strQueryXml, EReturnElements eReturn) {
  const std::string strContext = "GetFromStore " + strObjectType;
  std::string strQuery = strQueryXml;
  EscapeQuery(strQuery);
  CCrashPoint::Reach("store-request");
  CStoreAnswer reply = m_session.PostToStore(CSoapEnvelope::BuildGetFromStore(strObjectType, strQuery, eReturn));
  if (!reply.IsUsable()) return CStatus::Error(strContext, reply.Explain());

  CQueryAnswer answer;
  if (reply.ResultCode()) answer.nResult = *reply.ResultCode();
  answer.strMessage = reply.SuppMsg();
  answer.document = m_session.LoadResponseDocument();
  // An empty response and a response that is not XML get different reasons, so the error says
  // which one happened.
  if (!answer.document.IsLoaded()) {
    std::string strReason = m_session.Response().empty() ? "the store answered no document"
                                                         : "the answer is not XML: " + answer.document.ParseError();
    return CStatus::Error(strContext, strReason);
  }
  return answer;
}
