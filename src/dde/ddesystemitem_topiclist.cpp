#include "dde/ddesystemitem_topiclist.h"

#include <string>

#include "dde/ddeserver.h"
#include "dde/ddetopic.h"

namespace {

// The text with its terminating zero. The text lives in the class's own buffer, rebuilt on every
// request; the caller turns it into a data handle at once.
bool GiveText(const std::string& strText, const void** ppData, uint32_t* pnSize) {
  *ppData = strText.c_str();
  *pnSize = static_cast<uint32_t>(strText.size() + 1);
  return true;
}

}  // namespace

bool CDDESystemItem_TopicList::RequestData(uint32_t, const void** ppData, uint32_t* pnSize) {
  static std::string s_strText;
  s_strText.clear();
  CDDEServer* pServer = m_pTopic != nullptr ? m_pTopic->Server() : nullptr;
  if (pServer != nullptr) {
    for (const CDDETopic* pTopic : pServer->Topics()) {
      if (!s_strText.empty()) s_strText += '\t';
      s_strText += pTopic->Name();
    }
  }
  return GiveText(s_strText, ppData, pnSize);
}
