/*
 * Maps DDE transactions onto a model of named topics and items. Initialize claims the one
 * process-wide server slot, starts a CDdeInstance with the static Callback, builds the System
 * topic with its four items and registers the service. Callback hands each transaction to the
 * claiming server's OnTransaction, which turns string handles into text and routes requests,
 * pokes, executes and advise traffic to the topic found by name. Conversation objects are created
 * on XTYP_CONNECT_CONFIRM and released on XTYP_DISCONNECT, and Uninitialize disconnects those
 * still open before unregistering. Derived servers hook in through OnInitialized,
 * OnOtherTransaction and ReportStatus.
 */
#include "dde/ddeserver.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "common/textutil.h"
#include "dde/ddeconv.h"

namespace {
// The server that receives every transaction of the process; claimed by the first Initialize.
CDDEServer* s_pServer = nullptr;
}  // namespace

CDDEServer::CDDEServer() = default;

CDDEServer::~CDDEServer() {
  Uninitialize();
  m_hszServiceName.Free();
  // The claim ends with the object, so the callback never reaches a destroyed server.
  if (s_pServer == this) s_pServer = nullptr;
}

// A second Initialize on any object returns false while the claim is held. The claim is taken
// before the instance starts, and only the destructor releases it.
bool CDDEServer::Initialize(const char* pszServiceName, uint32_t /*nReserved*/, uint32_t* pnInstance) {
  if (s_pServer != nullptr) return false;
  s_pServer = this;
  m_pInstance = std::make_unique<CDdeInstance>();
  if (!m_pInstance->Initialize(&CDDEServer::Callback).IsOk()) return false;
  m_nInstance = m_pInstance->Id();
  if (pnInstance != nullptr) *pnInstance = m_nInstance;

  // A null service name is taken as an empty one.
  m_strServiceName = pszServiceName != nullptr ? pszServiceName : "";
  m_hszServiceName.Create(m_pInstance.get(), m_strServiceName);

  m_systemTopic.SetName("System");
  // AddTopic ties the topic to this server and also gives it the shared TopicItemList and Formats
  // items.
  AddTopic(&m_systemTopic);
  m_itemTopics.SetName("Topics");
  m_itemSysItems.SetName("SysItems");
  m_itemTopicItemList.SetName("TopicItemList");
  m_itemFormats.SetName("Formats");
  for (CDDEItem* pItem : {static_cast<CDDEItem*>(&m_itemTopics), static_cast<CDDEItem*>(&m_itemSysItems),
                          static_cast<CDDEItem*>(&m_itemTopicItemList), static_cast<CDDEItem*>(&m_itemFormats)}) {
    m_systemTopic.AddItem(pItem);
  }

  // Registration comes last, so partners can connect only once the System topic and its items
  // exist. m_bStarted is set only after it succeeds.
  if (!m_pInstance->RegisterService(m_hszServiceName).IsOk()) return false;
  m_bStarted = true;
  // The result of the derived server's OnInitialized becomes the result of Initialize, even though
  // the service is already registered by then.
  return OnInitialized();
}

void CDDEServer::Uninitialize() {
  // Does nothing unless Initialize got through registration, so the destructor's call after an
  // explicit Uninitialize is a no-op.
  if (!m_bStarted) return;
  // A copy: each Disconnect takes its conversation out of the list (and may destroy it).
  std::vector<CDDEConv*> arrConversations = m_conversations.Entries();
  for (CDDEConv* pConv : arrConversations) {
    // A pointer that an earlier step has already taken out of the list is skipped, not used.
    if (m_conversations.Contains(pConv)) pConv->Disconnect();
  }
  (void)m_pInstance->UnregisterService(m_hszServiceName);
  m_pInstance->Uninitialize();
  m_bStarted = false;
}

bool CDDEServer::OnInitialized() { return true; }

// Before Initialize has created the instance there is no error record, so
// DMLERR_DLL_NOT_INITIALIZED is reported.
uint32_t CDDEServer::LastError() { return m_pInstance != nullptr ? m_pInstance->LastError() : DMLERR_DLL_NOT_INITIALIZED; }

