// CDDEServer: the program's DDE service and client instance in one. It registers one service
// name, keeps the topics (always the System topic), answers wild connects, routes every incoming
// transaction of the process to topics, items and conversations, and opens client
// conversations (CDDEConv). Only one server per process can be started: the transport's callback
// reaches it through a process-wide pointer. Topics and items added from outside stay owned by
// the caller and must outlive the server; conversations are reference counted. Nothing is ever
// shown: every event goes to the ReportStatus hook. One thread (the one that calls Initialize).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dde/ddeinstance.h"
#include "dde/ddelists.h"
#include "dde/ddeserversystemtopic.h"
#include "dde/ddesystemitem_formatlist.h"
#include "dde/ddesystemitem_itemlist.h"
#include "dde/ddesystemitem_topiclist.h"
#include "dde/hsz.h"

class CDDEServer {
 public:
  CDDEServer();
  virtual ~CDDEServer();  // Uninitialize, then frees the service name handle
  CDDEServer(const CDDEServer&) = delete;
  CDDEServer& operator=(const CDDEServer&) = delete;

  // Starts the instance and registers the service with its System topic. False when a server of
  // this process already claimed the callback (this one included, even after a failure), when
  // the transport cannot start, or when the name is registered by a running program; the
  // transport's reason is then in Instance()->LastErrorText(). pnInstance receives the instance
  // number.
  bool Initialize(const char* pszServiceName, uint32_t nReserved = 0, uint32_t* pnInstance = nullptr);
  // Disconnects every conversation, unregisters the service and ends the instance.
  void Uninitialize();

  virtual bool OnInitialized();
  virtual uint32_t LastError();
  virtual HDDEDATA OnOtherTransaction(uint32_t nType, uint32_t nFormat, HCONV hConv, HSZ hsz1, HSZ hsz2,
                                      HDDEDATA hData, uintptr_t nData1, uintptr_t nData2);
  // Routing to the topic of that name (without regard to case); false when there is none.
  virtual bool RequestData(uint32_t nFormat, const char* pszTopic, const char* pszItem, const void** ppData,
                           uint32_t* pnSize);
  virtual bool PokeData(uint32_t nFormat, const char* pszTopic, const char* pszItem, const void* pData,
                        uint32_t nSize);
  // Routing to the conversation with that handle; false when there is none.
  virtual bool ReceiveAdvise(uint32_t nFormat, HCONV hConv, const char* pszTopic, const char* pszItem,
                             const void* pData, uint32_t nSize);
  virtual bool ExecuteCommand(const char* pszTopic, const void* pData, uint32_t nSize);
  // Status hook: every event of the library, printf-style. The base does nothing.
  virtual void ReportStatus(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  // Adds the topic once and gives it the shared items "TopicItemList" and "Formats"; true.
  virtual bool AddTopic(CDDETopic* pTopic);
  virtual bool AcceptAdvise(uint32_t nFormat, const char* pszTopic, const char* pszItem);

  CDDETopic* FindTopic(const char* pszName);
  // A conversation a partner opened, with one reference held by the conversation list.
  CDDEConv* AddConversation(HCONV hConv, HSZ hszTopic);
  // Takes the first conversation with the handle out of the list, clears its handle and
  // releases the list's reference; false when there is none.
  bool RemoveConversation(HCONV hConv);
  // Text of a string handle; "<null>" for 0 or an empty text, "<error>" when it cannot be read.
  std::string StringOfHandle(HSZ hsz);

  // For CDDEConv: the list holds a reference from AppendConversation until RemoveConversation.
  void AppendConversation(CDDEConv* pConv) { m_conversations.AddTail(pConv); }
  void DetachConversation(CDDEConv* pConv) { m_conversations.Remove(pConv); }

  // The transport instance; nullptr before Initialize reached it. Event loops watch its
  // EventDescriptor() and call its ProcessPending().
  CDdeInstance* Instance() const { return m_pInstance.get(); }
  bool IsStarted() const { return m_bStarted; }
  const std::string& ServiceName() const { return m_strServiceName; }
  const CDDETopicList& Topics() const { return m_topics; }
  const CDDEConvList& Conversations() const { return m_conversations; }

 private:
  static HDDEDATA Callback(uint32_t nType, uint32_t nFormat, HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData,
                           uintptr_t nData1, uintptr_t nData2);
  HDDEDATA OnTransaction(uint32_t nType, uint32_t nFormat, HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData,
                         uintptr_t nData1, uintptr_t nData2);
  // True when the transaction was handled; its answer is then in *phResult.
  bool HandleTransaction(uint32_t nType, uint32_t nFormat, HCONV hConv, HSZ hszTopic, HSZ hszItem, HDDEDATA hData,
                         HDDEDATA* phResult);
  HDDEDATA AnswerWildConnect(HSZ hszTopic);
  // Bytes of a received data handle (nullptr and 0 for none).
  const void* ReadData(HDDEDATA hData, uint32_t* pnSize);

  std::unique_ptr<CDdeInstance> m_pInstance;
  uint32_t m_nInstance = 0;
  CDDETopicList m_topics;
  bool m_bStarted = false;
  std::string m_strServiceName;
  CHSZ m_hszServiceName;
  CDDEConvList m_conversations;
  CDDEServerSystemTopic m_systemTopic;
  CDDESystemItem_TopicList m_itemTopics;
  CDDESystemItem_ItemList m_itemSysItems;
  CDDESystemItem_ItemList m_itemTopicItemList;
  CDDESystemItem_FormatList m_itemFormats;
};
