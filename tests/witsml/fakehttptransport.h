// CFakeHttpTransport: an HTTP transport for tests. It records every request and answers from a
// script (first queued reply first; an empty 200 answer when the script runs out), so a test
// can make the "network" fail in any way it likes. One thread.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "witsml/httptransport.h"

class CFakeHttpTransport : public CHttpTransport {
 public:
  CHttpReply Post(const CHttpRequest& request) override {
    m_arrRequests.push_back(request);
    if (m_queReplies.empty()) return Answer(200, "");
    CHttpReply reply = m_queReplies.front();
    m_queReplies.pop_front();
    return reply;
  }

  void Queue(CHttpReply reply) { m_queReplies.push_back(std::move(reply)); }
  void QueueAnswer(long nStatus, std::string strBody) { Queue(Answer(nStatus, std::move(strBody))); }
  void QueueFailure(std::string strMessage) {
    CHttpReply reply;
    reply.status = CStatus::Error("HTTPS POST", strMessage);
    Queue(reply);
  }
  const std::vector<CHttpRequest>& Requests() const { return m_arrRequests; }

  static CHttpReply Answer(long nStatus, std::string strBody) {
    CHttpReply reply;
    reply.nHttpStatus = nStatus;
    reply.strBody = std::move(strBody);
    return reply;
  }

 private:
  std::deque<CHttpReply> m_queReplies;
  std::vector<CHttpRequest> m_arrRequests;
};