// Default for transactions that OnTransaction did not handle: the answer is 0.
HDDEDATA CDDEServer::OnOtherTransaction(uint32_t, uint32_t, HCONV, HSZ, HSZ, HDDEDATA, uintptr_t, uintptr_t) {
  return 0;
}

bool CDDEServer::RequestData(uint32_t nFormat, const char* pszTopic, const char* pszItem, const void** ppData,
                             uint32_t* pnSize) {
  CDDETopic* pTopic = FindTopic(pszTopic);
  return pTopic != nullptr && pTopic->RequestData(nFormat, pszItem, ppData, pnSize);
}

bool CDDEServer::PokeData(uint32_t nFormat, const char* pszTopic, const char* pszItem, const void* pData,
                          uint32_t nSize) {
  CDDETopic* pTopic = FindTopic(pszTopic);
  return pTopic != nullptr && pTopic->PokeData(nFormat, pszItem, pData, nSize);
}

bool CDDEServer::ReceiveAdvise(uint32_t nFormat, HCONV hConv, const char* pszTopic, const char* pszItem,
                               const void* pData, uint32_t nSize) {
  // Advise data goes to the conversation it arrived on, found by handle. Topic and item are passed
  // on for that conversation to route.
  for (CDDEConv* pConv : m_conversations) {
    if (pConv->Handle() == hConv) return pConv->ReceiveAdvise(nFormat, pszTopic, pszItem, pData, nSize);
  }
  return false;
}

bool CDDEServer::ExecuteCommand(const char* pszTopic, const void* pData, uint32_t nSize) {
  CDDETopic* pTopic = FindTopic(pszTopic);
  return pTopic != nullptr && pTopic->ExecuteCommand(pData, nSize);
}

// Status messages are dropped here, both the printf-style format and its arguments.
void CDDEServer::ReportStatus(const char*, ...) {}

bool CDDEServer::AddTopic(CDDETopic* pTopic) {
  // Adding the same topic twice is a no-op that still reports success.
  if (m_topics.Contains(pTopic)) return true;
  m_topics.AddTail(pTopic);
  pTopic->SetServer(this);
  // Shared by every topic; they answer for the topic added last.
  pTopic->AddItem(&m_itemTopicItemList);
  pTopic->AddItem(&m_itemFormats);
  return true;
}

bool CDDEServer::AcceptAdvise(uint32_t nFormat, const char* pszTopic, const char* pszItem) {
  CDDETopic* pTopic = FindTopic(pszTopic);
  return pTopic != nullptr && pTopic->AcceptAdvise(nFormat, pszItem);
}

// Linear search in insertion order with EqualsNoCase. A null name finds nothing, and when two
// topics have equal names the first one wins.
CDDETopic* CDDEServer::FindTopic(const char* pszName) {
  if (pszName == nullptr) return nullptr;
  for (CDDETopic* pTopic : m_topics) {
    if (EqualsNoCase(pTopic->Name(), pszName)) return pTopic;
  }
  return nullptr;
}

// The list holds the reference taken here, and RemoveConversation gives it back.
CDDEConv* CDDEServer::AddConversation(HCONV hConv, HSZ hszTopic) {
  auto* pConv = new CDDEConv(this, hConv, hszTopic);
  pConv->AddRef();
  m_conversations.AddTail(pConv);
  return pConv;
}

bool CDDEServer::RemoveConversation(HCONV hConv) {
  for (CDDEConv* pConv : m_conversations) {
    if (pConv->Handle() != hConv) continue;
    // The loop returns right after Remove, so the invalidated iterator is never advanced.
    m_conversations.Remove(pConv);
    pConv->ForgetHandle();  // ended: its destructor must not disconnect it again
    pConv->Release();
    return true;
  }
  return false;
}

