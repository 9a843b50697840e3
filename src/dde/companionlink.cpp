/*
 * Links this program to a companion over DDE. InitDdeClient registers this program's own service
 * and sets the topic that ConnectCompanion uses, so it must come first. NotifyCompanion then opens
 * a conversation, requests an item built from the UWI, starts an advise on the name in the answer,
 * and closes the conversation. The conversation exists only within one NotifyCompanion call.
 */
#include "dde/companionlink.h"

#include <algorithm>
#include <vector>

#include "dde/ddeinstance.h"
#include "common/texts.h"

CCompanionLink::CCompanionLink(std::string strOwnService) : m_strOwnService(std::move(strOwnService)) {}

CStatus CCompanionLink::InitDdeClient() {
  if (m_ddeClient.Initialize(m_strOwnService.c_str())) {
    m_strDdeService = m_strOwnService;
    m_strDdeTopic = kRefreshTopic;
    return CStatus::Ok();
  }
  // The failure reason prefers the DDE instance's last error text and falls back to a sentence
  // naming the service.
  CDdeInstance* pInstance = m_ddeClient.Instance();
  std::string strReason = pInstance != nullptr ? pInstance->LastErrorText() : std::string();
  if (strReason.empty()) strReason = "the service " + m_strOwnService + " could not be registered";
  return CStatus::Error(kText::kDdeInitFailed, strReason);
}

bool CCompanionLink::ConnectCompanion() {
  // One reference is taken here; on a failed connect it is released and the pointer cleared, so a
  // false return leaves no conversation open.
  m_pCompanionConv = new CMyConv(&m_ddeClient);
  m_pCompanionConv->AddRef();
  if (!m_pCompanionConv->Connect(kCompanionService, m_strDdeTopic.c_str())) {
    m_pCompanionConv->Release();
    m_pCompanionConv = nullptr;
    return false;
  }
  return true;
}

// False only when the connect fails. A failed request still returns true, and only an
// invalid-parameter error is recorded in m_requestStatus.
bool CCompanionLink::NotifyCompanion(std::string strUWI) {
  if (!ConnectCompanion()) return false;
  std::string strItem = kUwiItemPrefix + strUWI;
  std::vector<uint8_t> arrAnswer;
  m_requestStatus = CStatus::Ok();
  if (!m_pCompanionConv->Request(strItem.c_str(), arrAnswer)) {
    CDdeInstance* pInstance = m_ddeClient.Instance();
    if (pInstance != nullptr && pInstance->LastError() == DMLERR_INVALIDPARAMETER)
      m_requestStatus = CStatus::Error("DDE request", pInstance->LastErrorText());
  }
  if (!arrAnswer.empty()) {
    // The answer is text; without a terminating zero all of it is the name.
    auto itEnd = std::find(arrAnswer.begin(), arrAnswer.end(), uint8_t(0));
    std::string strName(arrAnswer.begin(), itEnd);
    m_pCompanionConv->StartAdvise(strName.c_str());
  }
  m_pCompanionConv->Disconnect();
  m_pCompanionConv->Release();
  m_pCompanionConv = nullptr;
  return true;
}
