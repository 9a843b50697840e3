// The followed well's engine against the real ETP test peer (its SOAP side serves and grows the
// same demo logs) and both test databases: one store well has one follower; while the stream is
// live the passes leave the log out and the trajectories still come; once the stream ends (stopped,
// refused, or stopped during a pass) the passes poll the log from exactly where the stream got,
// and the well ends holding what one SOAP pass of the whole log writes, byte for byte; a log that
// cannot stream is said once, with why, and polled.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "importtestrig.h"
#include "common/profile.h"
#include "common/textutil.h"
#include "db/dynadatabase.h"
#include "transfer/logimporter.h"
#include "transfer/selectionrules.h"
#include "transfer/wellfollower.h"
#include "witsml/datatreelister.h"
#include "witsml/wellobj.h"

namespace {

using namespace std::chrono_literals;

constexpr char kGrow[] = R"({"growByTime": {"well": "W-12", "rowSeconds": 0.1}})";

std::string Joined(const std::vector<std::string>& arrLines) {
  std::string str;
  for (const std::string& strLine : arrLines) str += "\n  " + strLine;
  return str;
}

class WellFollowerTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void Start(const std::vector<std::string>& arrPeerArgs = {}) {
    m_pRig = std::make_unique<CImportTestRig>(GetParam(), arrPeerArgs);
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    ASSERT_EQ(m_pRig->Session().Connect().eResult, EConnectResult::WellsListed);
    for (const CWellObj& well : m_pRig->Session().Wells())
      if (EqualsNoCase(well.uid, "W-12")) m_pWell = &well;
    ASSERT_NE(m_pWell, nullptr);
    m_strUWI = m_pRig->NewWell("FOLLOW");
    m_soapProfile.SetPath(m_dir.File("SOAP.INI"));
  }
  // The well's first wellbore with its trajectory, its depth log and that log's curves ticked,
  // frozen as Start freezes them.
  CUpdateObject Frozen() {
    CDataTreeLister lister(m_pRig->Session());
    CDataTreeNode tree = lister.ListWellData(*m_pWell);
    CDataTreeNode& wellbore = tree.arrChildren.at(0);
    wellbore.bTicked = true;
    for (CDataTreeNode& item : wellbore.arrChildren) {
      if (item.eKind == EDataKind::Log && item.strUid != "f34a") continue;
      if (item.eKind == EDataKind::Rig) continue;
      item.bTicked = true;
      for (CDataTreeNode& curve : item.arrChildren) curve.bTicked = true;
    }
    CUpdateObject update;
    CSelectionCheck check = CSelectionRules::CheckSelection(&tree, m_pWell, -1, -1, update);
    EXPECT_TRUE(check.bUsable) << Joined(check.arrMessages);
    EXPECT_EQ(update.m_strLogUid, "f34a");
    return update;
  }
  CLogStreamPlan Plan(const std::string& strPassword = "demo") {
    CLogStreamPlan plan;
    plan.socket.strUserID = "demo";
    plan.socket.strPassword = strPassword;
    plan.socket.strCaBundle = m_pRig->Peer().CaFile();
    plan.socket.nConnectTimeoutSeconds = 10;
    plan.settings.strEndpoint = m_pRig->Peer().Url();
    plan.settings.batchTime = 100ms;
    plan.settings.firstReconnectWait = 50ms;
    plan.settings.maxReconnectWait = 400ms;
    return plan;
  }
  // The stream's own connection, opened when the follower asks for it.
  CWellFollower::FOpenDatabase StreamConnection() {
    return [this]() -> CResult<CDynaDatabase*> {
      m_pStreamDatabase = CDbTestEnvironment::Connect(GetParam());
      return m_pStreamDatabase.get();
    };
  }
  CPassReport Pass(CWellFollower& follower, CWellFollower::FRunPass run = {}) {
    return follower.RunPass({m_pRig->Query(), m_pRig->Database(), [](const std::string&) { return true; }, {}, {},
                             std::move(run)});
  }
  // Takes the stream's news until bDone says so (at most 20 s), keeping its lines.
  void TakeNewsUntil(CWellFollower& follower, const std::function<bool()>& bDone) {
    for (auto tEnd = std::chrono::steady_clock::now() + 20s; !bDone() && std::chrono::steady_clock::now() < tEnd;) {
      Keep(follower.TakeStreamNews(std::chrono::system_clock::now(), std::chrono::steady_clock::now()));
      std::this_thread::sleep_for(50ms);
    }
    Keep(follower.TakeStreamNews(std::chrono::system_clock::now(), std::chrono::steady_clock::now()));
  }
  void Keep(const CLogStreamFeed::CNews& news) {
    for (const CLogStreamFeed::CLine& line : news.arrLines) m_arrLines.push_back(line.strText);
  }
  bool Said(const std::string& strPart) const {
    for (const std::string& strLine : m_arrLines)
      if (strLine.find(strPart) != std::string::npos) return true;
    return false;
  }
  double SavedLogMark() {
    std::string strMark = m_pRig->Setting("W-12", "maxLog");
    return strMark == "<missing>" ? -1.0 : std::stod(strMark);
  }
  // Stops the growth and expects every ticked curve of the followed well to hold what one SOAP
  // pass of the whole log writes into a new well now.
  void ExpectTheStoresLog(const CUpdateObject& update) {
    m_pRig->Peer().SetControl("{}");
    std::this_thread::sleep_for(300ms);  // a row the clock made due lands on both sides
    CImportSelection selection = CUpdatePass::SelectionOf(update);
    std::string strSoap = m_pRig->NewWell("SOAP");
    CLogImporter importer(m_pRig->Query(), m_pRig->Database(), m_soapProfile);
    CFollowProgress progress;
    progress.Reset("W-12", -1.0, -1.0);
    CLogImportReport report = importer.ImportLogCurves(selection, strSoap, progress);
    ASSERT_TRUE(report.AllOk()) << report.status.ToString() << Joined(report.arrLines);
    return ExpectSameCurves(selection, strSoap);
  }
  void ExpectSameCurves(const CImportSelection& selection, const std::string& strSoap) {
    for (const CCurveRef& curve : selection.arrCurves) {
      SCOPED_TRACE(curve.strMnemonic);
      CStoredCurve followed = m_pRig->ReadCurve(m_strUWI, curve.strMnemonic);
      CStoredCurve soap = m_pRig->ReadCurve(strSoap, curve.strMnemonic);
      EXPECT_GT(soap.arrSamples.size(), 11u);  // the file's rows and grown ones
      EXPECT_EQ(followed.arrSamples, soap.arrSamples);
      EXPECT_EQ(followed.arrBytes, soap.arrBytes);
    }
  }

