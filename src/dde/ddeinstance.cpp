/*
 * Runs one DDE instance over Unix stream sockets. Each registered service is a listening socket
 * guarded by a lock file, each conversation is a CDdeConnection in m_mapConns keyed by its HCONV,
 * and one epoll set watches listeners, connections and a timer. Client calls send a frame and then
 * spin WaitUntil, which keeps running the event loop, so incoming work is served while this side
 * waits. Incoming bytes go HandleEvent, ReadAvailable, Pump, Dispatch, which checks each frame
 * kind against the connection state and hands serving to m_serving. Callbacks may uninitialize the
 * instance, so loops recheck IsInitialized.
 */
#include "dde/ddeinstance.h"

#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "common/textutil.h"
#include "dde/ddeconnection.h"

namespace {

// Tags of epoll entries: the kind in the high half, the listening socket or conversation below.
constexpr uint64_t kTagListen = 1ull << 32;
// Separate bits, so HandleEvent tells the kinds apart by mask; the fd or HCONV must fit in the low
// 32 bits.
constexpr uint64_t kTagConn = 2ull << 32;
constexpr uint64_t kTagTimer = 4ull << 32;
// Counts client and service sides together; beyond it, new sockets are refused.
constexpr size_t kMaxConnections = 256;
// Frames of one conversation waiting behind a running callback.
constexpr size_t kMaxQueuedFrames = 64;
constexpr int kListenBacklog = 16;

std::string ErrnoText(const char* pszWhat) { return std::string(pszWhat) + ": " + std::strerror(errno); }

// SO_PEERCRED gives the pid and uid of the process at the other end.
bool PeerCredentials(int nFd, ucred* pCred) {
  socklen_t nLength = sizeof *pCred;
  return ::getsockopt(nFd, SOL_SOCKET, SO_PEERCRED, pCred, &nLength) == 0;
}

// A service-side connection whose partner has not yet sent a whole first frame.
bool IsSilent(const CDdeConnection& conn) {
  // A connection stops being silent once a frame is queued or being served, even while its state
  // is still Accepted.
  return !conn.IsClosed() && !conn.m_bClient && conn.m_eState == EDdeConnState::Accepted &&
         conn.m_nDispatchDepth == 0 && conn.m_queFrames.empty();
}

// Requests and any type not listed fall to DMLERR_DATAACKTIMEOUT.
uint32_t TimeoutError(uint32_t nType) {
  switch (nType) {
    case XTYP_POKE: return DMLERR_POKEACKTIMEOUT;
    case XTYP_EXECUTE: return DMLERR_EXECACKTIMEOUT;
    case XTYP_ADVSTART:
    case XTYP_ADVSTOP: return DMLERR_ADVACKTIMEOUT;
    default: return DMLERR_DATAACKTIMEOUT;
  }
}

}  // namespace

// Each instance in the process gets its own id, which is folded into its token.
uint32_t CDdeInstance::s_nNextId = 1;

CDdeInstance::CDdeInstance() : m_nId(s_nNextId++) {}

CDdeInstance::~CDdeInstance() { Uninitialize(); }

// Acquires the socket folder, epoll and timer in that order; a failure closes what was opened
// before it, and the folder and callback are stored only after all three exist.
CStatus CDdeInstance::Initialize(PFNDDECALLBACK fnCallback) {
  if (IsInitialized()) return CStatus::Error("DDE instance", "already started");
  CResult<CDdeSocketDir> dir = CDdeSocketDir::Open();
  if (!dir.IsOk()) {
    Fail(DMLERR_SYS_ERROR, dir.Status().ToString());
    return dir.Status();
  }
  m_nEpoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (m_nEpoll < 0) {
    Fail(DMLERR_SYS_ERROR, ErrnoText("epoll_create1"));
    return CStatus::Error("DDE instance", m_strLastError);
  }
  m_nTimerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  epoll_event timerEvent{};
  timerEvent.events = EPOLLIN;
  timerEvent.data.u64 = kTagTimer;
  if (m_nTimerFd < 0 || ::epoll_ctl(m_nEpoll, EPOLL_CTL_ADD, m_nTimerFd, &timerEvent) != 0) {
    Fail(DMLERR_SYS_ERROR, ErrnoText("timerfd"));
    if (m_nTimerFd >= 0) ::close(m_nTimerFd);
    m_nTimerFd = -1;
    ::close(m_nEpoll);
    m_nEpoll = -1;
    return CStatus::Error("DDE instance", m_strLastError);
  }
  m_dir = std::move(dir).Value();
  m_fnCallback = std::move(fnCallback);
  std::random_device random;
  // The token lets Connect recognise a conversation with this very instance; the peer pid alone
  // would match every instance of the process.
  m_nToken = (uint64_t(random()) << 32) ^ random() ^ (uint64_t(::getpid()) << 16) ^ m_nId;
  m_nLastError = DMLERR_NO_ERROR;
  m_strLastError.clear();
  return CStatus::Ok();
}

