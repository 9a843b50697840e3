// One update pass end to end against the real test store and both test databases: the well's data
// listed and ticked as the window does it, then the pass core and quorvel-cli pass: the database
// receives the store's stations and samples once, the companion is told after every pass, a
// second pass finds nothing new, and a missing database well stops the pass before any import.
#include <algorithm>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "childprocess.h"
#include "common/numberrules.h"
#include "importtestrig.h"
#include "db/wellset.h"
#include "transfer/selectionfile.h"
#include "transfer/selectionrules.h"
#include "transfer/updateobject.h"
#include "transfer/passprogress.h"
#include "transfer/updatepass.h"
#include "witsml/datatreelister.h"
#include "witsml/wellobj.h"

namespace {

constexpr char kWell[] = "w-12";
constexpr char kWellbore[] = "B-01";
constexpr char kTrajectory[] = "pe84e";
constexpr char kLog[] = "f34a";

class UpdatePassTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    m_pRig = std::make_unique<CImportTestRig>(EStoreData::Demo, GetParam());
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    ASSERT_EQ(m_pRig->Session().Connect().eResult, EConnectResult::WellsListed);
    for (const CWellObj& well : m_pRig->Session().Wells())
      if (well.uid == kWell) m_pWell = &well;
    ASSERT_NE(m_pWell, nullptr);
  }
  // The well's data tree with the wellbore, the trajectory, the log and every curve ticked, and
  // the rig too when bRig.
  CDataTreeNode TickedTree(bool bRig) {
    CDataTreeLister lister(m_pRig->Session());
    CDataTreeNode tree = lister.ListWellData(*m_pWell);
    EXPECT_TRUE(lister.Problems().empty());
    CDataTreeNode& wellbore = tree.arrChildren.at(0);
    EXPECT_EQ(wellbore.strUid, kWellbore);
    wellbore.bTicked = true;
    for (CDataTreeNode& item : wellbore.arrChildren) {
      item.bTicked = item.eKind != EDataKind::Rig || bRig;
      for (CDataTreeNode& curve : item.arrChildren) curve.bTicked = true;
    }
    return tree;
  }
  CUpdateObject Freeze(const CDataTreeNode& tree) {
    CUpdateObject update;
    CSelectionCheck check = CSelectionRules::CheckSelection(&tree, m_pWell, -1, -1, update);
    EXPECT_TRUE(check.bUsable);
    return update;
  }
  CPassReport Pass(CUpdateObject& update, const std::string& strUWI) {
    CUpdatePass pass(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile(), [this](const std::string& strTold) {
      m_arrNotices.push_back(strTold);
      return true;
    });
    pass.SetLogStreamed(m_bLogStreamed);
    return pass.Run(update, strUWI);
  }
  int SamplesOf(const std::string& strUWI, const std::string& strMnemonic) {
    return static_cast<int>(m_pRig->ReadCurve(strUWI, strMnemonic).arrSamples.size());
  }

  std::unique_ptr<CImportTestRig> m_pRig;
  const CWellObj* m_pWell = nullptr;
  std::vector<std::string> m_arrNotices;
  bool m_bLogStreamed = false;
};

