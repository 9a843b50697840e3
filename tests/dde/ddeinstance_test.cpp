// The transport between processes: what a broken or foreign partner can and cannot do to a
// service (dde_testpeer), and the frame format itself.
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dde/ddeframe.h"
#include "dde/ddeinstance.h"
#include "dde/ddesocketdir.h"
#include "ddetestsupport.h"

namespace {

// Service name the peer registers; EncodedFrame also writes it into every frame it builds, so each
// frame addresses the running peer.
constexpr char kPeer[] = "PEERSVC";

// Writes the length least significant byte first: 5 becomes the bytes 05 00 00 00, and 0x01020304
// becomes 04 03 02 01.
std::string LengthPrefix(uint32_t nLength) {
  std::string strPrefix(4, '\0');
  for (int i = 0; i < 4; ++i) strPrefix[i] = static_cast<char>((nLength >> (8 * i)) & 0xFF);
  return strPrefix;
}

// Builds a complete wire frame, length prefix included, from a frame that Encode accepts; the
// tests below change single bytes of it to break one rule at a time.
std::string EncodedFrame(EDdeFrameKind eKind, const std::string& strTopic) {
  CDdeFrame frame;
  frame.eKind = eKind;
  frame.strService = kPeer;
  frame.strTopic = strTopic;
  frame.strItem = "Topics";
  frame.nType = XTYP_REQUEST;
  frame.nFormat = CF_TEXT;
  return frame.Encode().Value();
}

// Connects a plain socket to the service, sends the bytes and tells what came back: "closed"
// when the service ended the connection without a word, "answered" when it sent anything,
// "no connection" when the socket could not connect. The wait is a guard against a hang.
std::string SendRaw(const std::string& strSocket, const std::string& strBytes) {
  // The zeroed address and the copy limit of sun_path minus one keep the path zero-terminated even
  // when it is too long.
  int nFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, strSocket.c_str(), sizeof address.sun_path - 1);
  if (::connect(nFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(nFd);
    return "no connection";
  }
  (void)::send(nFd, strBytes.data(), strBytes.size(), MSG_NOSIGNAL);
  pollfd watch{nFd, POLLIN, 0};
  // Stays "no reaction" when poll gives up after 30 s without anything to read.
  std::string strOutcome = "no reaction";
  if (::poll(&watch, 1, 30000) > 0) {
    char buffer[256];
    ssize_t n = ::recv(nFd, buffer, sizeof buffer, 0);
    // recv returns 0 on an orderly close; a negative result, such as a reset connection, also
    // counts as "closed".
    strOutcome = n > 0 ? "answered" : "closed";
  }
  ::close(nFd);
  return strOutcome;
}

// ---- malformed frames -------------------------------------------------------------------------

struct CBadFrameCase {
  // Case name used for the generated test name.
  const char* pszName;
  // Exact bytes sent on the raw socket, length prefix included.
  std::string strBytes;
};

class BadFrameTest : public CDdeProcessTest, public ::testing::WithParamInterface<CBadFrameCase> {};

// Opens a conversation through the library first, then sends one bad frame on a separate raw
// socket. The test then checks that only the raw socket is dropped: the earlier conversation still
// answers and new conversations are still accepted.
TEST_P(BadFrameTest, ClosesOnlyThatConversation) {
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> good(&server);
  ASSERT_TRUE(good->Connect(kPeer, "System"));

  // Path of the peer's socket file in the socket folder, which the raw client connects to
  // directly.
  CResult<std::string> socketPath = CDdeSocketDir::Open().Value().SocketPath(kPeer);
  // Each bad frame must make the service close the raw connection without sending a reply.
  EXPECT_EQ(SendRaw(socketPath.Value(), GetParam().strBytes), "closed");

  std::vector<uint8_t> arrData;
  EXPECT_TRUE(good->Request("Topics", arrData)) << "the conversation opened before was closed too";
  CConvRef<> fresh(&server);
  EXPECT_TRUE(fresh->Connect(kPeer, "System")) << "the service stopped accepting conversations";
}

// The prefix announces one byte more than the payload limit, but only 64 bytes follow. If the
// service waited for the announced bytes instead of refusing on the length alone, SendRaw would
// report "no reaction" after 30 s instead of "closed".
std::string OversizedFrame() {
  return LengthPrefix(static_cast<uint32_t>(CDdeFrame::kMaxPayloadBytes + 1)) + std::string(64, 'x');
}
// Overwrites the kind byte, which comes right after the 4-byte length prefix.
std::string FrameWithKind(uint8_t nKind) {
  std::string strFrame = EncodedFrame(EDdeFrameKind::Connect, "System");
  strFrame[4] = static_cast<char>(nKind);
  return strFrame;
}
std::string FrameWithNameLength(uint16_t nLength) {
  // The service name's length field follows kind, four 32-bit fields and the token.
  std::string strFrame = EncodedFrame(EDdeFrameKind::Connect, "System");
  // Offset 29 is 4 (prefix) + 1 (kind) + 16 (four 32-bit fields) + 8 (token). The length is stored
  // low byte first: 200 becomes C8 00, and 300 becomes 2C 01.
  strFrame[4 + 1 + 16 + 8] = static_cast<char>(nLength & 0xFF);
  strFrame[4 + 1 + 16 + 8 + 1] = static_cast<char>(nLength >> 8);
  return strFrame;
}
std::string FrameWithTrailingByte() {
  // Removes the 4-byte prefix and adds one byte after the last field. The new prefix matches the
  // longer payload, so only the decoder's end check can reject it.
  std::string strFrame = EncodedFrame(EDdeFrameKind::Connect, "System");
  std::string strPayload = strFrame.substr(4) + "!";
  return LengthPrefix(static_cast<uint32_t>(strPayload.size())) + strPayload;
}

// Two rows break the length prefix, three break the payload layout, and two send a well-formed
// frame that is out of place: a transaction before any connect, or a reply coming from the client
// side.
INSTANTIATE_TEST_SUITE_P(
    Peer, BadFrameTest,
    ::testing::Values(CBadFrameCase{"LengthOverLimit", OversizedFrame()},
                      CBadFrameCase{"LengthZero", LengthPrefix(0) + "abcd"},
                      CBadFrameCase{"UnknownKind", FrameWithKind(99)},
                      CBadFrameCase{"NameRunsPastEnd", FrameWithNameLength(200)},
                      CBadFrameCase{"NameOverLimit", FrameWithNameLength(300)},
                      CBadFrameCase{"BytesAfterLastField", FrameWithTrailingByte()},
                      CBadFrameCase{"TransactionBeforeConnect", EncodedFrame(EDdeFrameKind::Transaction, "")},
                      CBadFrameCase{"AnswerFromClient", EncodedFrame(EDdeFrameKind::Reply, "")}),
    CCaseName());

// Counterpart of the bad-frame table above.
TEST_F(CDdeProcessTest, WellFormedConnectFromRawSocketIsAnswered) {
  // The other side of the table above: the raw client itself is sound.
  StartPeer(kPeer);
  CResult<std::string> socketPath = CDdeSocketDir::Open().Value().SocketPath(kPeer);
  // A valid Connect gets reply bytes back, so SendRaw reports "answered".
  EXPECT_EQ(SendRaw(socketPath.Value(), EncodedFrame(EDdeFrameKind::Connect, "System")), "answered");
}

// Partners that connect and never say a word: more of them than a service takes at once. They are
// cut off after the first-frame time-out, and a real partner gets in again. The waits are
// guards against a hang, many times the time-out.
TEST_F(CDdeProcessTest, SilentConnectionsAreCutOffAndDoNotLockOthersOut) {
  // The peer must already be listening before the silent sockets connect.
  StartPeer(kPeer);
  std::string strSocket = CDdeSocketDir::Open().Value().SocketPath(kPeer).Value();
  // 300 silent sockets, more than the service accepts at once.
  constexpr int kSilent = 300;
  std::vector<int> arrSilent;
  for (int i = 0; i < kSilent; ++i) {
    int nFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, strSocket.c_str(), sizeof address.sun_path - 1);
    // The case number is printed so a failure shows how many connects succeeded before it.
    ASSERT_EQ(::connect(nFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
    arrSilent.push_back(nFd);
  }

  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  // One deadline for both loops below: six times the first-frame time-out.
  const auto tGiveUp = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(6 * CDdeInstance::kFirstFrameTimeoutMs);
  bool bConnected = false;
  // Connecting may fail while the silent sockets still hold every slot. The loop retries every 200
  // ms until the service cuts them off or the deadline passes.
  while (!bConnected && std::chrono::steady_clock::now() < tGiveUp) {
    CConvRef<> conv(&server);
    bConnected = conv->Connect(kPeer, "System");
    if (!bConnected) ::usleep(200 * 1000);
  }
  EXPECT_TRUE(bConnected) << "the silent connections kept the service closed to others";

  // Every silent socket was closed by the service.
  std::vector<pollfd> arrOpen;
  // Watches each silent socket for the service's close.
  for (int nFd : arrSilent) arrOpen.push_back(pollfd{nFd, POLLIN, 0});
  while (!arrOpen.empty() && std::chrono::steady_clock::now() < tGiveUp) {
    // On a poll time-out or error, the loop only checks the deadline again.
    if (::poll(arrOpen.data(), arrOpen.size(), 200) <= 0) continue;
    // A socket leaves the list once recv reports end of stream. MSG_DONTWAIT keeps a flagged
    // socket with nothing to read from blocking the loop.
    std::erase_if(arrOpen, [](const pollfd& watch) {
      char c = 0;
      return watch.revents != 0 && ::recv(watch.fd, &c, 1, MSG_DONTWAIT) == 0;
    });
  }
  // Anything still in the list had not been closed by the service when the deadline passed.
  EXPECT_EQ(arrOpen.size(), 0u) << "silent connections still open";
  // Closes this side of all 300 sockets, including those the service already closed.
  for (int nFd : arrSilent) ::close(nFd);
}

// ---- another user -----------------------------------------------------------------------------

struct CUserCase {
  const char* pszName;
  bool bAsNobody;
  const char* pszOutcome;
};

class OtherUserTest : public CDdeProcessTest, public ::testing::WithParamInterface<CUserCase> {};

TEST_P(OtherUserTest, OnlyTheSameUserIsServed) {
  // Only the client that switches user needs root; the same user's client runs as anyone.
  if (GetParam().bAsNobody && ::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as user nobody";
  // The child below switches to this account's group and user.
  passwd* pNobody = ::getpwnam("nobody");
  ASSERT_NE(pNobody, nullptr);
  StartPeer(kPeer);
  std::string strSocket = CDdeSocketDir::Open().Value().SocketPath(kPeer).Value();
  // Open the way for the other user, so that only the service's own check can stop it.
  ASSERT_EQ(::chmod(m_tempDir.Path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(m_strDdeDir.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(strSocket.c_str(), 0666), 0);

  const std::string strFrame = EncodedFrame(EDdeFrameKind::Connect, "System");
  // The client runs in a forked child so that only the child changes its user. This test process
  // keeps its own user.
  pid_t nPid = ::fork();
  ASSERT_GE(nPid, 0);
  if (nPid == 0) {
    // Groups and gid are set before uid, because once the process runs as nobody it may no longer
    // change them. Exit code 10 means the switch failed.
    if (GetParam().bAsNobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(pNobody->pw_gid) != 0 || ::setuid(pNobody->pw_uid) != 0)) {
      ::_exit(10);
    }
    // Maps the outcome to exit codes 0 to 3, in the same order as arrOutcomes below. _exit leaves
    // without running the test framework's exit handlers in the forked copy.
    std::string strOutcome = SendRaw(strSocket, strFrame);
    ::_exit(strOutcome == "closed" ? 0 : strOutcome == "answered" ? 1 : strOutcome == "no connection" ? 2 : 3);
  }
  int nStatus = 0;
  ::waitpid(nPid, &nStatus, 0);
  // The child must have exited normally, not been killed by a signal.
  ASSERT_TRUE(WIFEXITED(nStatus));
  const char* arrOutcomes[] = {"closed", "answered", "no connection", "no reaction"};
  // Exit code 10 from the failed user switch, or any other code outside 0 to 3, stops the test
  // here.
  ASSERT_LT(WEXITSTATUS(nStatus), 4) << "the child could not become user nobody";
  EXPECT_STREQ(arrOutcomes[WEXITSTATUS(nStatus)], GetParam().pszOutcome);
}

// Another user's client must be cut off without a reply, while a client of the same user is
// answered.
INSTANTIATE_TEST_SUITE_P(Peer, OtherUserTest,
                         ::testing::Values(CUserCase{"Nobody", true, "closed"}, CUserCase{"SameUser", false, "answered"}),
                         CCaseName());

// ---- the socket folder ------------------------------------------------------------------------

TEST_F(CDdeProcessTest, FolderOpenToOtherUsersIsRefused) {
  // mkdir's mode is reduced by the umask, so chmod is what sets the exact 0777 mode.
  ASSERT_EQ(::mkdir(m_strDdeDir.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(m_strDdeDir.c_str(), 0777), 0);
  CResult<CDdeSocketDir> dir = CDdeSocketDir::Open();
  ASSERT_FALSE(dir.IsOk());
  // The failure text must name the reason for the refusal.
  EXPECT_NE(dir.Status().Message().find("writable by other users"), std::string::npos);
  CRecordingServer server;
  // Initialize fails as well while the folder is open to other users.
  EXPECT_FALSE(server.Initialize("TESTER"));
}

// Sets an environment variable (nullptr: removes it) for the life of the object.
class CScopedEnv {
 public:
  // Saves the variable's current value before changing it, so that the destructor can restore it.
  CScopedEnv(const char* pszName, const char* pszValue) : m_strName(pszName) {
    // The old value is copied into a string before setenv runs, because setenv may invalidate the
    // pointer getenv returned.
    if (const char* pszOld = std::getenv(pszName)) m_strOld = pszOld, m_bHadOld = true;
    if (pszValue != nullptr) ::setenv(pszName, pszValue, 1); else ::unsetenv(pszName);
  }
  ~CScopedEnv() {
    // Restores the saved value, or removes the variable if it was not set before.
    if (m_bHadOld) ::setenv(m_strName.c_str(), m_strOld.c_str(), 1); else ::unsetenv(m_strName.c_str());
  }

 private:
  // Name of the variable to restore.
  std::string m_strName;
  // Saved value; only meaningful when m_bHadOld is true.
  std::string m_strOld;
  // Tells a variable that was unset apart from one set to an empty value.
  bool m_bHadOld = false;
};

struct CFolderCase {
  const char* pszName;
  bool bRuntimeDir;            // XDG_RUNTIME_DIR set (to <temp>/run)
  std::string strHome;         // HOME below the temp folder
  const char* pszFolder;       // expected folder below the temp folder; nullptr: Open fails
  const char* pszReason;       // part of the failure text
};

// Without QUORVEL_DDE_DIR: the runtime folder, else a folder in the user's own home, never a
// fixed name in /tmp that another user could have made first.
TEST_F(CDdeProcessTest, FolderWithoutOwnSettingIsTheRuntimeOrTheHomeFolder) {
  // A home name of kMaxPathBytes characters makes the folder path longer than a socket path may
  // be. Open must then fail with a message that points to QUORVEL_DDE_DIR.
  const std::string strLongHome(CDdeSocketDir::kMaxPathBytes, 'h');
  const CFolderCase arrCases[] = {
      {"RuntimeFolder", true, "home", "run/quorvel-dde", nullptr},
      {"HomeFolderWithoutRuntimeFolder", false, "home", "home/.quorvel-dde", nullptr},
      {"HomeTooLongForSocketNames", false, strLongHome, nullptr, "QUORVEL_DDE_DIR"},
  };
  // Stays in effect for all three cases and for the service check at the end.
  CScopedEnv noOwnDir("QUORVEL_DDE_DIR", nullptr);
  for (const CFolderCase& c : arrCases) {
    std::string strRun = m_tempDir.File("run");
    // Each case uses its own home name. The mkdir results are ignored, because "run" already
    // exists after the first case.
    std::string strHome = m_tempDir.File(c.strHome);
    ::mkdir(strRun.c_str(), 0700);
    ::mkdir(strHome.c_str(), 0700);
    // Both variables are restored at the end of each loop pass, so no case affects the next one.
    CScopedEnv runtime("XDG_RUNTIME_DIR", c.bRuntimeDir ? strRun.c_str() : nullptr);
    CScopedEnv home("HOME", strHome.c_str());
    CResult<CDdeSocketDir> dir = CDdeSocketDir::Open();
    if (c.pszFolder == nullptr) {
      // On failure, the message also prints the path that was unexpectedly accepted.
      ASSERT_FALSE(dir.IsOk()) << c.pszName << ": " << dir.Value().Path();
      EXPECT_NE(dir.Status().Message().find(c.pszReason), std::string::npos) << c.pszName << ": " << dir.Status().ToString();
      continue;
    }
    ASSERT_TRUE(dir.IsOk()) << c.pszName << ": " << dir.Status().ToString();
    // Compares the folder Open chose with the expected folder, resolved below the temp folder.
    EXPECT_EQ(dir.Value().Path(), m_tempDir.File(c.pszFolder)) << c.pszName;
    struct stat st {};
    ASSERT_EQ(::stat(dir.Value().Path().c_str(), &st), 0) << c.pszName;
    // Whichever way the folder was found, it must have mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.pszName;
  }
  // The service works there between two processes.
  CScopedEnv home("HOME", m_tempDir.File("home").c_str());
  // Sets up the home-folder case before the peer starts and before Initialize runs, so both
  // processes use the same folder.
  CScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  EXPECT_TRUE(conv->Connect(kPeer, "System"));
}

TEST_F(CDdeProcessTest, FolderIsCreatedPrivate) {
  // Open creates the socket folder; the checks below read that folder's mode.
  ASSERT_TRUE(CDdeSocketDir::Open().IsOk());
  struct stat st {};
  ASSERT_EQ(::stat(m_strDdeDir.c_str(), &st), 0);
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CDdeSocketDirTest, NamesMapToOneFileWithoutCaseAndBack) {
  // Upper and lower case map to the same file name.
  EXPECT_EQ(CDdeSocketDir::EncodeName("TARMISK"), CDdeSocketDir::EncodeName("tarmisk"));
  // The leading dot and every slash are percent-encoded and the Y becomes lower case. A service
  // name therefore stays a single file name inside the folder.
  EXPECT_EQ(CDdeSocketDir::EncodeName("../x/Y"), "%2E.%2Fx%2Fy");
  // The round trip is exact here only because "a b|c" is already lower case; an upper-case name
  // would come back lowered.
  EXPECT_EQ(CDdeSocketDir::DecodeName(CDdeSocketDir::EncodeName("a b|c")), "a b|c");
}

// ---- frames -----------------------------------------------------------------------------------

TEST(CDdeFrameTest, EveryFieldSurvivesTheWire) {
  CDdeFrame frame;
  frame.eKind = EDdeFrameKind::AdviseData;
  frame.nId = 7;
  frame.nType = XTYP_POKE;
  frame.nFormat = 0xC001;
  frame.nResult = 0x8000;
  frame.nToken = 0x1122334455667788ull;
  frame.strService = "S";
  // 255 characters is the longest topic that is accepted; 256 is refused below.
  frame.strTopic = std::string(255, 't');
  frame.strItem = "";
  // Data may contain zero bytes: here three bytes with a zero in the middle.
  frame.strData = std::string("a\0b", 3);
  std::string strWire = frame.Encode().Value();
  // The prefix counts the payload only, not its own 4 bytes.
  ASSERT_EQ(CDdeFrame::ReadLength(strWire.data()), strWire.size() - 4);
  // Decode takes the payload without the length prefix.
  CResult<CDdeFrame> decoded = CDdeFrame::Decode(std::string_view(strWire).substr(4));
  ASSERT_TRUE(decoded.IsOk()) << decoded.Status().ToString();
  const CDdeFrame& back = decoded.Value();
  EXPECT_EQ(back.eKind, frame.eKind);
  EXPECT_EQ(back.nId, 7u);
  EXPECT_EQ(back.nType, XTYP_POKE);
  EXPECT_EQ(back.nFormat, 0xC001u);
  EXPECT_EQ(back.nResult, 0x8000u);
  EXPECT_EQ(back.nToken, frame.nToken);
  EXPECT_EQ(back.strTopic, frame.strTopic);
  EXPECT_EQ(back.strData, frame.strData);
}

TEST(CDdeFrameTest, OverLimitFieldsAreNotSent) {
  CDdeFrame frame;
  // One character over the 255 limit.
  frame.strItem = std::string(256, 'i');
  EXPECT_FALSE(frame.Encode().IsOk());
  frame.strItem.clear();
  // One byte over the data limit.
  frame.strData.assign(CDdeFrame::kMaxDataBytes + 1, 'd');
  EXPECT_FALSE(frame.Encode().IsOk());
}

// ---- time-outs --------------------------------------------------------------------------------

TEST_F(CDdeProcessTest, StoppedServiceMakesConnectFailAfterItsTimeOut) {
  CChildProcess& peer = StartPeer(kPeer);
  // The stopped peer keeps its socket file but never answers.
  peer.Signal(SIGSTOP);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  // Waits 300 ms for the Connect answer instead of the default wait.
  server.Instance()->SetConnectTimeout(300);
  CConvRef<> conv(&server);
  EXPECT_FALSE(conv->Connect(kPeer, "System"));
  EXPECT_NE(server.Instance()->LastErrorText().find("did not answer"), std::string::npos)
      << server.Instance()->LastErrorText();
  // A stopped process does not act on a later SIGTERM until it is continued.
  peer.Signal(SIGCONT);
}

TEST_F(CDdeProcessTest, StoppedServiceMakesRequestTimeOutAndLateAnswerIsDropped) {
  CChildProcess& peer = StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  ASSERT_TRUE(conv->Connect(kPeer, "System"));
  peer.Signal(SIGSTOP);
  CDdeInstance* pInstance = server.Instance();
  CHSZ hszItem(pInstance, "Topics");
  // Sends a request with a 300 ms time-out, which the stopped peer cannot answer in time.
  EXPECT_EQ(pInstance->ClientTransaction(nullptr, 0, conv->Handle(), hszItem, CF_TEXT, XTYP_REQUEST, 300, nullptr), 0u);
  EXPECT_EQ(pInstance->LastError(), DMLERR_DATAACKTIMEOUT);
  peer.Signal(SIGCONT);
  // The late answer to the first request must not be taken for the answer to the second.
  CHSZ hszOther(pInstance, "SysItems");
  // By now the late "Topics" answer may be queued on the connection.
  HDDEDATA hData = pInstance->ClientTransaction(nullptr, 0, conv->Handle(), hszOther, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
  ASSERT_NE(hData, 0u);
  uint32_t nSize = 0;
  pInstance->AccessData(hData, &nSize);
  // 38 is the SysItems list (37 characters plus a zero). The late "Topics" answer would be 7 bytes
  // ("System" plus a zero), so the size shows which answer was taken.
  EXPECT_EQ(nSize, 38u);
  pInstance->FreeDataHandle(hData);
}

}  // namespace
