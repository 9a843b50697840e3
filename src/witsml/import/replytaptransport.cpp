#include "witsml/import/replytaptransport.h"

CHttpReply CReplyTapTransport::Post(const CHttpRequest& request) {
  m_strLastBody.clear();
  CHttpReply reply = m_inner.Post(request);
  if (reply.status.IsOk()) m_strLastBody = reply.strBody;
  return reply;
}