void CDdeInstance::Uninitialize() {
  if (!IsInitialized()) return;
  std::map<HCONV, CConnPtr> mapConns;
  // Detached first; a caller still waiting in WaitUntil holds its own shared pointer and then
  // finds the connection closed.
  mapConns.swap(m_mapConns);
  for (auto& [hConv, pConn] : mapConns) {
    // Flushed first so answers already queued can still reach a partner that reads them.
    pConn->Flush();
    pConn->Close();
  }
  while (!m_arrServices.empty()) {
    CService& service = m_arrServices.back();
    ::close(service.nListenFd);
    ::unlink(service.strSocketPath.c_str());
    ::close(service.nLockFd);
    m_arrServices.pop_back();
  }
  ::close(m_nTimerFd);
  m_nTimerFd = -1;
  ::close(m_nEpoll);
  m_nEpoll = -1;
  // String and data handles end with the instance, including those callers still hold.
  m_strings.Clear();
  m_data.Clear();
  m_mapReplies.clear();
  m_fnCallback = nullptr;
  m_dir.reset();
}

// Returns 0 so callers can return it as a failed handle of any handle type.
HDDEDATA CDdeInstance::Fail(uint32_t nError, std::string strReason) {
  m_nLastError = nError;
  m_strLastError = std::move(strReason);
  return 0;
}

HDDEDATA CDdeInstance::CallBack(uint32_t nType, uint32_t nFormat, HCONV hConv, HSZ hsz1, HSZ hsz2,
                                HDDEDATA hData, uintptr_t nData1, uintptr_t nData2) {
  if (!m_fnCallback) return 0;
  // A copy: the callback may uninitialize the instance while it runs.
  PFNDDECALLBACK fnCallback = m_fnCallback;
  return fnCallback(nType, nFormat, hConv, hsz1, hsz2, hData, nData1, nData2);
}

// ---- services ---------------------------------------------------------------------------------

