/*
 * Keeps one instance's string handles in two maps, handle to entry and upper-cased text to handle.
 * Add, Free and Clear change both maps together, so any text, whatever its case, has at most one
 * live handle. The other methods only read the entry a handle names.
 */
#include "dde/ddestringtable.h"

#include <algorithm>
#include <cstring>

#include "common/textutil.h"

HSZ CDdeStringTable::Add(std::string_view strText) {
  std::string strKey = ToUpperAscii(strText);
  if (auto it = m_mapByKey.find(strKey); it != m_mapByKey.end()) {
    ++m_mapStrings[it->second].nRefs;
    return it->second;
  }
  // Handles count up from 1 and are never reused, not even after Free or Clear.
  HSZ hsz = m_nNextHsz++;
  m_mapStrings[hsz] = CEntry{std::string(strText), 1};
  m_mapByKey[strKey] = hsz;
  return hsz;
}

bool CDdeStringTable::Keep(HSZ hsz) {
  auto it = m_mapStrings.find(hsz);
  if (it == m_mapStrings.end()) return false;
  ++it->second.nRefs;
  return true;
}

bool CDdeStringTable::Free(HSZ hsz) {
  auto it = m_mapStrings.find(hsz);
  if (it == m_mapStrings.end()) return false;
  // The key is rebuilt from the kept text, which upper-cases to the same key that Add stored.
  if (--it->second.nRefs <= 0) {
    m_mapByKey.erase(ToUpperAscii(it->second.strText));
    m_mapStrings.erase(it);
  }
  return true;
}

uint32_t CDdeStringTable::Copy(HSZ hsz, char* pszBuffer, uint32_t nMax) const {
  auto it = m_mapStrings.find(hsz);
  if (it == m_mapStrings.end()) return 0;
  const std::string& strText = it->second.strText;
  if (pszBuffer == nullptr) return static_cast<uint32_t>(strText.size());
  if (nMax == 0) return 0;
  // One byte is kept for the zero: the text "Topics" with nMax 4 copies "Top" and returns 3. A
  // null buffer asks only for the length, zero not counted.
  size_t nCopy = std::min<size_t>(strText.size(), nMax - 1);
  std::memcpy(pszBuffer, strText.data(), nCopy);
  pszBuffer[nCopy] = '\0';
  return static_cast<uint32_t>(nCopy);
}

std::string CDdeStringTable::TextOf(HSZ hsz) const {
  auto it = m_mapStrings.find(hsz);
  return it == m_mapStrings.end() ? std::string() : it->second.strText;
}

int CDdeStringTable::Compare(HSZ hsz1, HSZ hsz2) const {
  std::string strKey1 = ToUpperAscii(TextOf(hsz1));
  std::string strKey2 = ToUpperAscii(TextOf(hsz2));
  return strKey1 == strKey2 ? 0 : (strKey1 < strKey2 ? -1 : 1);
}

void CDdeStringTable::Clear() {
  m_mapStrings.clear();
  m_mapByKey.clear();
}