  CTempDir m_dir;
  CProfile m_soapProfile;
  std::unique_ptr<CImportTestRig> m_pRig;
  const CWellObj* m_pWell = nullptr;
  std::string m_strUWI;
  std::unique_ptr<CDynaDatabase> m_pStreamDatabase;
  std::vector<std::string> m_arrLines;
};

// One store well, one follower: a second claim on the same settings file is refused and names the
// database well; once the first has ended, the well can be claimed again.
TEST_P(WellFollowerTest, OneFollowerPerStoreWell) {
  Start();
  if (HasFailure()) return;
  auto pFirst = std::make_unique<CWellFollower>(m_pRig->Profile());
  ASSERT_EQ(pFirst->Claim("W-12", m_strUWI).eClaim, CFollowStart::EClaim::Held);
  (void)pFirst->Begin(Frozen(), 20);
  CWellFollower second(m_pRig->Profile());
  CFollowStart::CClaimOutcome busy = second.Claim("w-12", "OTHER");
  EXPECT_EQ(busy.eClaim, CFollowStart::EClaim::Busy);
  EXPECT_NE(busy.strMessage.find(m_strUWI), std::string::npos) << busy.strMessage;
  pFirst->End();
  EXPECT_EQ(second.Claim("w-12", "OTHER").eClaim, CFollowStart::EClaim::Held);
}

