// CFakeHttpTransport: the HTTPS transport of every test that scripts the network: it answers from
// a script of canned replies (first queued first) and records every request, so a store
// conversation runs without a network and can fail in any way a test likes. A request beyond the
// script fails as a dropped connection would. One thread.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "witsml/httptransport.h"

class CFakeHttpTransport : public CHttpTransport {
 public:
  static CHttpReply Answer(long nHttpStatus, std::string strBody) {
    CHttpReply reply;
    reply.nHttpStatus = nHttpStatus;
    reply.strBody = std::move(strBody);
    return reply;
  }
  void QueueReply(std::string strBody, long nHttpStatus = 200) { Queue(Answer(nHttpStatus, std::move(strBody))); }
  void Queue(CHttpReply reply) { m_queReplies.push_back(std::move(reply)); }
  void QueueFailure(std::string strMessage) {
    CHttpReply reply;
    reply.status = CStatus::Error("fake transport", strMessage);
    m_queReplies.push_back(std::move(reply));
  }

  CHttpReply Post(const CHttpRequest& request) override {
    m_arrRequests.push_back(request);
    if (m_queReplies.empty()) {
      CHttpReply reply;
      reply.status = CStatus::Error("fake transport", "no scripted reply");
      return reply;
    }
    CHttpReply reply = std::move(m_queReplies.front());
    m_queReplies.pop_front();
    return reply;
  }

  const std::vector<CHttpRequest>& Requests() const { return m_arrRequests; }
  size_t PendingReplies() const { return m_queReplies.size(); }

 private:
  std::deque<CHttpReply> m_queReplies;
  std::vector<CHttpRequest> m_arrRequests;
};