// Gets the text in two QueryString calls: the first gives the length, the second copies it with
// room for the terminating zero. For example, a 6-byte name gives nLength 6 and a 7-byte buffer.
// Handle 0, a missing instance, an unknown handle or an empty text all give "<null>".
std::string CDDEServer::StringOfHandle(HSZ hsz) {
  if (hsz == 0 || m_pInstance == nullptr) return "<null>";
  uint32_t nLength = m_pInstance->QueryString(hsz, nullptr, 0);
  if (nLength == 0) return "<null>";
  std::vector<char> buffer(nLength + 1);
  if (m_pInstance->QueryString(hsz, buffer.data(), nLength + 1) == 0) return "<error>";
  return std::string(buffer.data());
}

// *pnSize is cleared first, so handle 0 yields a null pointer and size 0.
const void* CDDEServer::ReadData(HDDEDATA hData, uint32_t* pnSize) {
  *pnSize = 0;
  return hData != 0 ? m_pInstance->AccessData(hData, pnSize) : nullptr;
}

// ---- the transaction callback -----------------------------------------------------------------

HDDEDATA CDDEServer::Callback(uint32_t nType, uint32_t nFormat, HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData,
                              uintptr_t nData1, uintptr_t nData2) {
  // The static callback carries no object, so it goes through the process-wide claim; without a
  // claim every transaction is answered with 0.
  if (s_pServer == nullptr) return 0;
  return s_pServer->OnTransaction(nType, nFormat, hConv, hsz1, hsz2, hData, nData1, nData2);
}

HDDEDATA CDDEServer::OnTransaction(uint32_t nType, uint32_t nFormat, HCONV hConv, HSZ hsz1, HSZ hsz2,
                                   HDDEDATA hData, uintptr_t nData1, uintptr_t nData2) {
  // Only the low 16 bits of the type are shown.
  ReportStatus("Callback %4.4XH", nType & 0xFFFFu);
  // These seven types go to HandleTransaction. If it reports them as not handled, they fall
  // through to OnOtherTransaction along with the unlisted types.
  switch (nType) {
    case XTYP_ADVSTART:
    case XTYP_CONNECT:
    case XTYP_ADVREQ:
    case XTYP_REQUEST:
    case XTYP_ADVDATA:
    case XTYP_EXECUTE:
    case XTYP_POKE: {
      HDDEDATA hResult = 0;
      if (HandleTransaction(nType, nFormat, hConv, hsz1, hsz2, hData, &hResult)) return hResult;
      break;
    }
    case XTYP_WILDCONNECT:
      // hsz2 is the service and hsz1 the topic. A wild connect naming another service is refused,
      // while 0 means any service.
      if (hsz2 != 0 && m_pInstance->CmpStringHandles(hsz2, m_hszServiceName) != 0) return 0;
      ReportStatus("Wild connect to %s", StringOfHandle(hsz1).c_str());
      return AnswerWildConnect(hsz1);
    case XTYP_CONNECT_CONFIRM:
      ReportStatus("Connect to %s", StringOfHandle(hsz1).c_str());
      // The server's conversation object is created only here, once the connect is confirmed; hsz1
      // is the topic.
      AddConversation(hConv, hsz1);
      return 0;
    case XTYP_DISCONNECT:
      ReportStatus("Disconnect");
      RemoveConversation(hConv);
      return 0;
    default:
      break;
  }
  return OnOtherTransaction(nType, nFormat, hConv, hsz1, hsz2, hData, nData1, nData2);
}

