// The refresh notice to the companion application, against the companion stand-in
// (quorvel-companion) in its own process.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <string>
#include <vector>

#include "dde/companionlink.h"
#include "dde/ddesocketdir.h"
#include "ddetestsupport.h"
#include "recordingmessageservice.h"

namespace {

class CompanionLinkTest : public CDdeProcessTest {
 protected:
  // Starts the stand-in and waits until it has registered "TARMISK".
  CChildProcess& StartCompanion(const std::vector<std::string>& arrOptions = {}) {
    std::vector<std::string> arrArgs = {BinPath("quorvel-companion"), "--log", CompanionLogPath()};
    arrArgs.insert(arrArgs.end(), arrOptions.begin(), arrOptions.end());
    // Each peer is owned by a unique_ptr in m_arrPeers, so the returned reference stays valid when
    // the vector grows, and the process is ended when the test fixture is destroyed.
    m_arrPeers.push_back(std::make_unique<CChildProcess>());
    CChildProcess& companion = *m_arrPeers.back();
    EXPECT_TRUE(companion.Start(arrArgs));
    // EXPECT rather than ASSERT, so the function can still return the reference after a failed
    // start.
    EXPECT_TRUE(companion.WaitReady()) << "the companion stand-in did not start";
    return companion;
  }
  std::string CompanionLogPath() const { return m_tempDir.File("companion.log"); }
  // The stand-in's events once it has seen nDisconnects disconnects: the end of a conversation
  // reaches it after NotifyCompanion has returned. The wait is a guard against a hang.
  std::vector<std::string> CompanionEvents(int nDisconnects = 1) {
    std::vector<std::string> arrEvents;
    for (int nTry = 0; nTry < 300; ++nTry) {
      arrEvents.clear();
      std::string strLog = ReadWholeFile(CompanionLogPath());
      int nSeen = 0;
      for (size_t nStart = 0, nEnd; (nEnd = strLog.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1) {
        arrEvents.push_back(strLog.substr(nStart, nEnd - nStart));
        // The bool comparison adds 1 for each disconnect line.
        nSeen += arrEvents.back() == "disconnect";
      }
      if (nSeen >= nDisconnects) break;
      ::usleep(100 * 1000);
    }
    return arrEvents;
  }

};

struct CNoticeCase {
  const char* pszName;
  std::string strUWI;
};

class NoticeTest : public CompanionLinkTest, public ::testing::WithParamInterface<CNoticeCase> {};

TEST_P(NoticeTest, ReachesCompanionAsConnectRequestAdviseDisconnect) {
  const std::string& strUWI = GetParam().strUWI;
  StartCompanion();
  CCompanionLink link;
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  // NotifyCompanion returns true once a conversation is open; the log then shows the request, the
  // answered name, the advise on it and the disconnect.
  EXPECT_TRUE(link.NotifyCompanion(strUWI));
  std::vector<std::string> arrExpected = {"connect REFRESHWITS", "request UWI " + strUWI, "answer Well " + strUWI,
                                          "advise start Well " + strUWI, "disconnect"};
  EXPECT_EQ(CompanionEvents(), arrExpected);
}

INSTANTIATE_TEST_SUITE_P(Companion, NoticeTest,
                         ::testing::Values(CNoticeCase{"PlainUwi", "100/04-12-045-21W4/00"},
                                           CNoticeCase{"EmptyUwiSendsPrefixAlone", ""},
                                           CNoticeCase{"UwiWithBlanksUnchanged", " A 7 "}),
                         CCaseName());

// The request is refused, so nothing is answered or advised, yet the notice still returns true and
// the conversation is closed.
TEST_F(CompanionLinkTest, RefusedRequestIsFollowedByDisconnectWithoutAdvise) {
  StartCompanion({"--refuse-requests"});
  CCompanionLink link;
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  EXPECT_TRUE(link.NotifyCompanion("42"));
  std::vector<std::string> arrExpected = {"connect REFRESHWITS", "request UWI 42", "disconnect"};
  EXPECT_EQ(CompanionEvents(), arrExpected);
}

// Names travel as string handles of at most 255 bytes. One over the limit fails its transaction;
// it never reaches the companion as an empty name.
struct CLongNameCase {
  const char* pszName;
  size_t nUwiLength;
  std::vector<std::string> arrEvents;  // "<uwi>" and "<name>" stand for the long texts
  bool bRequestSent;
};

TEST_F(CompanionLinkTest, NamesOverTheHandleLimitFailInsteadOfGoingOutEmpty) {
  const CLongNameCase arrCases[] = {
      {"LongestItemAndNameFit", 250,
       {"connect REFRESHWITS", "request UWI <uwi>", "answer Well <uwi>", "advise start Well <uwi>", "disconnect"},
       true},
      {"AnsweredNameOneByteOver", 251, {"connect REFRESHWITS", "request UWI <uwi>", "answer Well <uwi>", "disconnect"},
       true},
      {"RequestItemOneByteOver", 252, {"connect REFRESHWITS", "disconnect"}, false},
  };
  StartCompanion();
  CCompanionLink link;
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  int nConversations = 0;
  // All cases run through one link and one companion, so the log grows across conversations;
  // nConversations counts the disconnects to wait for.
  for (const CLongNameCase& c : arrCases) {
    std::string strUWI(c.nUwiLength, 'U');
    EXPECT_TRUE(link.NotifyCompanion(strUWI)) << c.pszName;
    // At 250 both names fit; at 251 only the answered name is over, so the request is sent but no
    // advise follows; at 252 no request goes out, and the status message names the 255-byte limit.
    EXPECT_EQ(link.RequestStatus().IsOk(), c.bRequestSent) << c.pszName;
    if (!c.bRequestSent) {
      EXPECT_NE(link.RequestStatus().Message().find("255 bytes"), std::string::npos) << c.pszName;
    }
    std::vector<std::string> arrEvents = CompanionEvents(++nConversations);
    std::vector<std::string> arrLast;
    for (size_t i = 0; i < arrEvents.size(); ++i) {
      // Each connect starts a new conversation, so only the latest one is kept, with the long UWI
      // replaced by "<uwi>" to keep the expected lines short.
      if (arrEvents[i] == "connect REFRESHWITS") arrLast.clear();
      std::string strEvent = arrEvents[i];
      if (size_t nAt = strEvent.find(strUWI); nAt != std::string::npos) strEvent.replace(nAt, strUWI.size(), "<uwi>");
      arrLast.push_back(strEvent);
    }
    EXPECT_EQ(arrLast, c.arrEvents) << c.pszName;
  }
}

TEST_F(CompanionLinkTest, TwoNoticesOpenTwoConversations) {
  StartCompanion();
  CCompanionLink link;
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  EXPECT_TRUE(link.NotifyCompanion("1"));
  EXPECT_TRUE(link.NotifyCompanion("2"));
  std::vector<std::string> arrEvents = CompanionEvents(2);
  // Five events per conversation, so the second one occupies indices 5 to 9.
  ASSERT_EQ(arrEvents.size(), 10u);
  EXPECT_EQ(arrEvents[0], "connect REFRESHWITS");
  EXPECT_EQ(arrEvents[4], "disconnect");
  EXPECT_EQ(arrEvents[5], "connect REFRESHWITS");
  EXPECT_EQ(arrEvents[6], "request UWI 2");
  EXPECT_EQ(arrEvents[9], "disconnect");
  // Nothing of either conversation is left behind.
  EXPECT_TRUE(link.Client().Conversations().IsEmpty());
}

TEST_F(CompanionLinkTest, AbsentCompanionReturnsFalseAndShowsNothing) {
  CCompanionLink link;
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  // With no companion running, no conversation opens and none is left in the client.
  EXPECT_FALSE(link.NotifyCompanion("42"));
  EXPECT_TRUE(link.Client().Conversations().IsEmpty());
}

TEST_F(CompanionLinkTest, SilentCompanionReturnsAfterTimeOutAndShowsNothing) {
  CChildProcess& companion = StartCompanion();
  // The companion is halted, so it cannot answer, and the notice has to return on its own
  // time-out.
  companion.Signal(SIGSTOP);
  CCompanionLink link;
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  EXPECT_FALSE(link.NotifyCompanion("42"));
  // After SIGCONT the same link reaches it again.
  companion.Signal(SIGCONT);
  // Once awake again it is reachable as before.
  EXPECT_TRUE(link.NotifyCompanion("43"));
}

// A stand-in for a broken companion: a socket under the companion's name whose peer accepts and
// then stays silent, or answers bytes that are no frame. Serves on its own thread until destroyed.
class CBrokenCompanion {
 public:
  // Listens on the given path; bind fails if the path already exists, so the caller removes it
  // first. A failed socket, bind or listen only clears m_bListening, and the serving thread still
  // runs.
  CBrokenCompanion(const std::string& strSocketPath, std::string strAnswer)
      : m_strAnswer(std::move(strAnswer)) {
    m_nListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, strSocketPath.c_str(), sizeof address.sun_path - 1);
    m_bListening = m_nListen >= 0 && ::bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                   ::listen(m_nListen, 8) == 0;
    m_thread = std::thread([this] { Serve(); });
  }
  ~CBrokenCompanion() {
    m_bStop = true;
    m_thread.join();
    for (int nFd : m_arrAccepted) ::close(nFd);
    if (m_nListen >= 0) ::close(m_nListen);
  }
  bool IsListening() const { return m_bListening; }

