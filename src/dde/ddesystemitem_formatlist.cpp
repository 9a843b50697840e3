#include "dde/ddesystemitem_formatlist.h"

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

bool CDDESystemItem_FormatList::RequestData(uint32_t, const void** ppData, uint32_t* pnSize) {
  static std::string s_strText;
  s_strText.clear();
  uint32_t arrSeen[kMaxFormats];
  int nSeen = 0;
  if (m_pTopic != nullptr) {
    for (CDDEItem* pItem : m_pTopic->Items()) {
      const uint16_t* pFormats = pItem->FormatList();
      for (; pFormats != nullptr && *pFormats != 0; ++pFormats) {
        bool bKnown = false;
        for (int i = 0; i < nSeen; ++i) bKnown |= arrSeen[i] == *pFormats;
        if (bKnown || nSeen == kMaxFormats) continue;
        if (nSeen > 0) s_strText += '\t';
        arrSeen[nSeen++] = *pFormats;
        s_strText += FormatName(*pFormats);
      }
    }
  }
  return GiveText(s_strText, ppData, pnSize);
}

std::string CDDESystemItem_FormatList::FormatName(uint32_t nFormat) {
  static const char* const kNames[] = {"TEXT", "BITMAP", "METAFILEPICT", "SYLK", "DIF",  "TIFF",
                                       "OEMTEXT", "DIB", "PALETTE", "PENDATA", "RIFF", "WAVE"};
  if (nFormat >= 1 && nFormat <= 12) return kNames[nFormat - 1];
  return std::string();
}
