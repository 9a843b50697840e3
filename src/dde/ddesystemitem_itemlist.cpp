#include "dde/ddesystemitem_itemlist.h"

#include <string>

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

bool CDDESystemItem_ItemList::RequestData(uint32_t, const void** ppData, uint32_t* pnSize) {
  static std::string s_strText;
  s_strText.clear();
  if (m_pTopic != nullptr) {
    bool bFirst = true;
    for (const CDDEItem* pItem : m_pTopic->Items()) {
      if (!bFirst) s_strText += '\t';
      s_strText += pItem->Name();
      bFirst = false;
    }
  }
  return GiveText(s_strText, ppData, pnSize);
}
