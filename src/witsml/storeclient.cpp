#include "witsml/storeclient.h"

#include <new>

#include <algorithm>

#include "witsml/httptransport.h"
#include "witsml/replytext.h"
#include "witsml/soapenvelope.h"
#include "witsml/soapreply.h"
#include "witsml/storeendpoint.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"

std::string HttpStatusText(long nStatus) {
  switch (nStatus) {
    case 400: return "Bad Req.\n";
    case 401: return "Denied\n";
    case 403: return "Forbidden\n";
    case 404: return "Not Found\n";
    case 405: return "Bad Method\n";
    case 407: return "Proxy Auth.\n";
    case 415: return "Unsupported Media\n";
    case 500: return "Internal Server Error.\n";
    default: return "";
  }
}

void RemoveLineBreaks(std::string& strText) {
  strText.erase(std::remove_if(strText.begin(), strText.end(),
                               [](char c) { return c == '\r' || c == '\n'; }),
                strText.end());
}

CStoreClient::CStoreClient(CHttpTransport& transport, const CStoreSettings& settings,
                           CTransportLog& transportLog)
    : m_transport(transport), m_settings(settings), m_transportLog(transportLog) {}

CStoreAnswer CStoreClient::PostToStore(const CResult<CStoreEndpoint>& endpoint, const std::string& strServer,
                                       const std::string& strUserID, const std::string& strPassword,
                                       const std::string& strRequest) {
  // A reply is outside data of any size up to the limit: running out of memory on one fails
  // this request, not the program (an unattended sync would otherwise die and restart for ever).
  try {
    return Exchange(endpoint, strServer, strUserID, strPassword, strRequest);
  } catch (const std::bad_alloc&) {
    std::string().swap(m_strResponse);
    std::string().swap(m_strScratch);
    CStatus status = CStatus::Error("HTTPS POST", "not enough memory for the store's reply");
    m_transportLog.WriteTransportError(status.Message());
    return CStoreAnswer::Failed(CStoreAnswer::EFailure::Transport, status);
  }
}

CStoreAnswer CStoreClient::Exchange(const CResult<CStoreEndpoint>& endpoint, const std::string& strServer,
                                    const std::string& strUserID, const std::string& strPassword,
                                    const std::string& strRequest) {
  m_strResponse.clear();

  // Provider hosts serve at a fixed path; once used it stays for the rest of the run.
  if (!m_settings.strProviderDomain.empty() &&
      strServer.find(m_settings.strProviderDomain) != std::string::npos)
    m_strObjectPath = kProviderStorePath;

  if (!endpoint.IsOk()) {
    m_transportLog.WriteTransportError(endpoint.Status().ToString());
    return CStoreAnswer::Failed(CStoreAnswer::EFailure::BadAddress, endpoint.Status());
  }

  CHttpRequest request;
  request.strHost = endpoint.Value().m_strHost;
  request.nPort = endpoint.Value().m_nPort;
  request.strPath = endpoint.Value().RequestPath(m_strObjectPath);
  request.strUserID = strUserID;
  request.strPassword = strPassword;
  request.strBody = CSoapEnvelope::BuildBody(strRequest);
  request.arrHeaders = {"Content-Type: text/xml; charset=utf-8",
                        "Content-Length:" + std::to_string(request.strBody.size())};

  CHttpReply reply = m_transport.Post(request);
  if (!reply.status.IsOk()) {
    m_transportLog.WriteTransportError(reply.status.Message());
    return CStoreAnswer::Failed(CStoreAnswer::EFailure::Transport, reply.status);
  }
  if (reply.nHttpStatus != 200) {
    // The window shows these itself ("HTTP file error"); the log keeps transport trouble only.
    CStatus reason = CStatus::Error("HTTP status " + std::to_string(reply.nHttpStatus),
                                    HttpStatusText(reply.nHttpStatus));
    // SOAP stacks send a fault with status 500; its text is the store's reason and goes with it.
    if (CReplyText::ToUtf8(reply.strBody, reply.strContentType).IsOk()) {
      CSoapReply soap = CSoapReply::Parse(reply.strBody);
      if (soap.IsFault() && !soap.FaultText().empty()) {
        m_transportLog.WriteTransportError("SOAP fault: " + soap.FaultText());
        return CStoreAnswer::FailedWithFault(std::move(reason), reply.nHttpStatus, soap.FaultText());
      }
    }
    return CStoreAnswer::Failed(CStoreAnswer::EFailure::HttpStatus, std::move(reason), reply.nHttpStatus);
  }

  // Line breaks go from the decoded text only: in UTF-16 their bytes are parts of characters.
  if (CStatus text = CReplyText::ToUtf8(reply.strBody, reply.strContentType); !text.IsOk()) {
    m_transportLog.WriteTransportError(text.ToString());
    return CStoreAnswer::Failed(CStoreAnswer::EFailure::Transport, text);
  }
  // The reply as read stays intact in case it holds no result document.
  RemoveLineBreaks(reply.strBody);
  m_strScratch.assign(reply.strBody);
  bool bHasResult = false;
  CSoapReply soap = CSoapReply::ParseInPlace(m_strScratch, &bHasResult);
  if (bHasResult)
    m_strResponse.swap(m_strScratch);
  else
    m_strResponse = std::move(reply.strBody);

  // The store's own complaint is kept where transport trouble is looked for.
  std::optional<long> nResult = soap.ResultCode();
  if (nResult && *nResult < 0)
    m_transportLog.WriteTransportError("Store result " + std::to_string(*nResult) + ": " +
                                       soap.SuppMsgOut());
  else if (soap.IsFault())
    m_transportLog.WriteTransportError("SOAP fault: " + soap.FaultText());
  return CStoreAnswer::Answered(nResult, soap.SuppMsgOut());
}
