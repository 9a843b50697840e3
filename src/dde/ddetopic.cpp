/*
 * Finds the topic's item by its name without regard to case and passes requests, pokes and advise
 * starts on to it. Commands are refused here.
 */
#include "dde/ddetopic.h"

#include "common/textutil.h"
#include "dde/ddeitem.h"

bool CDDETopic::RequestData(uint32_t nFormat, const char* pszItem, const void** ppData, uint32_t* pnSize) {
  CDDEItem* pItem = FindItem(pszItem);
  return pItem != nullptr && pItem->RequestData(nFormat, ppData, pnSize);
}

bool CDDETopic::PokeData(uint32_t nFormat, const char* pszItem, const void* pData, uint32_t nSize) {
  CDDEItem* pItem = FindItem(pszItem);
  return pItem != nullptr && pItem->PokeData(nFormat, pData, nSize);
}

bool CDDETopic::ExecuteCommand(const void*, uint32_t) { return false; }

CDDEItem* CDDETopic::FindItem(const char* pszItem) {
  if (pszItem == nullptr) return nullptr;
  for (CDDEItem* pItem : m_items) {
    // The first match in list order wins, so of two names differing only in case the later item is
    // never reached.
    if (EqualsNoCase(pItem->Name(), pszItem)) return pItem;
  }
  return nullptr;
}

bool CDDETopic::AcceptAdvise(uint32_t nFormat, const char* pszItem) {
  CDDEItem* pItem = FindItem(pszItem);
  return pItem != nullptr && pItem->AcceptAdvise(nFormat);
}

void CDDETopic::AddItem(CDDEItem* pItem) {
  if (!m_items.Contains(pItem)) m_items.AddTail(pItem);
  // The owner is set even when the item was already listed.
  pItem->SetTopic(this);
}
