// The refresh notice to the companion application, against the companion stand-in
// (quorvel-companion) in its own process.
#include <signal.h>

#include <string>
#include <vector>

#include "dde/companionlink.h"
#include "ddetestsupport.h"
#include "recordingmessageservice.h"

namespace {

class CompanionLinkTest : public CDdeProcessTest {
 protected:
  // Starts the stand-in and waits until it has registered "TARMISK".
  CChildProcess& StartCompanion(const std::vector<std::string>& arrOptions = {}) {
    std::vector<std::string> arrArgs = {BinPath("quorvel-companion"), "--log", CompanionLogPath()};
    arrArgs.insert(arrArgs.end(), arrOptions.begin(), arrOptions.end());
    m_arrPeers.push_back(std::make_unique<CChildProcess>());
    CChildProcess& companion = *m_arrPeers.back();
    EXPECT_TRUE(companion.Start(arrArgs));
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
  for (const CLongNameCase& c : arrCases) {
    std::string strUWI(c.nUwiLength, 'U');
    EXPECT_TRUE(link.NotifyCompanion(strUWI)) << c.pszName;
    EXPECT_EQ(link.RequestStatus().IsOk(), c.bRequestSent) << c.pszName;
    if (!c.bRequestSent) {
      EXPECT_NE(link.RequestStatus().Message().find("255 bytes"), std::string::npos) << c.pszName;
    }
    std::vector<std::string> arrEvents = CompanionEvents(++nConversations);
    std::vector<std::string> arrLast;
    for (size_t i = 0; i < arrEvents.size(); ++i) {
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
  EXPECT_FALSE(link.NotifyCompanion("42"));
  EXPECT_TRUE(link.Client().Conversations().IsEmpty());
}

TEST_F(CompanionLinkTest, SilentCompanionReturnsAfterTimeOutAndShowsNothing) {
  CChildProcess& companion = StartCompanion();
  companion.Signal(SIGSTOP);
  CCompanionLink link;
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  EXPECT_FALSE(link.NotifyCompanion("42"));
  companion.Signal(SIGCONT);
  // Once awake again it is reachable as before.
  EXPECT_TRUE(link.NotifyCompanion("43"));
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
  EXPECT_EQ(link.DdeService(), "");
}

INSTANTIATE_TEST_SUITE_P(Companion, InitFailureTest,
                         ::testing::Values(CInitFailureCase{"SecondInstanceInThisProcess", false},
                                           CInitFailureCase{"NameHeldByAnotherProgram", true}),
                         CCaseName());

}  // namespace