TEST_P(UpdatePassTest, FirstPassFillsTheDatabaseAndTheSecondFindsNothingNew) {
  std::string strUWI = m_pRig->NewWell("PASS");
  CUpdateObject update = Freeze(TickedTree(false));
  ASSERT_EQ(update.m_arrTrajectoryUids, std::vector<std::string>{kTrajectory});
  ASSERT_EQ(update.m_strLogUid, kLog);
  ASSERT_FALSE(update.m_arrCurves.empty());

  CPassReport first = Pass(update, strUWI);
  EXPECT_FALSE(first.HasFailures()) << ::testing::PrintToString(first.FailureMessages());
  ASSERT_EQ(first.trajectories.arrTrajectories.size(), 1u);
  int nStations = first.trajectories.arrTrajectories[0].nStationsAdded;
  EXPECT_GT(nStations, 0);
  EXPECT_EQ(static_cast<int>(m_pRig->ReadStations(strUWI, kTrajectory).size()), nStations);
  int nSamples = 0;
  std::map<std::string, int> mapByMnemonic;  // curves that share a mnemonic share one row
  for (const CCurveImportResult& curve : first.log.arrCurves) ++mapByMnemonic[curve.strMnemonic];
  for (const CCurveImportResult& curve : first.log.arrCurves) {
    if (mapByMnemonic[curve.strMnemonic] == 1) {
      EXPECT_EQ(SamplesOf(strUWI, curve.strMnemonic), curve.nSamplesWritten) << curve.strMnemonic;
    }
    nSamples += curve.nSamplesWritten;
  }
  EXPECT_GT(nSamples, 0);
  EXPECT_GT(update.m_progress.LogMark(), 0);
  EXPECT_EQ(m_arrNotices, std::vector<std::string>{strUWI});
  EXPECT_GT(first.nRequests, 0);
  EXPECT_FALSE(first.Lines().empty());
  EXPECT_EQ(first.SummaryLine().rfind(strUWI + ": " + std::to_string(nStations) + " stations added, " +
                                          std::to_string(nSamples) + " samples written, 0 rows skipped, 0 failures, ",
                                      0),
            0u)
      << first.SummaryLine();

  CPassReport second = Pass(update, strUWI);
  EXPECT_FALSE(second.HasFailures());
  // The log's mark stands at its last row, so no sample is fetched again; the trajectory's only
  // station lies at md 0, where no mark can stand, so it is replaced (never duplicated).
  for (const CCurveImportResult& curve : second.log.arrCurves) EXPECT_EQ(curve.nSamplesWritten, 0) << curve.strMnemonic;
  EXPECT_EQ(static_cast<int>(m_pRig->ReadStations(strUWI, kTrajectory).size()), nStations);
  EXPECT_EQ(m_arrNotices.size(), 2u) << "the companion is told after every pass";
}

// While the log is streamed the pass leaves it out (no curve row, no sample, the mark untouched,
// a line says why) and still brings the trajectories; streamed no more, the next pass takes the log.
TEST_P(UpdatePassTest, StreamedLogIsLeftOutWhileTheTrajectoriesStillCome) {
  std::string strUWI = m_pRig->NewWell("STREAMED");
  CUpdateObject update = Freeze(TickedTree(false));
  ASSERT_FALSE(update.m_arrCurves.empty());
  const std::string strMnemonic = update.m_arrCurves[0].strMnemonic;
  m_bLogStreamed = true;
  CPassReport streamed = Pass(update, strUWI);
  EXPECT_FALSE(streamed.HasFailures()) << ::testing::PrintToString(streamed.FailureMessages());
  ASSERT_EQ(streamed.trajectories.arrTrajectories.size(), 1u);
  EXPECT_GT(streamed.trajectories.arrTrajectories[0].nStationsAdded, 0);
  EXPECT_TRUE(streamed.log.arrCurves.empty());
  EXPECT_FALSE(m_pRig->ReadCurve(strUWI, strMnemonic).bFound);
  EXPECT_EQ(CFollowProgress::Text(update.m_progress.LogMark()), "-1.00");
  EXPECT_EQ(m_pRig->Setting(kWell, "maxLog"), "<missing>");
  // Said as a detail: a stream doing its work is no warning.
  EXPECT_TRUE(streamed.log.arrLines.empty());
  const std::vector<CPassReportLine> arrEntries = streamed.Entries();
  auto said = std::find_if(arrEntries.begin(), arrEntries.end(), [](const CPassReportLine& line) {
    return line.strText == std::string("log ") + kLog + " is streamed live: the pass leaves it out";
  });
  ASSERT_NE(said, arrEntries.end());
  EXPECT_EQ(said->eKind, CPassReportLine::EKind::Detail);
  EXPECT_EQ(m_arrNotices, std::vector<std::string>{strUWI});

  m_bLogStreamed = false;
  CPassReport polled = Pass(update, strUWI);
  EXPECT_FALSE(polled.HasFailures());
  EXPECT_GT(SamplesOf(strUWI, strMnemonic), 0);
  EXPECT_GT(update.m_progress.LogMark(), 0);
}

