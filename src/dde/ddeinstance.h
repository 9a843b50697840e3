// CDdeInstance: one participant in local DDE-style messaging between programs of the same user.
// It registers service names (one Unix-domain socket each, in the folder of CDdeSocketDir), opens
// conversations with other services, runs synchronous client transactions with a time-out and
// hands every incoming transaction to one callback. String and data handles belong to the
// instance. Single-threaded: everything, the callback included, runs on the thread that calls
// it, and a waiting client transaction keeps serving incoming transactions meanwhile. The handle
// tables are CDdeStringTable and CDdeDataTable; frames partners send unasked are served by
// CDdeServingSide.
//
// Event loops: watch EventDescriptor() for reading and call ProcessPending() when it is ready
// (a QSocketNotifier in the window, poll() in command-line programs), or call WaitAndProcess().
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "dde/ddedatatable.h"
#include "dde/ddeframe.h"
#include "dde/ddeservingside.h"
#include "dde/ddesocketdir.h"
#include "dde/ddestringtable.h"
#include "dde/ddetypes.h"

class CDdeConnection;
enum class EDdeConnState;

class CDdeInstance {
 public:
  // Waiting for a service to answer a connect or a wild connect; client transactions take
  // their own time-out.
  static constexpr int kDefaultConnectTimeoutMs = 5000;
  // A partner that has not sent its first frame (Connect or WildConnect) this long after the
  // service took its connection is cut off, so silent sockets cannot use up the connections a
  // service takes. Partners of this library send it at once.
  static constexpr int kFirstFrameTimeoutMs = 5000;

  CDdeInstance();
  ~CDdeInstance();  // Uninitialize
  CDdeInstance(const CDdeInstance&) = delete;
  CDdeInstance& operator=(const CDdeInstance&) = delete;

  // Starts the instance: finds the socket folder and opens the event descriptor. Fails when
  // already started, or when the folder is unusable (not ours, open to others) with the reason.
  CStatus Initialize(PFNDDECALLBACK fnCallback);
  // Ends every conversation (the partners see a disconnect; this instance's callback is not
  // called), unregisters every service and frees all handles. Idempotent.
  void Uninitialize();
  bool IsInitialized() const { return m_nEpoll >= 0; }
  // Process-unique number of this instance (never 0).
  uint32_t Id() const { return m_nId; }

  // Makes the service reachable by name. Fails when another live registration holds the name
  // (in any process, this one included); a socket left behind by a crashed program is replaced.
  CStatus RegisterService(HSZ hszService);
  // Fails when this instance has not registered the name.
  CStatus UnregisterService(HSZ hszService);

  // String handles: one handle per text regardless of case, counted; 0 for an empty text or on
  // a text over 255 bytes.
  HSZ CreateStringHandle(std::string_view strText);
  bool KeepStringHandle(HSZ hsz);
  bool FreeStringHandle(HSZ hsz);
  // Copies at most nMax - 1 bytes and a terminating zero; returns the text length (without
  // buffer: the length alone), 0 for an unknown handle.
  uint32_t QueryString(HSZ hsz, char* pszBuffer, uint32_t nMax) const;
  std::string StringOf(HSZ hsz) const;
  // 0 when both texts are equal without regard to case, otherwise -1 or 1 (unknown handles
  // compare as empty texts).
  int CmpStringHandles(HSZ hsz1, HSZ hsz2) const;

  // Opens a conversation with a registered service on a topic. Returns 0 when nobody has the
  // name, the service refuses the topic or does not answer within the connect time-out.
  HCONV Connect(HSZ hszService, HSZ hszTopic);
  // Ends a conversation of either side; the partner's callback gets XTYP_DISCONNECT.
  // False for an unknown handle.
  bool Disconnect(HCONV hConv);
  // Asks the named service (hszService 0: every service in the folder) which topics it offers.
  std::vector<CWildAnswer> WildConnect(HSZ hszService, HSZ hszTopic);
  // Sends one transaction and waits for the answer, serving incoming transactions meanwhile.
  // XTYP_REQUEST returns a data handle the caller frees; XTYP_POKE, XTYP_EXECUTE, XTYP_ADVSTART
  // and XTYP_ADVSTOP return 1. Returns 0 when the partner refused (DMLERR_NOTPROCESSED), did not
  // answer within nTimeoutMs (the *ACKTIMEOUT codes) or went away (DMLERR_SERVER_DIED).
  // pnResult, when given, receives the partner's acknowledgement flags.
  HDDEDATA ClientTransaction(const void* pData, uint32_t nDataSize, HCONV hConv, HSZ hszItem,
                             uint32_t nFormat, uint32_t nType, uint32_t nTimeoutMs, uint32_t* pnResult);
  // Status of a conversation of this instance; false for an unknown handle.
  bool QueryConvInfo(HCONV hConv, uint32_t nTransaction, CConvInfo* pInfo) const;
  // Asks the callback (XTYP_ADVREQ) for fresh data of every advise loop on topic|item opened by a
  // partner, and sends it. False when the instance is not started.
  bool PostAdvise(HSZ hszTopic, HSZ hszItem);

