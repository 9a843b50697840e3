// CStoreClient: one store request end to end (PostToStore): the envelope, the request path, the
// HTTP headers, the status check, and the result text left for the caller. It keeps what
// outlives a request: the request path and the last result text. It borrows the transport, the
// settings, the message service and the transport log, which must outlive it. One thread.
#pragma once

#include <string>

#include "common/status.h"

class CHttpTransport;
class CMessageService;
class CTransportLog;
struct CStoreSettings;

class CStoreClient {
 public:
  // Hosts of the hosted-store provider (those containing the provider domain) serve here.
  static constexpr char kProviderStorePath[] = "/hub/witsml/store";

  CStoreClient(CHttpTransport& transport, const CStoreSettings& settings,
               CMessageService& messages, CTransportLog& transportLog);

  // Sends one operation element to the store named by strServer. On status 200 Response() is
  // the result document (the text of XMLout or CapabilitiesOut), or the whole reply when it has
  // neither (a GetVersion answer, a fault), as UTF-8 text (CReplyText) with CR and LF removed.
  // Response() is emptied first, so after any failure it is empty and an earlier answer is
  // never taken for this one.
  // Fails with: an HTTP status other than 200 (shown as "HTTP file error" with the status text),
  // a failure below HTTP, an unusable Server field or a reply that is not text in its encoding
  // (written to the transport log, not shown).
  // A negative store Result is not a failure here; its SuppMsgOut goes to the transport log.
  CStatus PostToStore(const std::string& strServer, const std::string& strUserID,
                      const std::string& strPassword, const std::string& strRequest);

  const std::string& Response() const { return m_strResponse; }
  // The path kept between requests: empty until a provider host is used, then
  // kProviderStorePath for the rest of the run.
  const std::string& ObjectPath() const { return m_strObjectPath; }

 private:
  CHttpTransport& m_transport;
  const CStoreSettings& m_settings;
  CMessageService& m_messages;
  CTransportLog& m_transportLog;
  std::string m_strObjectPath;
  std::string m_strResponse;
  // Where a reply is parsed. Kept between requests (it trades places with m_strResponse), so
  // the large answers of every pass reuse memory that is already mapped.
  std::string m_strScratch;
};

// The text the error box shows for an HTTP status; every text ends in a line feed, and a status
// without a text of its own gives "".
std::string HttpStatusText(long nStatus);

// Removes every CR and LF in place, in one pass.
void RemoveLineBreaks(std::string& strText);
