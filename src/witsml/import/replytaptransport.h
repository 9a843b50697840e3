// CReplyTapTransport: an HTTP transport that passes every request to another transport and keeps
// the last reply's body, so a reader above the store client can still see what the client keeps
// to itself (the store's Result value and SuppMsgOut). It borrows the inner transport, which must
// outlive it. One request at a time.
#pragma once

#include <string>

#include "witsml/httptransport.h"

class CReplyTapTransport : public CHttpTransport {
 public:
  explicit CReplyTapTransport(CHttpTransport& inner) : m_inner(inner) {}

  CHttpReply Post(const CHttpRequest& request) override;

  // The body of the last reply (empty after a failure below HTTP, or before any request).
  const std::string& LastBody() const { return m_strLastBody; }
  // The last failure below HTTP (OK when there was none) and the last HTTP status (0 then).
  const CStatus& LastTransportStatus() const { return m_lastStatus; }
  long LastHttpStatus() const { return m_nLastHttpStatus; }

 private:
  CHttpTransport& m_inner;
  std::string m_strLastBody;
  CStatus m_lastStatus;
  long m_nLastHttpStatus = 0;
};
