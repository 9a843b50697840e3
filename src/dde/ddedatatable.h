// CDdeDataTable: the data handles of one DDE instance, each holding its bytes, its item and its
// format until it is freed or taken. Owned by CDdeInstance, which checks sizes before it adds;
// its thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "dde/ddetypes.h"

class CDdeDataTable {
 public:
  // A new handle holding nOffset zero bytes followed by nSize bytes from pSource (zeros when
  // pSource is nullptr).
  HDDEDATA Add(const void* pSource, uint32_t nSize, uint32_t nOffset, HSZ hszItem, uint32_t nFormat);
  // The bytes of a handle; nullptr for an unknown handle.
  const std::string* Find(HDDEDATA hData) const;
  bool Contains(HDDEDATA hData) const { return m_mapData.count(hData) != 0; }
  // Forgets the handle; false for an unknown one.
  bool Free(HDDEDATA hData) { return m_mapData.erase(hData) != 0; }
  // The bytes of a handle, which is forgotten; nullopt for an unknown handle (a callback that
  // answered 0 or a flag value).
  std::optional<std::string> Take(HDDEDATA hData);
  // Forgets every handle. Handle numbers are not given out again.
  void Clear() { m_mapData.clear(); }

 private:
  struct CEntry {
    std::string strBytes;
    HSZ hszItem = 0;
    uint32_t nFormat = 0;
  };

  std::map<HDDEDATA, CEntry> m_mapData;
  HDDEDATA m_nNextData = 0x10000;  // clear of the flag values 1 and DDE_FACK
};
