// CDDESystemItem_TopicList: the System item "Topics": the server's topic names in list order,
// separated by tabs. Owned by the server; one thread.
#pragma once

#include "dde/ddesystemitem.h"

class CDDESystemItem_TopicList : public CDDESystemItem {
 public:
  // Text with its terminating zero, in any format; never fails.
  bool RequestData(uint32_t nFormat, const void** ppData, uint32_t* pnSize) override;
};