CStatus CDdeInstance::RegisterService(HSZ hszService) {
  if (!IsInitialized()) return CStatus::Error("DDE register", "instance not started");
  std::string strName = StringOf(hszService);
  CResult<std::string> socketPath = m_dir->SocketPath(strName);
  if (!socketPath.IsOk()) {
    Fail(DMLERR_INVALIDPARAMETER, socketPath.Status().ToString());
    return socketPath.Status();
  }
  const std::string strContext = "DDE register " + strName;
  // The lock, not the socket, says whether a live program holds the name: the kernel drops it
  // when that program ends, however it ends.
  std::string strLockPath = m_dir->LockPath(strName);
  // O_NOFOLLOW refuses a lock path that is a symbolic link.
  int nLockFd = ::open(strLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (nLockFd < 0) {
    Fail(DMLERR_SYS_ERROR, ErrnoText("open lock"));
    return CStatus::Error(strContext, m_strLastError);
  }
  // LOCK_NB refuses at once instead of waiting for the other program to end.
  if (::flock(nLockFd, LOCK_EX | LOCK_NB) != 0) {
    ::close(nLockFd);
    Fail(DMLERR_DLL_USAGE, "service name already registered by a running program");
    return CStatus::Error(strContext, m_strLastError);
  }
  ::unlink(socketPath.Value().c_str());  // left behind by a program that crashed
  int nFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.Value().c_str(), sizeof address.sun_path - 1);
  // The socket starts private: only the owner may connect, before anything can reach it.
  mode_t nOldMask = ::umask(0177);
  bool bBound = nFd >= 0 && ::bind(nFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(nOldMask);
  if (!bBound || ::listen(nFd, kListenBacklog) != 0) {
    Fail(DMLERR_SYS_ERROR, ErrnoText(bBound ? "listen" : "bind"));
    if (nFd >= 0) ::close(nFd);
    // The socket file is unlinked only when this call created it.
    if (bBound) ::unlink(socketPath.Value().c_str());
    ::close(nLockFd);
    return CStatus::Error(strContext, m_strLastError);
  }
  epoll_event event{};
  event.events = EPOLLIN;
  // The listening fd goes in the low half; HandleEvent looks it up in m_arrServices.
  event.data.u64 = kTagListen | static_cast<uint32_t>(nFd);
  ::epoll_ctl(m_nEpoll, EPOLL_CTL_ADD, nFd, &event);
  m_arrServices.push_back(CService{strName, socketPath.Value(), nFd, nLockFd});
  return CStatus::Ok();
}

CStatus CDdeInstance::UnregisterService(HSZ hszService) {
  std::string strName = StringOf(hszService);
  for (auto it = m_arrServices.begin(); it != m_arrServices.end(); ++it) {
    // Names compare without case, so a differently cased name unregisters the service.
    if (!EqualsNoCase(it->strName, strName)) continue;
    ::epoll_ctl(m_nEpoll, EPOLL_CTL_DEL, it->nListenFd, nullptr);
    ::close(it->nListenFd);
    ::unlink(it->strSocketPath.c_str());
    ::close(it->nLockFd);
    m_arrServices.erase(it);
    return CStatus::Ok();
  }
  Fail(DMLERR_INVALIDPARAMETER, "service not registered here");
  return CStatus::Error("DDE unregister " + strName, m_strLastError);
}

// ---- string handles ---------------------------------------------------------------------------

HSZ CDdeInstance::CreateStringHandle(std::string_view strText) {
  // Both limits match CDdeFrame, so any name that passes here fits in an encoded frame.
  if (strText.empty() || strText.size() > CDdeFrame::kMaxNameBytes) {
    return static_cast<HSZ>(Fail(DMLERR_INVALIDPARAMETER, "string empty or longer than 255 bytes"));
  }
  return m_strings.Add(strText);
}

bool CDdeInstance::KeepStringHandle(HSZ hsz) { return m_strings.Keep(hsz); }

bool CDdeInstance::FreeStringHandle(HSZ hsz) { return m_strings.Free(hsz); }

uint32_t CDdeInstance::QueryString(HSZ hsz, char* pszBuffer, uint32_t nMax) const {
  return m_strings.Copy(hsz, pszBuffer, nMax);
}

std::string CDdeInstance::StringOf(HSZ hsz) const { return m_strings.TextOf(hsz); }

int CDdeInstance::CmpStringHandles(HSZ hsz1, HSZ hsz2) const { return m_strings.Compare(hsz1, hsz2); }

// ---- data handles -----------------------------------------------------------------------------

HDDEDATA CDdeInstance::CreateDataHandle(const void* pSource, uint32_t nSize, uint32_t nOffset, HSZ hszItem,
                                        uint32_t nFormat, uint32_t /*nCommand*/) {
  if (!IsInitialized()) return Fail(DMLERR_DLL_NOT_INITIALIZED, "instance not started");
  // Summed in size_t so the check cannot wrap: offset 0xFFFFFFFF with size 2 is refused instead of
  // passing as 1.
  if (size_t(nOffset) + nSize > CDdeFrame::kMaxDataBytes) {
    return Fail(DMLERR_INVALIDPARAMETER, "data larger than 1 MiB");
  }
  return m_data.Add(pSource, nSize, nOffset, hszItem, nFormat);
}

const uint8_t* CDdeInstance::AccessData(HDDEDATA hData, uint32_t* pnSize) const {
  const std::string* pBytes = m_data.Find(hData);
  // An unknown handle gives size 0 as well as nullptr.
  if (pnSize != nullptr) *pnSize = pBytes == nullptr ? 0 : static_cast<uint32_t>(pBytes->size());
  return pBytes == nullptr ? nullptr : reinterpret_cast<const uint8_t*>(pBytes->data());
}

// There is nothing to release; true only confirms the handle is known.
bool CDdeInstance::UnaccessData(HDDEDATA hData) const { return m_data.Contains(hData); }

bool CDdeInstance::FreeDataHandle(HDDEDATA hData) { return m_data.Free(hData); }

std::optional<std::string> CDdeInstance::TakeData(HDDEDATA hData) { return m_data.Take(hData); }

// ---- connections ------------------------------------------------------------------------------

CDdeInstance::CConnPtr CDdeInstance::AddConnection(int nFd, bool bClient, EDdeConnState eState) {
  // Handles come from a counter, so a closed conversation's number is not handed out again.
  HCONV hConv = m_nNextConv++;
  auto pConn = std::make_shared<CDdeConnection>(nFd, hConv, bClient, eState);
  ucred cred{};
  // Kept for QueryConvInfo and the self test in Connect; when the query fails it stays 0.
  if (PeerCredentials(nFd, &cred)) pConn->m_nPeerPid = cred.pid;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kTagConn | hConv;
  ::epoll_ctl(m_nEpoll, EPOLL_CTL_ADD, nFd, &event);
  m_mapConns[hConv] = pConn;
  return pConn;
}

// Write interest is requested only while output is pending, because level-triggered EPOLLOUT on an
// idle socket would wake the loop on every round.
void CDdeInstance::UpdateInterest(const CConnPtr& pConn) {
  if (pConn->IsClosed()) return;
  epoll_event event{};
  event.events = EPOLLIN | (pConn->WantsWrite() ? EPOLLOUT : 0u);
  event.data.u64 = kTagConn | pConn->m_hConv;
  ::epoll_ctl(m_nEpoll, EPOLL_CTL_MOD, pConn->Fd(), &event);
}

// The socket leaves the epoll set before it closes, and the map entry is erased before the
// callback runs, so a Disconnect from inside the callback finds no such conversation.
void CDdeInstance::CloseConnection(const CConnPtr& pConn, bool bNotify) {
  if (pConn->IsClosed()) return;
  ::epoll_ctl(m_nEpoll, EPOLL_CTL_DEL, pConn->Fd(), nullptr);
  pConn->Flush();  // a last answer (a refusal) still reaches the partner when the socket takes it
  pConn->Close();
  m_mapConns.erase(pConn->m_hConv);
  bool bWasConversation = pConn->m_eState == EDdeConnState::Conversation;
  // Only confirmed conversations are reported; every close this side starts itself (a failed
  // Connect, Disconnect, a wild answer, a silent partner) passes false.
  if (bNotify && bWasConversation) {
    // The last argument is 1 when the partner was this same instance.
    CallBack(XTYP_DISCONNECT, 0, pConn->m_hConv, 0, 0, 0, 0, pConn->m_bIsSelf ? 1 : 0);
  }
  if (pConn->m_hszService != 0) FreeStringHandle(pConn->m_hszService);
  if (pConn->m_hszTopic != 0) FreeStringHandle(pConn->m_hszTopic);
  pConn->m_hszService = pConn->m_hszTopic = 0;
}

// A failed send ends the conversation with a disconnect callback; after a good one, write interest
// follows the pending output.
void CDdeInstance::SendOrClose(const CConnPtr& pConn, const CDdeFrame& frame) {
  if (pConn->IsClosed()) return;
  if (!pConn->Send(frame)) {
    CloseConnection(pConn, true);
    return;
  }
  UpdateInterest(pConn);
}

CResult<CDdeInstance::CConnPtr> CDdeInstance::OpenSocket(const std::string& strService, EDdeConnState eState) {
  // Checked before any socket is made, so the limit also caps outgoing conversations.
  if (m_mapConns.size() >= kMaxConnections) {
    Fail(DMLERR_SYS_ERROR, "too many open conversations");
    return CStatus::Error("DDE connect " + strService, m_strLastError);
  }
  CResult<std::string> socketPath = m_dir->SocketPath(strService);
  if (!socketPath.IsOk()) {
    Fail(DMLERR_NO_CONV_ESTABLISHED, socketPath.Status().ToString());
    return socketPath.Status();
  }
  int nFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.Value().c_str(), sizeof address.sun_path - 1);
  // A Unix socket connects at once or not at all (a full backlog answers EAGAIN).
  if (nFd < 0 || ::connect(nFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Fail(DMLERR_NO_CONV_ESTABLISHED, "service " + strService + " not reachable (" + ErrnoText("connect") + ")");
    if (nFd >= 0) ::close(nFd);
    return CStatus::Error("DDE connect " + strService, m_strLastError);
  }
  ucred cred{};
  // The client checks too: a socket file another user placed under the service's name is never
  // talked to.
  if (!PeerCredentials(nFd, &cred) || cred.uid != ::geteuid()) {
    ::close(nFd);
    Fail(DMLERR_NO_CONV_ESTABLISHED, "service " + strService + " runs as another user");
    return CStatus::Error("DDE connect " + strService, m_strLastError);
  }
  CConnPtr pConn = AddConnection(nFd, true, eState);
  pConn->m_strService = strService;
  return pConn;
}

// Synchronous: sends Connect and runs the event loop for up to m_nConnectTimeoutMs, serving other
// conversations meanwhile.
HCONV CDdeInstance::Connect(HSZ hszService, HSZ hszTopic) {
  if (!IsInitialized()) return static_cast<HCONV>(Fail(DMLERR_DLL_NOT_INITIALIZED, "instance not started"));
  std::string strService = StringOf(hszService);
  std::string strTopic = StringOf(hszTopic);
  CResult<CConnPtr> conn = OpenSocket(strService, EDdeConnState::Connecting);
  if (!conn.IsOk()) return 0;
  CConnPtr pConn = conn.Value();
  CDdeFrame frame;
  frame.eKind = EDdeFrameKind::Connect;
  frame.strService = strService;
  frame.strTopic = strTopic;
  frame.nToken = m_nToken;
  SendOrClose(pConn, frame);
  WaitUntil([&] { return pConn->m_bAnswered || pConn->IsClosed(); }, m_nConnectTimeoutMs);
  // No answer, a refusal (nResult 0) and a closed socket all fail; the reason text tells them
  // apart in that order.
  if (!pConn->m_bAnswered || pConn->m_answer.nResult == 0 || pConn->IsClosed()) {
    std::string strReason = pConn->m_bAnswered ? "topic " + strTopic + " refused by " + strService
                            : pConn->IsClosed() ? "service " + strService + " closed the connection"
                                                : "service " + strService + " did not answer";
    CloseConnection(pConn, false);
    return static_cast<HCONV>(Fail(DMLERR_NO_CONV_ESTABLISHED, strReason));
  }
  // Only now does the connection count as a conversation, which Disconnect, ClientTransaction and
  // QueryConvInfo require.
  pConn->m_eState = EDdeConnState::Conversation;
  // Both must match: the pid shows the partner is this process, and the token picks out this
  // instance among those in it.
  pConn->m_bIsSelf = pConn->m_nPeerPid == ::getpid() && pConn->m_answer.nToken == m_nToken;
  // Held for QueryConvInfo and freed by CloseConnection.
  pConn->m_hszService = CreateStringHandle(strService);
  pConn->m_hszTopic = CreateStringHandle(strTopic);
  return pConn->m_hConv;
}

bool CDdeInstance::Disconnect(HCONV hConv) {
  auto it = m_mapConns.find(hConv);
  if (it == m_mapConns.end() || it->second->m_eState != EDdeConnState::Conversation) {
    Fail(DMLERR_NO_CONV_ESTABLISHED, "no such conversation");
    return false;
  }
  // A copy keeps the object alive while CloseConnection erases its map entry.
  CConnPtr pConn = it->second;
  CloseConnection(pConn, false);
  return true;
}

// Asks the candidates one after another, each on its own socket with its own time-out, so three
// silent services cost up to three times m_nConnectTimeoutMs.
std::vector<CWildAnswer> CDdeInstance::WildConnect(HSZ hszService, HSZ hszTopic) {
  std::vector<CWildAnswer> arrAnswers;
  if (!IsInitialized()) return arrAnswers;
  std::vector<std::string> arrServices;
  if (hszService != 0) {
    arrServices.push_back(StringOf(hszService));
  } else {
    // With no service named, every service the folder lists is asked.
    arrServices = m_dir->ListServices();
  }
  for (const std::string& strService : arrServices) {
    CResult<CConnPtr> conn = OpenSocket(strService, EDdeConnState::WildAsking);
    if (!conn.IsOk()) continue;  // a stale socket: nobody there to answer
    CConnPtr pConn = conn.Value();
    CDdeFrame frame;
    frame.eKind = EDdeFrameKind::WildConnect;
    frame.strService = hszService != 0 ? strService : std::string();
    frame.strTopic = StringOf(hszTopic);
    frame.nToken = m_nToken;
    SendOrClose(pConn, frame);
    WaitUntil([&] { return pConn->m_bAnswered || pConn->IsClosed(); }, m_nConnectTimeoutMs);
    // A refusal still counts as answered, with empty data; services that never answered are left
    // out.
    if (pConn->m_bAnswered) {
      const std::string& strData = pConn->m_answer.strData;
      arrAnswers.push_back(CWildAnswer{strService, std::vector<uint8_t>(strData.begin(), strData.end())});
    }
    CloseConnection(pConn, false);
  }
  return arrAnswers;
}

HDDEDATA CDdeInstance::ClientTransaction(const void* pData, uint32_t nDataSize, HCONV hConv, HSZ hszItem,
                                         uint32_t nFormat, uint32_t nType, uint32_t nTimeoutMs,
                                         uint32_t* pnResult) {
  if (pnResult != nullptr) *pnResult = 0;
  auto it = m_mapConns.find(hConv);
  // Only the client side of a confirmed conversation may start a transaction.
  if (it == m_mapConns.end() || !it->second->m_bClient || it->second->m_eState != EDdeConnState::Conversation) {
    return Fail(DMLERR_NO_CONV_ESTABLISHED, "no such client conversation");
  }
  if (nDataSize > CDdeFrame::kMaxDataBytes) return Fail(DMLERR_INVALIDPARAMETER, "data larger than 1 MiB");
  CConnPtr pConn = it->second;
  // The id pairs the Reply with this call; the slot in m_mapReplies lives only as long as the
  // wait.
  uint32_t nId = m_nNextTransaction++;
  CDdeFrame frame;
  frame.eKind = EDdeFrameKind::Transaction;
  frame.nId = nId;
  frame.nType = nType;
  frame.nFormat = nFormat;
  frame.strItem = StringOf(hszItem);
  if (pData != nullptr && nDataSize > 0) frame.strData.assign(static_cast<const char*>(pData), nDataSize);
  m_mapReplies[nId] = CPendingReply{};
  SendOrClose(pConn, frame);
  bool bDone = WaitUntil([&] { return m_mapReplies[nId].bDone || pConn->IsClosed(); }, static_cast<int>(nTimeoutMs));
  // Taken out and erased, so a reply arriving later finds no slot and Dispatch drops it.
  CPendingReply reply = std::move(m_mapReplies[nId]);
  m_mapReplies.erase(nId);
  // Without a reply, a wait that ended early means the socket closed; otherwise time ran out, e.g.
  // an unanswered request after 5000 ms fails with DMLERR_DATAACKTIMEOUT.
  if (!reply.bDone) {
    if (bDone) return Fail(DMLERR_SERVER_DIED, "partner ended the conversation");
    return Fail(TimeoutError(nType), "partner did not answer within " + std::to_string(nTimeoutMs) + " ms");
  }
  if (pnResult != nullptr) *pnResult = reply.frame.nResult;
  // The result is stored in *pnResult first, so a caller still sees the partner's refusal code.
  if (reply.frame.nResult == 0) return Fail(DMLERR_NOTPROCESSED, "partner refused the transaction");
  // Only a request returns data, as a new handle the caller must free; other accepted types return
  // 1.
  if (nType == XTYP_REQUEST) {
    const std::string& strBytes = reply.frame.strData;
    return CreateDataHandle(strBytes.data(), static_cast<uint32_t>(strBytes.size()), 0, hszItem, nFormat, 0);
  }
  return 1;
}

bool CDdeInstance::QueryConvInfo(HCONV hConv, uint32_t /*nTransaction*/, CConvInfo* pInfo) const {
  auto it = m_mapConns.find(hConv);
  if (it == m_mapConns.end() || it->second->m_eState != EDdeConnState::Conversation || pInfo == nullptr) {
    return false;
  }
  const CDdeConnection& conn = *it->second;
  // ST_ADVISE is set while the connection holds any advise link, which the service side records.
  pInfo->nStatus = ST_CONNECTED | (conn.m_bClient ? ST_CLIENT : 0) | (conn.m_bIsSelf ? ST_ISSELF : 0) |
                   (conn.m_arrAdviseLinks.empty() ? 0 : ST_ADVISE);
  pInfo->hszSvcPartner = conn.m_hszService;
  pInfo->hszTopic = conn.m_hszTopic;
  pInfo->nPartnerPid = conn.m_nPeerPid;
  return true;
}

bool CDdeInstance::PostAdvise(HSZ hszTopic, HSZ hszItem) {
  if (!IsInitialized()) return false;
  // Recorded in m_serving, which serves the advise links of that topic and item.
  m_serving.PostAdvise(hszTopic, hszItem);
  return true;
}

// ---- the event loop ---------------------------------------------------------------------------

bool CDdeInstance::WaitUntil(const std::function<bool()>& fnDone, int nTimeoutMs) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so events handled in between do not stretch the wait.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
  while (!fnDone()) {
    auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Returns the condition's final value, so a condition met in the last round still counts; an
    // instance uninitialized by a callback ends the wait at once.
    if (nLeft <= 0 || !IsInitialized()) return fnDone();
    // Each round waits at most the time left and serves whatever arrives, including frames of
    // other conversations.
    WaitAndProcess(static_cast<int>(nLeft));
  }
  return true;
}

