// CDDETopic: one topic of the service, with its items. The topic routes requests, pokes and
// advise starts to the item of that name; derived topics override what they answer themselves.
// Owned by whoever created it; the server and the items keep plain pointers. One thread.
#pragma once

#include <cstdint>
#include <string>

#include "dde/ddelists.h"

class CDDEServer;

class CDDETopic {
 public:
  CDDETopic() = default;
  virtual ~CDDETopic() = default;
  CDDETopic(const CDDETopic&) = delete;
  CDDETopic& operator=(const CDDETopic&) = delete;

  // Forward to the item of that name; false when there is none or it refuses.
  virtual bool RequestData(uint32_t nFormat, const char* pszItem, const void** ppData, uint32_t* pnSize);
  virtual bool PokeData(uint32_t nFormat, const char* pszItem, const void* pData, uint32_t nSize);
  // Refuses every command (false).
  virtual bool ExecuteCommand(const void* pData, uint32_t nSize);
  // First item whose name equals pszItem without regard to case; nullptr when none.
  virtual CDDEItem* FindItem(const char* pszItem);
  virtual bool AcceptAdvise(uint32_t nFormat, const char* pszItem);

  // Appends the item unless it is there already and makes this topic its owner.
  void AddItem(CDDEItem* pItem);

  const std::string& Name() const { return m_strName; }
  void SetName(const std::string& strName) { m_strName = strName; }
  CDDEServer* Server() const { return m_pServer; }
  void SetServer(CDDEServer* pServer) { m_pServer = pServer; }
  const CDDEItemList& Items() const { return m_items; }

 protected:
  std::string m_strName;
  CDDEServer* m_pServer = nullptr;
  CDDEItemList m_items;
};
