/*
 * Base item defaults: requests and pokes are refused, no formats are offered, and advise follows
 * SupportsFormat.
 */
#include "dde/ddeitem.h"

bool CDDEItem::RequestData(uint32_t, const void**, uint32_t*) { return false; }

bool CDDEItem::PokeData(uint32_t, const void*, uint32_t) { return false; }

bool CDDEItem::SupportsFormat(uint32_t nFormat) {
  const uint16_t* pFormats = FormatList();
  if (pFormats == nullptr) return false;
  // Scans to the terminating 0; formats above 0xFFFF never match.
  for (; *pFormats != 0; ++pFormats) {
    if (*pFormats == nFormat) return true;
  }
  return false;
}

const uint16_t* CDDEItem::FormatList() { return nullptr; }

bool CDDEItem::AcceptAdvise(uint32_t nFormat) { return SupportsFormat(nFormat); }
