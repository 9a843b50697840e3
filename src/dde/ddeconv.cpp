#include "dde/ddeconv.h"

#include <cstring>

#include "dde/ddeserver.h"
#include "dde/hsz.h"

CDDEConv::CDDEConv(CDDEServer* pServer) : m_pServer(pServer) {}

CDDEConv::CDDEConv(CDDEServer* pServer, HCONV hConv, HSZ hszTopic)
    : m_pServer(pServer), m_hConv(hConv), m_hszTopic(hszTopic) {}

CDDEConv::~CDDEConv() {
  if (m_hConv == 0 || m_pServer == nullptr) return;
  if (CDdeInstance* pInstance = m_pServer->Instance()) pInstance->Disconnect(m_hConv);
  // Without releasing: the list's reference is the one whose release got us here, or the
  // object was never counted.
  m_pServer->DetachConversation(this);
}

bool CDDEConv::Connect(const char* pszService, const char* pszTopic) {
  CDdeInstance* pInstance = m_pServer->Instance();
  CHSZ hszService(pInstance, pszService != nullptr ? pszService : "");
  CHSZ hszTopic(pInstance, pszTopic != nullptr ? pszTopic : "");
  // A name the instance cannot hold (over 255 bytes) ends here; it never travels as no name.
  bool bNamesHeld = (hszService != 0 || pszService == nullptr || *pszService == '\0') &&
                    (hszTopic != 0 || pszTopic == nullptr || *pszTopic == '\0');
  HCONV hConv = pInstance != nullptr && bNamesHeld ? pInstance->Connect(hszService, hszTopic) : 0;
  if (hConv == 0) {
    m_pServer->ReportStatus("Failed to connect to %s|%s. Error %u", pszService != nullptr ? pszService : "",
                            pszTopic != nullptr ? pszTopic : "", m_pServer->LastError());
    return false;
  }
  m_hConv = hConv;
  AddRef();
  m_pServer->AppendConversation(this);
  return true;
}

bool CDDEConv::Disconnect() {
  if (m_hConv == 0) return false;
  HCONV hConv = m_hConv;
  if (CDdeInstance* pInstance = m_pServer->Instance()) pInstance->Disconnect(hConv);
  // Found by the handle it had: the server clears the handle, then releases the list's
  // reference, which may destroy this object. Not in the list: nothing was released.
  if (!m_pServer->RemoveConversation(hConv)) m_hConv = 0;
  return true;
}

bool CDDEConv::ReceiveAdvise(uint32_t, const char*, const char*, const void*, uint32_t) { return false; }

HDDEDATA CDDEConv::Transact(const void* pData, uint32_t nSize, const char* pszItem, uint32_t nFormat,
                            uint32_t nType) {
  CDdeInstance* pInstance = m_pServer->Instance();
  if (pInstance == nullptr || m_hConv == 0) return 0;
  // No item is no handle; an item the instance cannot hold (over 255 bytes) fails the
  // transaction with the instance's reason instead of going out as no item.
  CHSZ hszItem;
  if (pszItem != nullptr && *pszItem != '\0') {
    hszItem.Create(pInstance, pszItem);
    if (hszItem == 0) return 0;
  }
  return pInstance->ClientTransaction(pData, nSize, m_hConv, hszItem, nFormat, nType, kTimeoutMs, nullptr);
}

bool CDDEConv::Request(const char* pszItem, std::vector<uint8_t>& arrData) {
  arrData.clear();
  HDDEDATA hData = Transact(nullptr, 0, pszItem, CF_TEXT, XTYP_REQUEST);
  if (hData == 0) return false;
  CDdeInstance* pInstance = m_pServer->Instance();
  uint32_t nSize = 0;
  const uint8_t* pBytes = pInstance->AccessData(hData, &nSize);
  if (pBytes != nullptr) arrData.assign(pBytes, pBytes + nSize);
  pInstance->UnaccessData(hData);
  pInstance->FreeDataHandle(hData);
  return true;
}

bool CDDEConv::StartAdvise(const char* pszItem) {
  return Transact(nullptr, 0, pszItem, CF_TEXT, XTYP_ADVSTART) != 0;
}

bool CDDEConv::Execute(const char* pszCommand) {
  const char* pszText = pszCommand != nullptr ? pszCommand : "";
  return Transact(pszText, static_cast<uint32_t>(std::strlen(pszText) + 1), nullptr, CF_TEXT, XTYP_EXECUTE) != 0;
}

bool CDDEConv::Poke(uint32_t nFormat, const char* pszItem, const void* pData, uint32_t nSize) {
  return Transact(pData, nSize, pszItem, nFormat, XTYP_POKE) != 0;
}