  // Data handles, owned by the instance until freed (by the caller, or by the instance when the
  // callback returns one).
  HDDEDATA CreateDataHandle(const void* pSource, uint32_t nSize, uint32_t nOffset, HSZ hszItem,
                            uint32_t nFormat, uint32_t nCommand);
  // Pointer to the bytes and their size; nullptr for an unknown handle.
  const uint8_t* AccessData(HDDEDATA hData, uint32_t* pnSize) const;
  bool UnaccessData(HDDEDATA hData) const;
  bool FreeDataHandle(HDDEDATA hData);

  // The DMLERR_* code of the last failure, and its reason in words.
  uint32_t LastError() const { return m_nLastError; }
  const std::string& LastErrorText() const { return m_strLastError; }

  // Event-loop integration: readable when something is waiting; then call ProcessPending().
  int EventDescriptor() const { return m_nEpoll; }
  // Serves everything that is ready now, without waiting.
  void ProcessPending() { WaitAndProcess(0); }
  // Waits up to nTimeoutMs (-1: no limit) for something to arrive and serves it.
  void WaitAndProcess(int nTimeoutMs);

  void SetConnectTimeout(int nTimeoutMs) { m_nConnectTimeoutMs = nTimeoutMs; }

 private:
  friend class CDdeServingSide;

  struct CService {
    std::string strName;
    std::string strSocketPath;
    int nListenFd = -1;
    int nLockFd = -1;
  };
  struct CPendingReply {
    bool bDone = false;
    CDdeFrame frame;
  };
  using CConnPtr = std::shared_ptr<CDdeConnection>;

  HDDEDATA Fail(uint32_t nError, std::string strReason);
  HDDEDATA CallBack(uint32_t nType, uint32_t nFormat, HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData,
                    uintptr_t nData1, uintptr_t nData2);
  // Copies a data handle the callback returned and frees it.
  std::optional<std::string> TakeData(HDDEDATA hData);
  bool WaitUntil(const std::function<bool()>& fnDone, int nTimeoutMs);

  CResult<CConnPtr> OpenSocket(const std::string& strService, EDdeConnState eState);
  CConnPtr AddConnection(int nFd, bool bClient, EDdeConnState eState);
  void UpdateInterest(const CConnPtr& pConn);
  void CloseConnection(const CConnPtr& pConn, bool bNotify);
  void SendOrClose(const CConnPtr& pConn, const CDdeFrame& frame);

  void HandleEvent(uint64_t nTag, uint32_t nEvents);
  // Sets the timer to the first-frame deadline of the earliest silent connection (or stops it).
  void ArmSilenceTimer();
  // Closes the connections that are past their first-frame deadline without a frame.
  void CloseSilentConnections();
  void AcceptAll(int nListenFd, const std::string& strService);
  void Pump(const CConnPtr& pConn);
  void Dispatch(const CConnPtr& pConn, CDdeFrame& frame);

  static uint32_t s_nNextId;
  uint32_t m_nId;
  uint64_t m_nToken = 0;
  int m_nEpoll = -1;
  int m_nTimerFd = -1;  // timerfd in the epoll set: first-frame deadlines
  PFNDDECALLBACK m_fnCallback;
  std::optional<CDdeSocketDir> m_dir;
  int m_nConnectTimeoutMs = kDefaultConnectTimeoutMs;

  CDdeStringTable m_strings;
  CDdeDataTable m_data;
  CDdeServingSide m_serving{*this};
  std::vector<CService> m_arrServices;
  std::map<HCONV, CConnPtr> m_mapConns;
  HCONV m_nNextConv = 1;
  std::map<uint32_t, CPendingReply> m_mapReplies;
  uint32_t m_nNextTransaction = 1;

  uint32_t m_nLastError = DMLERR_NO_ERROR;
  std::string m_strLastError;
};
