// CStoreClient: one store request end to end (PostToStore): the envelope, the request path, the
// HTTP headers, the status check, and the result text left for the caller. It keeps what
// outlives a request: the request path and the last result text. It shows nothing: how a request
// ended comes back as a CStoreAnswer, and failures are also written to the transport log, where
// an operator looks for transport trouble. It borrows the transport, the settings and the
// transport log, which must outlive it. One thread at a time: the thread that uses its session.
#pragma once

#include <string>

#include "common/status.h"
#include "witsml/storeanswer.h"
#include "witsml/storeendpoint.h"

class CHttpTransport;
class CTransportLog;
struct CStoreSettings;

class CStoreClient {
 public:
  // Hosts of the hosted-store provider (those containing the provider domain) serve here.
  static constexpr char kProviderStorePath[] = "/hub/witsml/store";

  CStoreClient(CHttpTransport& transport, const CStoreSettings& settings, CTransportLog& transportLog);

  // Sends one operation element to endpoint (read from the Server field strServer). On status 200
  // Response() is the result document (the text of XMLout or CapabilitiesOut), or the whole reply
  // when it has neither (a GetVersion answer, a fault), as UTF-8 text (CReplyText) with CR and LF
  // removed, and the answer carries the store's Result code. Response() is emptied first, so
  // after any failure it is empty and an earlier answer is never taken for this one. Fails with:
  // an unusable Server field (the reason endpoint holds), a failure below HTTP or a reply that is
  // not text in its encoding (these also written to the transport log), an HTTP status other
  // than 200, or a reply there is not memory enough for (that request fails, the program goes on).
  // The SuppMsgOut of a negative Result goes to the transport log too.
  CStoreAnswer PostToStore(const CResult<CStoreEndpoint>& endpoint, const std::string& strServer,
                           const std::string& strUserID, const std::string& strPassword,
                           const std::string& strRequest);

  const std::string& Response() const { return m_strResponse; }
  // The path kept between requests: empty until a provider host is used, then
  // kProviderStorePath for the rest of the run.
  const std::string& ObjectPath() const { return m_strObjectPath; }

 private:
  CStoreAnswer Exchange(const CResult<CStoreEndpoint>& endpoint, const std::string& strServer,
                        const std::string& strUserID, const std::string& strPassword, const std::string& strRequest);

  CHttpTransport& m_transport;
  const CStoreSettings& m_settings;
  CTransportLog& m_transportLog;
  std::string m_strObjectPath;
  std::string m_strResponse;
  // Where a reply is parsed. Kept between requests (it trades places with m_strResponse), so
  // the large answers of every pass reuse memory that is already mapped.
  std::string m_strScratch;
};

// The text the "HTTP file error" box shows for an HTTP status; every text ends in a line feed,
// and a status without a text of its own gives "".
std::string HttpStatusText(long nStatus);

// Removes every CR and LF in place, in one pass.
void RemoveLineBreaks(std::string& strText);