TEST_P(UpdatePassTest, MissingDatabaseWellStopsThePassBeforeAnyImportAndTellsNobody) {
  std::string strUWI = CImportTestRig::NewUWI("NOWELL");
  CUpdateObject update = Freeze(TickedTree(true));
  ASSERT_FALSE(update.m_strRigUid.empty());
  CPassReport report = Pass(update, strUWI);
  EXPECT_TRUE(report.bStoppedAtLookUp);
  EXPECT_EQ(report.FailureMessages(), std::vector<std::string>{"Well " + strUWI + " not found"});
  EXPECT_TRUE(report.trajectories.arrTrajectories.empty());
  EXPECT_TRUE(m_pRig->ReadStations(strUWI, kTrajectory).empty());
  EXPECT_TRUE(m_arrNotices.empty());
  EXPECT_EQ(CFollowProgress::Text(update.m_progress.TrajectoryMark()), "-1.00");
  EXPECT_EQ(report.SummaryLine().rfind(strUWI + ": stopped, the database well is missing; 1 failures, ", 0), 0u)
      << report.SummaryLine();
}

TEST_P(UpdatePassTest, QuorvelCliPassRunsOnePassByOptionsOrSelectionFile) {
  CTempDir dir;
  std::string strUWI = m_pRig->NewWell("CLI");
  std::string strPassword = GetParam() == EDriver::SQLite ? "unused" : CDbTestEnvironment::PgPassword();
  std::string strUser = GetParam() == EDriver::SQLite ? "lithovar" : CDbTestEnvironment::PgUser();
  CChildOptions options;
  options.arrEnv = {"QUORVEL_STORE_PASSWORD=demo", "QUORVEL_DB_USER=" + strUser, "QUORVEL_DB_PASSWORD=" + strPassword,
                    "QUORVEL_DDE_DIR=" + dir.File("dde")};
  options.strWorkDir = dir.Path().string();
  std::vector<std::string> arrBase = {BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI"), "--server",
                                      m_pRig->Store().Server(), "--ca-bundle", m_pRig->Store().CaFile(), "--user",
                                      "demo", "pass", "--well", kWell, "--uwi", strUWI, "--dsn",
                                      CDbTestEnvironment::DSN(GetParam())};
  std::vector<std::string> arrByOptions = arrBase;
  arrByOptions.insert(arrByOptions.end(), {"--wellbore", kWellbore, "--trajectory", kTrajectory, "--log", kLog,
                                           "--curve", "Vdepth"});
  CProgramRun run = RunProgram(arrByOptions, options);
  ASSERT_EQ(run.nExitCode, 0) << run.strOut << run.strErr;
  EXPECT_NE(run.strOut.find("Trajectory pe84e: 1 stations added"), std::string::npos) << run.strOut;
  EXPECT_EQ(m_pRig->ReadStations(strUWI, kTrajectory).size(), 1u);
  EXPECT_GT(SamplesOf(strUWI, "Vdepth"), 0);
  // The marks went to the settings file the command was given.
  EXPECT_NE(ReadWholeFile(dir.File("LITHOVAR32.INI")).find("maxLog="), std::string::npos);

  // The same selection from a selection file: nothing new, the marks continue.
  CSelectionFile file;
  file.m_strWellbore = kWellbore;
  file.m_strTrajectory = kTrajectory;
  file.m_strLog = kLog;
  file.m_arrCurves = {"Vdepth--"};
  ASSERT_TRUE(file.Save(dir.File("follow.wst")).IsOk());
  std::vector<std::string> arrByFile = arrBase;
  arrByFile.insert(arrByFile.end(), {"--selection", dir.File("follow.wst")});
  run = RunProgram(arrByFile, options);
  ASSERT_EQ(run.nExitCode, 0) << run.strOut << run.strErr;
  // Its one station (at md 0) is held already: an idle pass adds and replaces nothing.
  EXPECT_NE(run.strOut.find("Trajectory pe84e: 0 stations added, 0 replaced"), std::string::npos) << run.strOut;
  EXPECT_EQ(m_pRig->ReadStations(strUWI, kTrajectory).size(), 1u);

  // What the store does not list is refused before anything is sent to the database.
  std::vector<std::string> arrUnknown = arrBase;
  arrUnknown.insert(arrUnknown.end(), {"--wellbore", kWellbore, "--trajectory", "nope"});
  run = RunProgram(arrUnknown, options);
  EXPECT_EQ(run.nExitCode, 2);
  EXPECT_NE(run.strErr.find("no trajectory nope"), std::string::npos) << run.strErr;
}

