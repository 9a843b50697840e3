/*
 * Looks up and records, per well and curve ID, a block's byte length with its sample range; a
 * lookup hits only when the length matches exactly.
 */
#include "transfer/blockmemo.h"

std::optional<CCurveExtent> CBlockMemo::Find(const std::string& strUWI, const std::string& strID, size_t nBytes) const {
  auto found = m_blocks.find({strUWI, strID});
  if (found == m_blocks.end() || found->second.nBytes != nBytes) return std::nullopt;
  return found->second.extent;
}

void CBlockMemo::Note(const std::string& strUWI, const std::string& strID, size_t nBytes, const CCurveExtent& extent) {
  m_blocks[{strUWI, strID}] = CSeen{nBytes, extent};
}
