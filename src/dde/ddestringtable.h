// CDdeStringTable: the string handles of one DDE instance. One counted handle per text without
// regard to case (the spelling of the first text is kept); a handle lives until its count drops
// to zero. Owned by CDdeInstance, which checks the texts it is handed; its thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dde/ddetypes.h"

class CDdeStringTable {
 public:
  // The handle of the text (its count raised by one), or a new handle counted once.
  HSZ Add(std::string_view strText);
  // Raises the count; false for an unknown handle.
  bool Keep(HSZ hsz);
  // Lowers the count and forgets the handle at zero; false for an unknown handle.
  bool Free(HSZ hsz);
  // The text into a caller's buffer, as CDdeInstance::QueryString promises.
  uint32_t Copy(HSZ hsz, char* pszBuffer, uint32_t nMax) const;
  // The text; "" for an unknown handle.
  std::string TextOf(HSZ hsz) const;
  // The order of two texts without regard to case, as CDdeInstance::CmpStringHandles promises.
  int Compare(HSZ hsz1, HSZ hsz2) const;
  // Forgets every handle. Handle numbers are not given out again.
  void Clear();

 private:
  struct CEntry {
    std::string strText;
    int nRefs = 0;
  };

  std::map<HSZ, CEntry> m_mapStrings;
  std::unordered_map<std::string, HSZ> m_mapByKey;  // upper-case text -> handle
  HSZ m_nNextHsz = 1;
};
