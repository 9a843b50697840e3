// CDDEServerSystemTopic: the standard System topic every server offers. It reports each request
// through the server's status hook before answering it. A member object of CDDEServer; one thread.
#pragma once

#include "dde/ddetopic.h"

class CDDEServerSystemTopic : public CDDETopic {
 public:
  bool RequestData(uint32_t nFormat, const char* pszItem, const void** ppData, uint32_t* pnSize) override;
};
