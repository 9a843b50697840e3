// CDDESystemItem_ItemList: the items "SysItems" and "TopicItemList": the owner topic's item names
// in list order, separated by tabs. Owned by the server; one thread.
#pragma once

#include "dde/ddesystemitem.h"

class CDDESystemItem_ItemList : public CDDESystemItem {
 public:
  // Text with its terminating zero, in any format; empty text without an owner topic.
  bool RequestData(uint32_t nFormat, const void** ppData, uint32_t* pnSize) override;
};
