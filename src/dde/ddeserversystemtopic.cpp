/*
 * Reports each System topic request to the server's status hook, when a server is set, then
 * answers as a plain topic does.
 */
#include "dde/ddeserversystemtopic.h"

#include "dde/ddeserver.h"

bool CDDEServerSystemTopic::RequestData(uint32_t nFormat, const char* pszItem, const void** ppData,
                                        uint32_t* pnSize) {
  if (m_pServer != nullptr) m_pServer->ReportStatus("System topic request: %s", pszItem);
  return CDDETopic::RequestData(nFormat, pszItem, ppData, pnSize);
}