void CDdeInstance::WaitAndProcess(int nTimeoutMs) {
  if (!IsInitialized()) return;
  epoll_event arrEvents[16];
  int nCount = ::epoll_wait(m_nEpoll, arrEvents, 16, nTimeoutMs);
  // Checked per event because a callback run for one event may uninitialize the instance and close
  // the descriptors the rest refer to.
  for (int i = 0; i < nCount && IsInitialized(); ++i) HandleEvent(arrEvents[i].data.u64, arrEvents[i].events);
}

void CDdeInstance::HandleEvent(uint64_t nTag, uint32_t nEvents) {
  if (nTag == kTagTimer) {
    uint64_t nExpirations = 0;
    (void)!::read(m_nTimerFd, &nExpirations, sizeof nExpirations);
    // Reading the timerfd clears its readiness; otherwise level-triggered epoll would report it
    // again at once.
    CloseSilentConnections();
    return;
  }
  // A listener tag carries only the listen bit, a connection tag the conn bit.
  if ((nTag & kTagListen) != 0 && (nTag & kTagConn) == 0) {
    int nListenFd = static_cast<int>(nTag & 0xFFFFFFFFu);
    for (const CService& service : m_arrServices) {
      if (service.nListenFd == nListenFd) {
        AcceptAll(nListenFd, service.strName);
        break;
      }
    }
    return;
  }
  // The low half of a connection tag is its HCONV.
  auto it = m_mapConns.find(static_cast<HCONV>(nTag & 0xFFFFFFFFu));
  if (it == m_mapConns.end()) return;  // closed while an earlier event was served
  // Held as a copy so the connection survives CloseConnection erasing it from the map.
  CConnPtr pConn = it->second;
  // On a writable socket, pending output goes out first and write interest is dropped once all of
  // it is sent.
  if ((nEvents & EPOLLOUT) != 0) {
    if (!pConn->Flush()) {
      CloseConnection(pConn, true);
      return;
    }
    UpdateInterest(pConn);
  }
  // Hang-ups and errors are served through the read, which reports them.
  if ((nEvents & (EPOLLIN | EPOLLHUP | EPOLLERR)) == 0) return;
  bool bOpen = pConn->ReadAvailable();
  // Counted after the read: more than 64 waiting frames means the partner keeps sending while its
  // earlier frames wait.
  if (pConn->m_queFrames.size() > kMaxQueuedFrames) {
    pConn->m_strError = "partner sends without waiting for answers";
    bOpen = false;
  }
  Pump(pConn);
  // An open connection, or one already closed during Pump, needs nothing more here.
  if (bOpen || pConn->IsClosed()) return;
  // Frames that arrived before the end were served; now the conversation ends. One whose frames
  // still wait behind a running callback is closed when that callback's turn is over; until then
  // its socket is taken off the watch list, or its end would be reported again and again.
  if (pConn->m_nDispatchDepth == 0) {
    CloseConnection(pConn, true);
  } else {
    pConn->m_bBroken = true;
    ::epoll_ctl(m_nEpoll, EPOLL_CTL_DEL, pConn->Fd(), nullptr);
  }
}

