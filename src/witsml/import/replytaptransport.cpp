/*
 * Forwards each post to the inner transport and records its outcome. The body is cleared first, so
 * a failed post leaves it empty.
 */
#include "witsml/import/replytaptransport.h"

CHttpReply CReplyTapTransport::Post(const CHttpRequest& request) {
  m_strLastBody.clear();
  CHttpReply reply = m_inner.Post(request);
  m_lastStatus = reply.status;
  m_nLastHttpStatus = reply.status.IsOk() ? reply.nHttpStatus : 0;
  if (reply.status.IsOk()) m_strLastBody = reply.strBody;
  return reply;
}
