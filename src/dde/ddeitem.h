// CDDEItem: one named data item of a topic. The base answers nothing; derived items override
// the operations they support. Items are owned by whoever created them (the server for the
// system items); the owner topic is a plain back pointer. One thread.
#pragma once

#include <cstdint>
#include <string>

class CDDETopic;

class CDDEItem {
 public:
  CDDEItem() = default;
  virtual ~CDDEItem() = default;
  CDDEItem(const CDDEItem&) = delete;
  CDDEItem& operator=(const CDDEItem&) = delete;

  // Gives the item's data in the format; the data stays valid until the next call on any item.
  // False: no data (the base never has any).
  virtual bool RequestData(uint32_t nFormat, const void** ppData, uint32_t* pnSize);
  // Takes data sent by a partner; false refuses it (the base refuses everything).
  virtual bool PokeData(uint32_t nFormat, const void* pData, uint32_t nSize);
  // True when FormatList gives a list and the format is in it.
  virtual bool SupportsFormat(uint32_t nFormat);
  // Clipboard formats the item offers, ended by 0; nullptr for none (the base).
  virtual const uint16_t* FormatList();
  // Whether a partner may start an advise loop in the format: SupportsFormat.
  virtual bool AcceptAdvise(uint32_t nFormat);

  const std::string& Name() const { return m_strName; }
  void SetName(const std::string& strName) { m_strName = strName; }
  CDDETopic* Topic() const { return m_pTopic; }
  void SetTopic(CDDETopic* pTopic) { m_pTopic = pTopic; }

 protected:
  std::string m_strName;
  CDDETopic* m_pTopic = nullptr;
};