// Accepts until the non-blocking listener has nothing left; each refused peer is closed and the
// loop goes on.
void CDdeInstance::AcceptAll(int nListenFd, const std::string& strService) {
  for (;;) {
    int nFd = ::accept4(nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (nFd < 0) return;
    ucred cred{};
    // Another user's program may not talk to this one, whatever the folder's mode allows.
    if (!PeerCredentials(nFd, &cred) || cred.uid != ::geteuid() || m_mapConns.size() >= kMaxConnections) {
      ::close(nFd);
      continue;
    }
    CConnPtr pConn = AddConnection(nFd, false, EDdeConnState::Accepted);
    pConn->m_strService = strService;
    // The start of the first-frame deadline.
    pConn->m_tAccepted = std::chrono::steady_clock::now();
    // Re-armed after each accept, so the timer tracks the oldest silent connection.
    ArmSilenceTimer();
  }
}

// One timer serves every silent connection: it is set to the earliest acceptance time plus
// kFirstFrameTimeoutMs, or stopped when none is silent.
void CDdeInstance::ArmSilenceTimer() {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> earliest;
  for (const auto& [hConv, pConn] : m_mapConns) {
    if (IsSilent(*pConn) && (!earliest || pConn->m_tAccepted < *earliest)) earliest = pConn->m_tAccepted;
  }
  itimerspec timer{};  // all zero: stopped
  if (earliest) {
    auto nLeft = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     *earliest + std::chrono::milliseconds(kFirstFrameTimeoutMs) - Clock::now())
                     .count();
    // A deadline 3 ms past gives a negative nLeft, raised to 1,000,000 ns; an all-zero it_value
    // would stop the timer instead of firing it.
    nLeft = std::max<decltype(nLeft)>(nLeft, 1000000);  // a deadline already past fires in 1 ms
    timer.it_value.tv_sec = static_cast<time_t>(nLeft / 1000000000);
    timer.it_value.tv_nsec = static_cast<long>(nLeft % 1000000000);
  }
  ::timerfd_settime(m_nTimerFd, 0, &timer, nullptr);
}