// The stop check is asked before each step and never inside one: stopped before the lookup the
// pass does nothing; stopped later it keeps what the steps before did, tells the companion when an
// import ran, and its report says it was stopped.
TEST_P(UpdatePassTest, StopCheckEndsThePassBetweenSteps) {
  struct CStopCase {
    int nChecksAllowed;  // checks answered "go on" before the first "stop"
    bool bTrajectories, bLog, bNotice, bStopped;
  };
  const CStopCase arrCases[] = {
      {0, false, false, false, true},  // before the lookup
      {1, false, false, false, true},  // after the lookup, before the wellbore
      {2, false, false, true, true},   // after the wellbore
      {4, true, false, true, true},    // after the trajectories, before the log
      {5, true, true, true, false},    // never: the whole pass
  };
  CUpdateObject update = Freeze(TickedTree(false));
  for (const CStopCase& c : arrCases) {
    SCOPED_TRACE("checks allowed: " + std::to_string(c.nChecksAllowed));
    std::string strUWI = m_pRig->NewWell("STOP");
    m_arrNotices.clear();
    CUpdateObject frozen = update;
    int nChecks = 0;
    CUpdatePass pass(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile(), [this](const std::string& strTold) {
      m_arrNotices.push_back(strTold);
      return true;
    });
    pass.SetStopCheck([&] { return nChecks++ >= c.nChecksAllowed; });
    CPassReport report = pass.Run(frozen, strUWI);
    EXPECT_EQ(report.bStoppedOnRequest, c.bStopped);
    EXPECT_EQ(!report.trajectories.arrTrajectories.empty(), c.bTrajectories);
    EXPECT_EQ(m_pRig->ReadStations(strUWI, kTrajectory).empty(), !c.bTrajectories);
    EXPECT_EQ(!report.log.arrCurves.empty(), c.bLog);
    EXPECT_EQ(!m_arrNotices.empty(), c.bNotice);
    EXPECT_FALSE(report.HasFailures()) << ::testing::PrintToString(report.FailureMessages());
    EXPECT_EQ(report.SummaryLine().find("stopped on request") != std::string::npos, c.bStopped) << report.SummaryLine();
    if (c.nChecksAllowed == 0) {
      EXPECT_EQ(report.nRequests, 0);
    }
  }
}

