// CDDESystemItem_FormatList: the item "Formats": the names of the formats the owner topic's items
// offer, each format once (at most 100), separated by tabs. Owned by the server; one thread.
#pragma once

#include <cstdint>
#include <string>

#include "dde/ddesystemitem.h"

class CDDESystemItem_FormatList : public CDDESystemItem {
 public:
  static constexpr int kMaxFormats = 100;

  // Text with its terminating zero, in any format; never fails.
  bool RequestData(uint32_t nFormat, const void** ppData, uint32_t* pnSize) override;
  // "TEXT" for 1 ... "WAVE" for 12; other numbers have no registered name here, so "".
  static std::string FormatName(uint32_t nFormat);
};