void CDdeInstance::CloseSilentConnections() {
  const auto tCutOff = std::chrono::steady_clock::now() - std::chrono::milliseconds(kFirstFrameTimeoutMs);
  // Collected first, because closing erases entries from m_mapConns, which this loop walks.
  std::vector<CConnPtr> arrLate;
  for (const auto& [hConv, pConn] : m_mapConns) {
    if (IsSilent(*pConn) && pConn->m_tAccepted <= tCutOff) arrLate.push_back(pConn);
  }
  for (const CConnPtr& pConn : arrLate) {
    // Rechecked because handling an earlier late connection can run callbacks that change this
    // one.
    if (!IsSilent(*pConn)) continue;
    // A first frame that came while this program was busy elsewhere is served, not cut off.
    HandleEvent(kTagConn | pConn->m_hConv, EPOLLIN);
    // A callback run above may have uninitialized the instance.
    if (!IsInitialized()) return;
    if (!IsSilent(*pConn)) continue;
    pConn->m_strError = "no first frame within " + std::to_string(kFirstFrameTimeoutMs) + " ms";
    // No disconnect callback: the partner never had a conversation.
    CloseConnection(pConn, false);
  }
  // Aims the timer at whichever silent connection is now oldest.
  ArmSilenceTimer();
}

void CDdeInstance::Pump(const CConnPtr& pConn) {
  // Answers carry no callback and are taken even while a callback of this conversation runs;
  // other frames wait for it, so one conversation's transactions are served one at a time.
  auto IsAnswer = [](const CDdeFrame& frame) {
    return frame.eKind == EDdeFrameKind::Reply || frame.eKind == EDdeFrameKind::ConnectAnswer ||
           frame.eKind == EDdeFrameKind::WildAnswer;
  };
  // A callback of this conversation is running (a nested wait), so only answers leave the queue,
  // letting that wait finish; other frames keep their order.
  if (pConn->m_nDispatchDepth > 0) {
    for (auto it = pConn->m_queFrames.begin(); it != pConn->m_queFrames.end();) {
      if (!IsAnswer(*it)) {
        ++it;
        continue;
      }
      CDdeFrame frame = std::move(*it);
      it = pConn->m_queFrames.erase(it);
      Dispatch(pConn, frame);
    }
    return;
  }
  // Stops when a dispatch closed the connection; any frames still queued then go unserved.
  while (!pConn->m_queFrames.empty() && !pConn->IsClosed()) {
    CDdeFrame frame = std::move(pConn->m_queFrames.front());
    pConn->m_queFrames.pop_front();
    // The depth marks a running callback, so a nested Pump from inside Dispatch takes only
    // answers.
    ++pConn->m_nDispatchDepth;
    Dispatch(pConn, frame);
    --pConn->m_nDispatchDepth;
  }
  // A break recorded while a callback was running is carried out here, once the queued frames have
  // run.
  if (pConn->m_bBroken && !pConn->IsClosed()) CloseConnection(pConn, true);
}

