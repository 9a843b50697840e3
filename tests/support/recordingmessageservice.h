// CRecordingMessageService: a message service for tests. It records every message shown and
// answers from a script (first queued answer first; Ok or Yes when the script is empty), so no
// test ever waits on a window.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/messageservice.h"

class CRecordingMessageService : public CMessageService {
 public:
  EMessageAnswer Show(const CMessage& message) override {
    m_arrShown.push_back(message);
    if (!m_queAnswers.empty()) {
      EMessageAnswer answer = m_queAnswers.front();
      m_queAnswers.pop_front();
      return answer;
    }
    bool bYesNo = message.eButtons == EMessageButtons::YesNo ||
                  message.eButtons == EMessageButtons::YesNoCancel;
    return bYesNo ? EMessageAnswer::Yes : EMessageAnswer::Ok;
  }

  void QueueAnswer(EMessageAnswer answer) { m_queAnswers.push_back(answer); }
  const std::vector<CMessage>& Shown() const { return m_arrShown; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> arrTexts;
    for (const CMessage& message : m_arrShown) arrTexts.push_back(message.strText);
    return arrTexts;
  }
  void Clear() { m_arrShown.clear(); }

 private:
  std::vector<CMessage> m_arrShown;
  std::deque<EMessageAnswer> m_queAnswers;
};