bool CDDEServer::HandleTransaction(uint32_t nType, uint32_t nFormat, HCONV hConv, HSZ hszTopic, HSZ hszItem,
                                   HDDEDATA hData, HDDEDATA* phResult) {
  // Execute and connect carry no item, so only their topic is converted to text.
  const std::string strTopic = StringOfHandle(hszTopic);
  const std::string strItem = nType == XTYP_EXECUTE || nType == XTYP_CONNECT ? std::string() : StringOfHandle(hszItem);
  const char* pszTopic = strTopic.c_str();
  const char* pszItem = strItem.c_str();
  *phResult = 0;
  switch (nType) {
    case XTYP_EXECUTE: {
      ReportStatus("Exec");
      uint32_t nSize = 0;
      const void* pData = ReadData(hData, &nSize);
      // A refused execute still counts as handled. It answers 0 instead of DDE_FACK and does not
      // go on to OnOtherTransaction.
      if (ExecuteCommand(pszTopic, pData, nSize)) {
        *phResult = DDE_FACK;
      } else {
        ReportStatus("Exec failed");
      }
      return true;
    }
    case XTYP_CONNECT:
      // A nonzero answer accepts the connect. For an unknown topic the method returns false, which
      // leaves the decision to OnOtherTransaction, whose default answers 0.
      if (FindTopic(pszTopic) == nullptr) return false;
      *phResult = 1;
      return true;
    case XTYP_ADVSTART:
      if (AcceptAdvise(nFormat, pszTopic, pszItem)) {
        *phResult = 1;
        return true;
      }
      ReportStatus("Can't advise on %s|%s", pszTopic, pszItem);
      return false;
    case XTYP_REQUEST:
    case XTYP_ADVREQ: {
      ReportStatus("Request %s|%s", pszTopic, pszItem);
      const void* pData = nullptr;
      uint32_t nSize = 0;
      if (RequestData(nFormat, pszTopic, pszItem, &pData, &nSize)) {
        *phResult = m_pInstance->CreateDataHandle(pData, nSize, 0, hszItem, nFormat, 0);
        return true;
      }
      ReportStatus("Request %s|%s failed", pszTopic, pszItem);
      return false;
    }
    case XTYP_ADVDATA: {
      uint32_t nSize = 0;
      const void* pData = ReadData(hData, &nSize);
      // As with execute, a refused advise answers 0 but counts as handled.
      if (ReceiveAdvise(nFormat, hConv, pszTopic, pszItem, pData, nSize)) {
        *phResult = DDE_FACK;
      } else {
        ReportStatus("AdviseData %s|%s failed", pszTopic, pszItem);
      }
      return true;
    }
    case XTYP_POKE: {
      uint32_t nSize = 0;
      const void* pData = ReadData(hData, &nSize);
      // A refused poke is not handled here, so OnOtherTransaction gets the final say.
      if (!PokeData(nFormat, pszTopic, pszItem, pData, nSize)) {
        ReportStatus("Poke %s|%s failed", pszTopic, pszItem);
        return false;
      }
      // A partner's change is announced to the advise loops; this program's own poke is not,
      // since it already knows what it wrote.
      CConvInfo info;
      if (m_pInstance->QueryConvInfo(hConv, QID_SYNC, &info) && (info.nStatus & ST_ISSELF) == 0) {
        m_pInstance->PostAdvise(hszTopic, hszItem);
      }
      *phResult = DDE_FACK;
      return true;
    }
    default:
      return true;
  }
}

// The answer is a list of service/topic handle pairs ended by a 0/0 pair. With a topic, there is
// one pair if that topic exists, reusing the given handles. Without one, there is a pair per
// topic: for example, three topics give 6 handles plus 2 zeros, 32 bytes.
HDDEDATA CDDEServer::AnswerWildConnect(HSZ hszTopic) {
  std::vector<HSZ> arrPairs;
  if (hszTopic != 0) {
    if (FindTopic(StringOfHandle(hszTopic).c_str()) != nullptr) {
      arrPairs.push_back(m_hszServiceName);
      arrPairs.push_back(hszTopic);
    }
  } else {
    for (const CDDETopic* pTopic : m_topics) {
      arrPairs.push_back(m_pInstance->CreateStringHandle(m_strServiceName));
      arrPairs.push_back(m_pInstance->CreateStringHandle(pTopic->Name()));
    }
  }
  // When nothing matches, the answer is 0 rather than a list holding only the end pair.
  if (arrPairs.empty()) {
    ReportStatus("Wild connect to %s refused", StringOfHandle(hszTopic).c_str());
    return 0;
  }
  arrPairs.push_back(0);
  arrPairs.push_back(0);
  static_assert(sizeof(HSZ) == 4, "a wild-connect pair is two 32-bit string handles");
  return m_pInstance->CreateDataHandle(arrPairs.data(), static_cast<uint32_t>(arrPairs.size() * sizeof(HSZ)), 0, 0, 0, 0);
}