void CDdeInstance::Dispatch(const CConnPtr& pConn, CDdeFrame& frame) {
  // Each kind is accepted only in the states checked below; anything else closes the conversation.
  const EDdeConnState eState = pConn->m_eState;
  bool bValid = true;
  switch (frame.eKind) {
    case EDdeFrameKind::Connect:
      bValid = eState == EDdeConnState::Accepted;
      if (bValid) m_serving.ServeConnect(pConn, frame);
      break;
    case EDdeFrameKind::WildConnect:
      bValid = eState == EDdeConnState::Accepted;
      if (bValid) m_serving.ServeWildConnect(pConn, frame);
      break;
    case EDdeFrameKind::Transaction:
      // Transactions go only to the service side of a confirmed conversation.
      bValid = !pConn->m_bClient && eState == EDdeConnState::Conversation;
      if (bValid) m_serving.ServeTransaction(pConn, frame);
      break;
    case EDdeFrameKind::AdviseData:
      bValid = pConn->m_bClient && eState == EDdeConnState::Conversation;
      if (bValid) m_serving.ServeAdviseData(pConn, frame);
      break;
    case EDdeFrameKind::ConnectAnswer:
    case EDdeFrameKind::WildAnswer:
      bValid = (eState == EDdeConnState::Connecting && frame.eKind == EDdeFrameKind::ConnectAnswer) ||
               (eState == EDdeConnState::WildAsking && frame.eKind == EDdeFrameKind::WildAnswer);
      // A second answer is ignored; the first one stays.
      if (bValid && !pConn->m_bAnswered) {
        pConn->m_bAnswered = true;
        pConn->m_answer = std::move(frame);
      }
      break;
    case EDdeFrameKind::Reply:
      bValid = pConn->m_bClient && eState == EDdeConnState::Conversation;
      // An answer after its time-out finds nobody waiting and is dropped.
      if (auto it = m_mapReplies.find(frame.nId); bValid && it != m_mapReplies.end()) {
        it->second.bDone = true;
        it->second.frame = std::move(frame);
      }
      break;
  }
  // A frame out of place ends the conversation with a disconnect callback, as a malformed frame
  // does.
  if (!bValid) {
    pConn->m_strError = "frame out of place in this conversation";
    CloseConnection(pConn, true);
  }
}
