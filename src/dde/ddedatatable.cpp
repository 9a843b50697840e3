/*
 * Keeps each live data handle's bytes, item and format in one map keyed by the handle number,
 * which a counter supplies.
 */
#include "dde/ddedatatable.h"

#include <cstring>
#include <utility>

HDDEDATA CDdeDataTable::Add(const void* pSource, uint32_t nSize, uint32_t nOffset, HSZ hszItem, uint32_t nFormat) {
  CEntry entry;
  // Widened to size_t so offset plus size cannot wrap; offset 4 and size 3 give 7 bytes, with the
  // source at 4 to 6.
  entry.strBytes.assign(nOffset + size_t(nSize), '\0');
  if (pSource != nullptr && nSize > 0) std::memcpy(entry.strBytes.data() + nOffset, pSource, nSize);
  entry.hszItem = hszItem;
  entry.nFormat = nFormat;
  HDDEDATA hData = m_nNextData++;
  m_mapData[hData] = std::move(entry);
  return hData;
}

const std::string* CDdeDataTable::Find(HDDEDATA hData) const {
  auto it = m_mapData.find(hData);
  return it == m_mapData.end() ? nullptr : &it->second.strBytes;
}

std::optional<std::string> CDdeDataTable::Take(HDDEDATA hData) {
  auto it = m_mapData.find(hData);
  if (it == m_mapData.end()) return std::nullopt;
  std::string strBytes = std::move(it->second.strBytes);
  m_mapData.erase(it);
  return strBytes;
}