 private:
  void Serve() {
    while (!m_bStop) {
      pollfd wait{m_nListen, POLLIN, 0};
      // The 50 ms poll lets the loop see m_bStop at least that often, which bounds how long the
      // destructor's join waits.
      if (::poll(&wait, 1, 50) <= 0) continue;
      int nFd = ::accept(m_nListen, nullptr, nullptr);
      if (nFd < 0) continue;
      // Accepted sockets stay open until destruction, so the peer sees a live connection that
      // never answers rather than end of file.
      m_arrAccepted.push_back(nFd);
      // The answer is written once per connection and the result is ignored.
      if (!m_strAnswer.empty()) (void)!::write(nFd, m_strAnswer.data(), m_strAnswer.size());
    }
  }

  std::string m_strAnswer;
  int m_nListen = -1;
  bool m_bListening = false;
  // Atomic because the test thread sets it while the serving thread reads it; m_arrAccepted is
  // touched only by the serving thread until join.
  std::atomic<bool> m_bStop{false};
  std::vector<int> m_arrAccepted;
  std::thread m_thread;
};

// Whatever the peer under the companion's name does, the notice ends (within the connect
// time-out), reports that no conversation was opened and leaves none behind.
TEST_F(CompanionLinkTest, BrokenCompanionCannotHoldTheNotice) {
  struct CBrokenCase {
    const char* szName;
    std::string strAnswer;
  } arrCases[] = {
      {"SilentAfterAccept", ""},
      {"BytesThatAreNoFrame", std::string("\x05\x00\x00\x00hello", 9)},
      {"LengthOverTheLimit", std::string("\xff\xff\xff\x7f", 4) + std::string(64, 'x')},
      {"AnswerOfAnotherKind", std::string("\x01\x00\x00\x00\x07", 5)},
  };
  CCompanionLink link;
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  CResult<CDdeSocketDir> dir = CDdeSocketDir::Open();
  ASSERT_TRUE(dir.IsOk()) << dir.Status().ToString();
  CResult<std::string> socketPath = dir.Value().SocketPath(CCompanionLink::kCompanionService);
  ASSERT_TRUE(socketPath.IsOk());
  for (const CBrokenCase& c : arrCases) {
    ::unlink(socketPath.Value().c_str());
    CBrokenCompanion companion(socketPath.Value(), c.strAnswer);
    ASSERT_TRUE(companion.IsListening()) << c.szName;
    // Each case must end within the connect time-out, return false and leave no conversation in
    // the client.
    EXPECT_FALSE(link.NotifyCompanion("42")) << c.szName;
    EXPECT_TRUE(link.Client().Conversations().IsEmpty()) << c.szName;
  }
}

TEST_F(CompanionLinkTest, InitDdeClientRegistersQuorvelWithSystemTopicAlone) {
  CCompanionLink link;
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  EXPECT_EQ(link.DdeService(), "QUORVEL");
  EXPECT_EQ(link.DdeTopic(), "REFRESHWITS");
  // Another program sees the service and its System topic.
  StartPeer("OBSERVER");
  CDdeInstance* pInstance = link.Client().Instance();
  CHSZ hszService(pInstance, "QUORVEL");
  // A wildcard connect on the service with topic 0 gets exactly one answer, from the link's
  // registration.
  std::vector<CWildAnswer> arrAnswers = pInstance->WildConnect(hszService, 0);
  ASSERT_EQ(arrAnswers.size(), 1u);
  EXPECT_EQ(arrAnswers[0].arrData.size(), 16u);
}

struct CInitFailureCase {
  const char* pszName;
  bool bNameHeldByOtherProgram;
};

class InitFailureTest : public CompanionLinkTest, public ::testing::WithParamInterface<CInitFailureCase> {};

TEST_P(InitFailureTest, FailsAsFailedToInitializeWithTheReason) {
  std::unique_ptr<CCompanionLink> pFirst;
  // The name is taken either by a companion serving QUORVEL in another process or by a first link
  // in this process.
  if (GetParam().bNameHeldByOtherProgram) {
    StartCompanion({"--service", "QUORVEL"});
  } else {
    pFirst = std::make_unique<CCompanionLink>();
    ASSERT_TRUE(pFirst->InitDdeClient().IsOk());
  }
  CCompanionLink link;
  CStatus status = link.InitDdeClient();
  EXPECT_FALSE(status.IsOk());
  EXPECT_EQ(status.Context(), "Failed to initialize DDE client");
  EXPECT_FALSE(status.Message().empty());
  // After a failed initialization the link reports an empty service name.
  EXPECT_EQ(link.DdeService(), "");
}

INSTANTIATE_TEST_SUITE_P(Companion, InitFailureTest,
                         ::testing::Values(CInitFailureCase{"SecondInstanceInThisProcess", false},
                                           CInitFailureCase{"NameHeldByAnotherProgram", true}),
                         CCaseName());

}  // namespace