// Stop between two pages of a capped log answer: the pass ends there with every page written
// before it kept whole (the database holds a prefix of the store's rows ending on a page, the
// mark is its last index), the progress told after each page says where the pass stood and where
// it was heading, and the next pass goes on from the mark with nothing doubled or lost.
TEST_P(UpdatePassTest, StopBetweenLogPagesKeepsWholePagesAndTheNextPassGoesOnFromThem) {
  constexpr int kRowCap = 2, kPagesBeforeStop = 2;
  std::string strUWI = m_pRig->NewWell("PAGES");
  m_pRig->Store().SetControl("{\"rowCap\": 2}");
  CUpdateObject update = Freeze(TickedTree(false));
  std::vector<CPassProgress> arrLogPages;
  CUpdatePass pass(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile(), [](const std::string&) { return true; });
  pass.SetProgress([&](const CPassProgress& progress) {
    if (progress.eObject == CPassProgress::EObject::Log) arrLogPages.push_back(progress);
  });
  pass.SetStopCheck([&] { return arrLogPages.size() >= static_cast<size_t>(kPagesBeforeStop); });
  CPassReport report = pass.Run(update, strUWI);

  EXPECT_TRUE(report.bStoppedOnRequest);
  EXPECT_TRUE(report.log.bStoppedOnRequest);
  EXPECT_FALSE(report.HasFailures()) << ::testing::PrintToString(report.FailureMessages());
  EXPECT_NE(report.SummaryLine().find("stopped on request"), std::string::npos) << report.SummaryLine();
  ASSERT_EQ(arrLogPages.size(), static_cast<size_t>(kPagesBeforeStop));
  // Each answer after the first starts at the last index received, which it brings again.
  EXPECT_EQ(arrLogPages[0].nCount, kRowCap);
  EXPECT_EQ(arrLogPages[1].nCount, 2 * kRowCap - 1);
  for (const CPassProgress& page : arrLogPages) {
    EXPECT_EQ(page.strUid, kLog);
    EXPECT_EQ(page.strEndIndex, "509.01");
    EXPECT_EQ(page.strIndexUnit, "m");
  }
  const std::string strMark = arrLogPages.back().strIndexReached;
  EXPECT_EQ(arrLogPages.back().Text(), "log f34a: 3 rows, index " + strMark + " of 509.01 m");
  const double dMark = *CNumberRules::StoreNumber(strMark);
  EXPECT_DOUBLE_EQ(update.m_progress.LogMark(), dMark);
  EXPECT_NEAR(std::stod(m_pRig->Setting(kWell, "maxLog")), dMark, 0.005) << "the settings file keeps two decimals";

  m_pRig->Store().SetControl("{}");  // the store's whole log, for comparison
  const std::vector<std::string> arrCurves = {"Vdepth", "ROP", "HKLD"};
  for (const std::string& strMnemonic : arrCurves) {
    SCOPED_TRACE(strMnemonic);
    std::vector<std::pair<double, double>> arrStore = m_pRig->StoreSamples(kWell, kWellbore, kLog, strMnemonic, 1.0);
    std::vector<std::pair<double, double>> arrPrefix;
    for (const auto& sample : arrStore)
      if (sample.first <= dMark) arrPrefix.push_back(sample);
    ASSERT_LT(arrPrefix.size(), arrStore.size()) << "the stop left rows for the next pass";
    EXPECT_EQ(m_pRig->ReadCurve(strUWI, strMnemonic).arrSamples, arrPrefix);
  }

  // The next pass, not stopped, brings the rest.
  CPassReport next = Pass(update, strUWI);
  EXPECT_FALSE(next.bStoppedOnRequest);
  EXPECT_FALSE(next.HasFailures()) << ::testing::PrintToString(next.FailureMessages());
  for (const std::string& strMnemonic : arrCurves) {
    SCOPED_TRACE(strMnemonic);
    EXPECT_EQ(m_pRig->ReadCurve(strUWI, strMnemonic).arrSamples,
              m_pRig->StoreSamples(kWell, kWellbore, kLog, strMnemonic, 1.0));
  }
  EXPECT_EQ(m_pRig->Setting(kWell, "maxLog"), "509.01");
}

INSTANTIATE_TEST_SUITE_P(Drivers, UpdatePassTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& row) { return DriverName(row.param); });

}  // namespace