// Live, the stream writes the log and the passes bring the trajectory; after Stop the next pass
// polls the log from the stream's mark, and the well ends as one SOAP pass of the whole log.
// Stopped between two passes or during one (the mark is then taken over after that pass).
TEST_P(WellFollowerTest, StreamThenPollEndsWithTheStoresLog) {
  for (bool bStopDuringPass : {false, true}) {
    SCOPED_TRACE(bStopDuringPass ? "stopped during a pass" : "stopped between passes");
    Start();
    if (HasFailure()) return;
    m_pRig->Peer().SetControl(kGrow);
    CWellFollower follower(m_pRig->Profile());
    ASSERT_EQ(follower.Claim("W-12", m_strUWI).eClaim, CFollowStart::EClaim::Held);
    (void)follower.Begin(Frozen(), 20);
    CWellFollower::CStreamStart started = follower.StartStream(Plan(), m_pRig->Query(), StreamConnection(), false);
    ASSERT_EQ(started.eStart, CWellFollower::EStreamStart::Started) << started.strLine;
    TakeNewsUntil(follower, [&] {
      return follower.Stream()->State() == CLogStreamFeed::EState::Streaming && SavedLogMark() > 0;
    });
    ASSERT_TRUE(follower.IsStreaming()) << Joined(m_arrLines);

    CPassReport live = Pass(follower);
    EXPECT_FALSE(live.HasFailures()) << ::testing::PrintToString(live.FailureMessages());
    EXPECT_EQ(live.strStreamedLog, "f34a");
    EXPECT_TRUE(live.log.arrCurves.empty());
    ASSERT_EQ(live.trajectories.arrTrajectories.size(), 1u);
    EXPECT_GT(live.trajectories.arrTrajectories[0].nStationsAdded, 0);
    // The window shows the stream's mark while the stream writes the log.
    EXPECT_EQ(follower.LogMark(), SavedLogMark());

    CPassReport polled;
    if (bStopDuringPass) {
      // The front end's Stop arrives while the pass runs elsewhere: the pass still leaves the log
      // out, and the stream's mark is taken over once it has ended.
      CPassReport during = Pass(follower, [&](const std::function<void()>& work) {
        Keep(follower.StopStream());
        work();
      });
      EXPECT_EQ(during.strStreamedLog, "f34a");
      EXPECT_EQ(follower.Update().m_progress.LogMark(), SavedLogMark());
      polled = Pass(follower);
    } else {
      Keep(follower.StopStream());
      EXPECT_EQ(follower.Update().m_progress.LogMark(), SavedLogMark());
      polled = Pass(follower);
    }
    EXPECT_TRUE(Said("streaming stopped")) << Joined(m_arrLines);
    EXPECT_FALSE(follower.IsStreaming());
    EXPECT_FALSE(polled.HasFailures()) << ::testing::PrintToString(polled.FailureMessages());
    EXPECT_TRUE(polled.strStreamedLog.empty());
    EXPECT_FALSE(polled.log.arrCurves.empty());
    // The store grew on after that pass: one more once the growth has ended brings the rest.
    m_pRig->Peer().SetControl("{}");
    std::this_thread::sleep_for(300ms);
    CPassReport last = Pass(follower);
    EXPECT_FALSE(last.HasFailures()) << ::testing::PrintToString(last.FailureMessages());
    ExpectTheStoresLog(follower.Update());
    follower.End();
    m_arrLines.clear();
  }
}

// A log that cannot stream is said once, with why, and the passes poll it: a session the store
// refuses after the start, a plan that failed (a refused token file), a connection that could not
// be opened (which the next round tries again when the front end retries).
TEST_P(WellFollowerTest, ALogThatCannotStreamIsPolled) {
  struct CCase {
    const char* pszName;
    std::vector<std::string> arrPeerArgs;
    std::string strPassword;
    bool bPlanRefused;  // the front end's plan failed (a token file others may read)
    bool bDatabaseOpens;
    CWellFollower::EStreamStart eStart;
    std::string strSaid;
  };
  const CCase arrCases[] = {
      {"refused session", {"--fault", R"({"kind": "refuse", "message": "closed for maintenance"})"}, "demo", false,
       true, CWellFollower::EStreamStart::Started, "not streamed, the update pass polls it: "},
      {"wrong password", {}, "wrong", false, true, CWellFollower::EStreamStart::Started, "HTTP 401"},
      {"plan refused", {}, "demo", true, true, CWellFollower::EStreamStart::Polled,
       "log f34a: not streamed, the update pass polls it: ETP token file: others may read it"},
      {"database not reached", {}, "demo", false, false, CWellFollower::EStreamStart::PolledForNow,
       "not streamed, the update pass polls it: the next round tries again: the stream's database: down"},
  };
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.pszName);
    Start(c.arrPeerArgs);
    if (HasFailure()) return;
    CWellFollower follower(m_pRig->Profile());
    ASSERT_EQ(follower.Claim("W-12", m_strUWI).eClaim, CFollowStart::EClaim::Held);
    (void)follower.Begin(Frozen(), 20);
    CWellFollower::FOpenDatabase open = c.bDatabaseOpens ? StreamConnection() : []() -> CResult<CDynaDatabase*> {
      return CStatus::Error("the stream's database", "down");
    };
    CResult<CLogStreamPlan> plan =
        c.bPlanRefused ? CResult<CLogStreamPlan>(CStatus::Error("ETP token file", "others may read it"))
                       : CResult<CLogStreamPlan>(Plan(c.strPassword));
    CWellFollower::CStreamStart started = follower.StartStream(plan, m_pRig->Query(), open, true);
    EXPECT_EQ(started.eStart, c.eStart);
    if (!started.strLine.empty()) m_arrLines.push_back(started.strLine);
    TakeNewsUntil(follower, [&] { return !follower.IsStreaming(); });
    EXPECT_FALSE(follower.IsStreaming());
    EXPECT_TRUE(Said(c.strSaid)) << Joined(m_arrLines);
    CPassReport polled = Pass(follower);
    EXPECT_FALSE(polled.HasFailures()) << ::testing::PrintToString(polled.FailureMessages());
    EXPECT_TRUE(polled.strStreamedLog.empty());
    EXPECT_FALSE(polled.log.arrCurves.empty());
    EXPECT_GT(m_pRig->ReadCurve(m_strUWI, "ROP").arrSamples.size(), 0u);
    EXPECT_EQ(follower.Update().m_progress.LogMark(), SavedLogMark());
    follower.End();
    m_arrLines.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, WellFollowerTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL));

}  // namespace
