// quorvel-cli sync as a real process against the HTTPS test store (fixture data) and the test
// databases: the well ticked by a selection file the window's code wrote, several passes on a
// store that grows, TERM between passes and in the middle of a pass, a store outage, a PostgreSQL
// server stopped and started again between passes, and a second process refused a well the first
// follows. After each run the database holds exactly the store's stations and samples, each once,
// and the marks in the settings file stand where the stored data ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "childprocess.h"
#include "common/numberrules.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "db/dynadatabase.h"
#include "db/numbertext.h"
#include "importtestrig.h"
#include "transfer/selectionfile.h"
#include "witsml/datatreelister.h"
#include "witsml/wellobj.h"

namespace {

constexpr char kWell[] = "W-FIX";
constexpr char kTwin[] = "W-TWIN";
constexpr char kWellbore[] = "WB-FIX";
constexpr char kTrajectory[] = "T-DEEP";
constexpr char kLog[] = "L-FEET";
constexpr double kFeet = 0.3048;
const std::vector<std::string> kCurves = {"GR", "RHOB"};
constexpr int kExitFailed = 1, kExitUsage = 2, kExitWellTaken = 3, kExitStopped = 4;

std::vector<std::string> SplitLines(const std::string& strText) {
  std::vector<std::string> arrLines;
  for (size_t nStart = 0, nEnd; (nEnd = strText.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
    arrLines.push_back(strText.substr(nStart, nEnd - nStart));
  return arrLines;
}

// Runs until the test ends it; its exit code once it has ended (a guard limit, not a measurement).
int WaitForExit(CChildProcess& process, int nLimitSeconds = 60) {
  int nCode = -2;
  for (int i = 0; i < nLimitSeconds * 20; ++i) {
    if (process.HasExited(&nCode)) return nCode;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -2;
}

class SyncTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    // The fixture data and a twin of its well (uid W-TWIN, the same children), so one process can
    // follow two store wells.
    std::string strFixtures = std::string(QUORVEL_SOURCE_DIR) + "/tools/teststore/data/fixtures";
    std::filesystem::create_directories(m_dir.File("data/twin"));
    for (const char* pszFile : {"well.xml", "wellbore.xml", "trajectory.xml", "log.xml"}) {
      std::string strText = ReadWholeFile(strFixtures + "/" + pszFile);
      WriteWholeFile(m_dir.File(std::string("data/") + pszFile), strText);
      for (size_t nAt = strText.find("\"W-FIX\""); nAt != std::string::npos; nAt = strText.find("\"W-FIX\"", nAt))
        strText.replace(nAt, 7, "\"" + std::string(kTwin) + "\"");
      WriteWholeFile(m_dir.File(std::string("data/twin/") + pszFile), strText);
    }
    m_pRig = std::make_unique<CImportTestRig>(m_dir.File("data"), GetParam());
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    m_strSelection = m_dir.File("fixture.wst");
    WriteSelectionAsTheWindowDoes(m_strSelection);
  }

  // Ticks the wellbore, the deep trajectory, the feet log and two of its curves in the data tree
  // and saves them as the window's Save Selection does.
  void WriteSelectionAsTheWindowDoes(const std::string& strPath) {
    ASSERT_EQ(m_pRig->Session().Connect().eResult, EConnectResult::WellsListed);
    const CWellObj* pWell = nullptr;
    for (const CWellObj& well : m_pRig->Session().Wells())
      if (well.uid == kWell) pWell = &well;
    ASSERT_NE(pWell, nullptr);
    CDataTreeLister lister(m_pRig->Session());
    CDataTreeNode tree = lister.ListWellData(*pWell);
    ASSERT_FALSE(tree.arrChildren.empty());
    CDataTreeNode& wellbore = tree.arrChildren.front();
    ASSERT_EQ(wellbore.strUid, kWellbore);
    wellbore.bTicked = true;
    for (CDataTreeNode& item : wellbore.arrChildren) {
      item.bTicked = item.strUid == kTrajectory || item.strUid == kLog;
      for (CDataTreeNode& curve : item.arrChildren)
        curve.bTicked = item.strUid == kLog && (curve.strMnemonic == "GR" || curve.strMnemonic == "RHOB");
    }
    CSelectionFile file = CSelectionFile::FromTree(tree);
    ASSERT_EQ(file.m_arrCurves.size(), 2u);
    ASSERT_TRUE(file.Save(strPath).IsOk());
  }

  std::string DbUser() const {
    if (!m_strDbUser.empty()) return m_strDbUser;
    return GetParam() == EDriver::SQLite ? "lithovar" : CDbTestEnvironment::PgUser();
  }
  std::string DbPassword() const {
    if (!m_strDbUser.empty()) return m_strDbPassword;
    return GetParam() == EDriver::SQLite ? "unused" : CDbTestEnvironment::PgPassword();
  }

  CChildOptions Options(const std::string& strStderr) {
    CChildOptions options;
    options.arrEnv = {"QUORVEL_STORE_PASSWORD=demo", "QUORVEL_DB_USER=" + DbUser(),
                      "QUORVEL_DB_PASSWORD=" + DbPassword(), "QUORVEL_DDE_DIR=" + m_dir.File("dde"),
                      "XDG_RUNTIME_DIR=" + m_dir.Path().string(), "XDG_STATE_HOME=" + m_dir.File("state")};
    if (!m_strOdbcIni.empty()) options.arrEnv.push_back("ODBCINI=" + m_strOdbcIni);
    options.strWorkDir = m_dir.Path().string();
    options.strStderrFile = m_dir.File(strStderr);
    options.bNoTerminal = true;
    return options;
  }
  std::vector<std::string> Args(const std::string& strUWI, const std::vector<std::string>& arrExtra) {
    std::vector<std::string> arrArgs = {BinPath("quorvel-cli"), "--ini", m_pRig->Profile().Path(), "--server",
                                        m_pRig->Store().Server(), "--ca-bundle", m_pRig->Store().CaFile(),
                                        "--user", "demo", "sync", "--well", kWell, "--uwi", strUWI,
                                        "--dsn", m_strDSN.empty() ? CDbTestEnvironment::DSN(GetParam()) : m_strDSN,
                                        "--selection", m_strSelection};
    arrArgs.insert(arrArgs.end(), arrExtra.begin(), arrExtra.end());
    return arrArgs;
  }
  // The next pass line of the running sync (its detail lines, indented, are passed over); fails
  // the test when none comes.
  std::string NextPass(CChildProcess& sync, const std::string& strStderr) {
    std::string strLine;
    do {
      if (sync.ReadLine(strLine, 60000)) continue;
      ADD_FAILURE() << "no pass line; standard error:\n" << ReadWholeFile(m_dir.File(strStderr));
      return "";
    } while (strLine.starts_with(" "));
    return strLine;
  }

  // The database holds every station and sample of the store, each once, and the marks stand
  // where they end.
  void ExpectDatabaseHoldsTheStore(const std::string& strUWI, const std::string& strWell = kWell) {
    SCOPED_TRACE(strWell + " into " + strUWI);
    std::vector<std::string> arrStoreMds = m_pRig->StoreStationMds(strWell, kWellbore, kTrajectory);
    std::vector<std::string> arrStoredMds;
    for (const CStoredStation& station : m_pRig->ReadStations(strUWI, kTrajectory)) arrStoredMds.push_back(station.strMd);
    EXPECT_EQ(arrStoredMds, arrStoreMds);
    std::vector<std::pair<double, double>> arrLastCurve;
    for (const std::string& strMnemonic : kCurves) {
      SCOPED_TRACE(strMnemonic);
      std::vector<std::pair<double, double>> arrStore =
          m_pRig->StoreSamples(strWell, kWellbore, kLog, strMnemonic, kFeet);
      EXPECT_EQ(m_pRig->ReadCurve(strUWI, strMnemonic).arrSamples, arrStore);
      if (strMnemonic == "GR") arrLastCurve = arrStore;
    }
    ASSERT_FALSE(arrLastCurve.empty());
    CNumberText end;
    (void)end.Init(arrLastCurve.back().first / kFeet, 2);
    EXPECT_EQ(m_pRig->Setting(strWell, "maxLog"), end.GetText());
    CNumberText deepest;
    (void)deepest.Init(*CNumberRules::StoreNumber(arrStoreMds.back()), 2);
    EXPECT_EQ(m_pRig->Setting(strWell, "maxTraj"), deepest.GetText());
  }

  CTempDir m_dir;
  std::unique_ptr<CImportTestRig> m_pRig;
  std::string m_strSelection;
  std::string m_strDSN;      // "" : the driver's test data source
  std::string m_strOdbcIni;  // "" : the test's own ODBC files
  std::string m_strDbUser, m_strDbPassword;  // "" : the test database's login
};

TEST_P(SyncTest, PassesFollowAGrowingStoreAndTermEndsTheRun) {
  std::string strUWI = m_pRig->NewWell("SYNC");
  size_t nStationsBefore = m_pRig->StoreStationMds(kWell, kWellbore, kTrajectory).size();
  m_pRig->Store().SetControl("{\"grow\": {\"stations\": 2, \"rows\": 3}}");
  CChildProcess sync;
  ASSERT_TRUE(sync.Start(Args(strUWI, {"--interval-seconds", "0"}), Options("sync.err")));

  std::string strFirst = NextPass(sync, "sync.err");
  // "2026-12-14T01:52:31Z W-FIX SYNC-1: 7 stations added, ..."
  EXPECT_EQ(strFirst.size() > 21 ? strFirst.substr(21).rfind(std::string(kWell) + " " + strUWI + ": ", 0) : 1u, 0u)
      << strFirst;
  EXPECT_NE(strFirst.find(" 0 failures"), std::string::npos) << strFirst;
  EXPECT_EQ(strFirst.find(": 0 stations added"), std::string::npos) << strFirst;
  for (int i = 0; i < 2; ++i) EXPECT_NE(NextPass(sync, "sync.err").find(" 0 failures"), std::string::npos);
  // Growth ends; the pass after the next one starts on a store that no longer changes.
  m_pRig->Store().SetControl("{}");
  NextPass(sync, "sync.err");
  std::string strLast = NextPass(sync, "sync.err");
  EXPECT_NE(strLast.find(" 0 samples written"), std::string::npos) << strLast;

  sync.Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(sync), kExitStopped);
  EXPECT_NE(ReadWholeFile(m_dir.File("sync.err")).find("stopped by TERM"), std::string::npos);
  EXPECT_GT(m_pRig->StoreStationMds(kWell, kWellbore, kTrajectory).size(), nStationsBefore + 4);
  ExpectDatabaseHoldsTheStore(strUWI);
  EXPECT_EQ(m_pRig->Setting(kWell, "BHA"), "20.00") << "written as Start writes it";
}

// TERM while a pass waits on a slow store: the pass ends between two steps, the process ends with
// its status, and what it wrote is consistent, so a later run completes the well exactly.
TEST_P(SyncTest, TermInTheMiddleOfAPassStopsBetweenStepsAndTheNextRunCompletes) {
  std::string strUWI = m_pRig->NewWell("TERM");
  m_pRig->Store().SetControl("{\"fault\": {\"kind\": \"slow\", \"seconds\": 1.5}, \"faultCount\": 1000}");
  CChildProcess sync;
  ASSERT_TRUE(sync.Start(Args(strUWI, {"--interval", "1"}), Options("term.err")));
  // "BHA" is written once the well is frozen, just before its first pass starts.
  for (int i = 0; i < 1200 && m_pRig->Setting(kWell, "BHA") == "<missing>"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(m_pRig->Setting(kWell, "BHA"), "<missing>") << ReadWholeFile(m_dir.File("term.err"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  sync.Signal(SIGTERM);
  std::string strLine = NextPass(sync, "term.err");
  EXPECT_NE(strLine.find("stopped on request"), std::string::npos) << strLine;
  // The signal arriving during a store request does not fail it: the step ends normally first.
  EXPECT_NE(strLine.find(" 0 failures"), std::string::npos) << strLine << ReadWholeFile(m_dir.File("term.err"));
  EXPECT_EQ(WaitForExit(sync), kExitStopped);

  // Whatever the marks say is stored: a mark never runs ahead of the rows.
  std::string strMaxTraj = m_pRig->Setting(kWell, "maxTraj");
  std::vector<CStoredStation> arrStations = m_pRig->ReadStations(strUWI, kTrajectory);
  if (strMaxTraj != "<missing>" && strMaxTraj != "-1.00") {
    ASSERT_FALSE(arrStations.empty());
    EXPECT_GE(*CNumberRules::StoreNumber(arrStations.back().strMd), *CNumberRules::StoreNumber(strMaxTraj));
  }
  EXPECT_EQ(m_pRig->Setting(kWell, "maxLog"), "<missing>") << "the log step never began";

  m_pRig->Store().SetControl("{}");
  CProgramRun again = RunProgram(Args(strUWI, {"--once"}), Options("again.err"));
  EXPECT_EQ(again.nExitCode, 0) << again.strOut << again.strErr;
  ExpectDatabaseHoldsTheStore(strUWI);
}

// A pass over a store that caps its answers prints one progress line per page on standard error
// when that is a terminal (a pseudo-terminal here), the log's rows and the end index it heads for
// and the trajectory's stations; with standard error on a pipe it prints none, and both runs store
// the same.
TEST_P(SyncTest, ProgressLinesGoToATerminalOnly) {
  // Runs the rest of its arguments with standard error on a pseudo-terminal, which it copies to
  // its own standard output.
  const std::string strOnTerminal =
      "import os, pty, subprocess, sys\n"
      "master, slave = pty.openpty()\n"
      "child = subprocess.Popen(sys.argv[1:], stderr=slave)\n"
      "os.close(slave)\n"
      "while True:\n"
      "    try:\n"
      "        data = os.read(master, 65536)\n"
      "    except OSError:\n"
      "        break\n"
      "    if not data:\n"
      "        break\n"
      "    sys.stdout.buffer.write(data)\n"
      "sys.exit(child.wait())\n";
  struct CCase {
    const char* szName;
    bool bTerminal;
  };
  for (const CCase& c : {CCase{"pipe", false}, CCase{"terminal", true}}) {
    SCOPED_TRACE(c.szName);
    m_pRig->Store().SetControl("{\"rowCap\": 3, \"stationCap\": 4}");
    std::string strUWI = m_pRig->NewWell(c.bTerminal ? "TTY" : "PIPE");
    std::vector<std::string> arrArgs = Args(strUWI, {"--once"});
    if (c.bTerminal) arrArgs.insert(arrArgs.begin(), {"python3", "-c", strOnTerminal});
    CChildOptions options = Options("unused.err");
    options.strStderrFile.clear();
    options.bStderrToStdout = true;
    CProgramRun run = RunProgram(arrArgs, options);
    ASSERT_EQ(run.nExitCode, 0) << run.strOut;
    std::vector<std::string> arrLog, arrTrajectory;
    for (std::string strLine : SplitLines(run.strOut)) {
      if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();  // the terminal's line ends
      if (strLine.rfind("progress: " + strUWI + ": log " + kLog + ": ", 0) == 0) arrLog.push_back(strLine);
      if (strLine.rfind("progress: " + strUWI + ": trajectory ", 0) == 0) arrTrajectory.push_back(strLine);
    }
    if (c.bTerminal) {
      ASSERT_GE(arrLog.size(), 3u) << run.strOut;
      EXPECT_NE(arrLog.front().find(": 3 rows, index "), std::string::npos) << arrLog.front();
      for (const std::string& strLine : arrLog) EXPECT_NE(strLine.find(" ft"), std::string::npos) << strLine;
      EXPECT_FALSE(arrTrajectory.empty()) << run.strOut;
    } else {
      EXPECT_EQ(run.strOut.find("progress: "), std::string::npos) << run.strOut;
    }
    m_pRig->Store().SetControl("{}");  // the store's whole well, for comparison
    ExpectDatabaseHoldsTheStore(strUWI);
  }
}

// A store that answers nothing but errors fails the pass (said on both streams); the next pass
// after it is back catches up.
TEST_P(SyncTest, StoreOutageFailsThatPassAndTheNextCatchesUp) {
  std::string strUWI = m_pRig->NewWell("OUTAGE");
  CChildProcess sync;
  ASSERT_TRUE(sync.Start(Args(strUWI, {"--interval-seconds", "1"}), Options("outage.err")));
  EXPECT_NE(NextPass(sync, "outage.err").find(" 0 failures"), std::string::npos);
  m_pRig->Store().SetControl("{\"fault\": {\"kind\": \"status\", \"status\": 503, \"body\": \"down for the test\"}, "
                             "\"grow\": {\"stations\": 2, \"rows\": 3}}");
  std::string strFailed;
  for (int i = 0; i < 3 && strFailed.find(" 0 failures") == std::string::npos && strFailed.empty(); ++i) {
    std::string strLine = NextPass(sync, "outage.err");
    if (strLine.find(" 0 failures") == std::string::npos) strFailed = strLine;
  }
  EXPECT_FALSE(strFailed.empty()) << "no pass failed while the store was down";
  EXPECT_NE(ReadWholeFile(m_dir.File("outage.err")).find(strUWI + ": "), std::string::npos);
  // Back, and grown meanwhile (the answers that failed grew it too).
  m_pRig->Store().SetControl("{}");
  NextPass(sync, "outage.err");
  std::string strBack = NextPass(sync, "outage.err");
  EXPECT_NE(strBack.find(" 0 failures"), std::string::npos) << strBack;
  sync.Signal(SIGINT);
  EXPECT_EQ(WaitForExit(sync), kExitStopped);
  ExpectDatabaseHoldsTheStore(strUWI);
}

// Two store wells by job files in one process: every round runs one pass per well, one after the
// other, in the order of the jobs; each database well ends with its store well's data.
TEST_P(SyncTest, JobsFollowSeveralWellsOneAfterTheOther) {
  std::vector<std::pair<std::string, std::string>> arrFollowed = {{kWell, m_pRig->NewWell("FIX")},
                                                                  {kTwin, m_pRig->NewWell("TWIN")}};
  std::vector<std::string> arrArgs = {BinPath("quorvel-cli"), "--ini", m_pRig->Profile().Path(), "--server",
                                      m_pRig->Store().Server(), "--ca-bundle", m_pRig->Store().CaFile(), "--user",
                                      "demo", "sync", "--interval-seconds", "0"};
  for (const auto& [strWell, strUWI] : arrFollowed) {
    // The selection path is relative: it is taken from the job file's folder.
    WriteWholeFile(m_dir.File(strUWI + ".job"), "; followed by the service\n[Job]\nwell = " + strWell + "\nUWI=" +
                                                    strUWI + "\ndsn=" + CDbTestEnvironment::DSN(GetParam()) +
                                                    "\nselection=fixture.wst\n");
    arrArgs.insert(arrArgs.end(), {"--job", m_dir.File(strUWI + ".job")});
  }
  m_pRig->Store().SetControl("{\"grow\": {\"stations\": 1, \"rows\": 2}}");
  CChildProcess sync;
  ASSERT_TRUE(sync.Start(arrArgs, Options("jobs.err")));
  for (int nRound = 0; nRound < 3; ++nRound) {
    if (nRound == 2) m_pRig->Store().SetControl("{}");
    for (const auto& [strWell, strUWI] : arrFollowed) {
      std::string strLine = NextPass(sync, "jobs.err");
      EXPECT_NE(strLine.find(" " + strWell + " " + strUWI + ": "), std::string::npos) << strLine;
      EXPECT_NE(strLine.find(" 0 failures"), std::string::npos) << strLine;
    }
  }
  // One more round on a store that no longer grows.
  for (size_t i = 0; i < arrFollowed.size(); ++i) NextPass(sync, "jobs.err");
  sync.Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(sync), kExitStopped);
  for (const auto& [strWell, strUWI] : arrFollowed) ExpectDatabaseHoldsTheStore(strUWI, strWell);
}

// check sets each stored curve's range beside the store's log header: a well synced from the log
// matches it; the same curves set beside another log's header lie outside its range (a broken
// rule); a store that cannot be reached is said and the stored data are checked all the same.
TEST_P(SyncTest, CheckSetsTheStoredRangeBesideTheStores) {
  std::string strUWI = m_pRig->NewWell("CHECK");
  CProgramRun sync = RunProgram(Args(strUWI, {"--once"}), Options("sync.err"));
  ASSERT_EQ(sync.nExitCode, 0) << ReadWholeFile(m_dir.File("sync.err"));
  auto check = [&](const std::string& strServer, const char* pszLog) {
    return RunProgram({BinPath("quorvel-cli"), "--ini", m_pRig->Profile().Path(), "--server", strServer, "--ca-bundle",
                       m_pRig->Store().CaFile(), "--user", "demo", "check", strUWI, "--dsn",
                       CDbTestEnvironment::DSN(GetParam()), "--well", kWell, "--wellbore", kWellbore, "--log", pszLog},
                      Options("check.err"));
  };
  CProgramRun same = check(m_pRig->Store().Server(), kLog);
  EXPECT_EQ(same.nExitCode, 0) << same.strOut << same.strErr;
  // L-FEET's curves run from 1000 to 1014 ft.
  EXPECT_NE(same.strOut.find("  store: 304.8000 to 309.0672 m\n"), std::string::npos) << same.strOut;
  EXPECT_EQ(same.strOut.find("FAIL"), std::string::npos) << same.strOut;

  CProgramRun other = check(m_pRig->Store().Server(), "L-SPARSE");
  EXPECT_EQ(other.nExitCode, 1) << other.strOut << other.strErr;
  EXPECT_NE(other.strOut.find("FAIL: stored samples lie outside the store's range"), std::string::npos) << other.strOut;

  CProgramRun unreached = check("https://127.0.0.1:9/store", kLog);
  EXPECT_EQ(unreached.nExitCode, 0) << unreached.strOut << unreached.strErr;
  EXPECT_NE(unreached.strErr.find("the store's ranges are left out"), std::string::npos) << unreached.strErr;
  EXPECT_EQ(unreached.strOut.find("store: "), std::string::npos) << unreached.strOut;
}

// A second process for a well the first follows refuses at once with its own status and names the
// holder; another database well of the same store well is a well of its own.
TEST_P(SyncTest, SecondProcessForTheSameWellIsRefused) {
  std::string strUWI = m_pRig->NewWell("LOCK");
  CChildProcess first;
  ASSERT_TRUE(first.Start(Args(strUWI, {"--interval", "1000"}), Options("first.err")));
  EXPECT_NE(NextPass(first, "first.err").find(" 0 failures"), std::string::npos);

  CProgramRun second = RunProgram(Args(strUWI, {"--once"}), Options("second.err"));
  EXPECT_EQ(second.nExitCode, kExitWellTaken);
  std::string strErr = second.strErr;
  EXPECT_NE(strErr.find("already followed by process " + std::to_string(first.Pid()) + " (into database well " +
                        strUWI + ")"),
            std::string::npos)
      << strErr;
  EXPECT_TRUE(second.strOut.empty()) << second.strOut;
  // Another database well of the same store well (its uid in other case) on the same settings
  // file: its marks are the first one's, so it is refused as well.
  std::vector<std::string> arrSameMarks = Args(m_pRig->NewWell("LOCK"), {"--once"});
  arrSameMarks[11] = "w-fix";
  CProgramRun sameMarks = RunProgram(arrSameMarks, Options("same.err"));
  EXPECT_EQ(sameMarks.nExitCode, kExitWellTaken) << sameMarks.strOut << sameMarks.strErr;

  // Another database well by a job file (its selection path relative to the job's folder), on a
  // settings file of its own, where the store well has marks of its own: allowed.
  std::string strOther = m_pRig->NewWell("JOB");
  WriteWholeFile(m_dir.File("other.job"), "; followed by the service\n[Job]\nwell = " + std::string(kWell) +
                                              "\nUWI=" + strOther + "\ndsn=" + CDbTestEnvironment::DSN(GetParam()) +
                                              "\nselection=fixture.wst\n");
  CProgramRun other = RunProgram({BinPath("quorvel-cli"), "--ini", m_dir.File("other.ini"), "--server",
                                  m_pRig->Store().Server(), "--ca-bundle", m_pRig->Store().CaFile(), "--user", "demo",
                                  "sync", "--once", "--job", m_dir.File("other.job")},
                                 Options("other.err"));
  EXPECT_EQ(other.nExitCode, 0) << other.strOut << other.strErr;
  EXPECT_NE(other.strOut.find(" " + strOther + ": 5 stations added"), std::string::npos) << other.strOut;
  EXPECT_EQ(m_pRig->ReadCurve(strOther, "GR").arrSamples, m_pRig->StoreSamples(kWell, kWellbore, kLog, "GR", kFeet));

  first.Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(first), kExitStopped);
  // Once it has ended the well is free again.
  CProgramRun after = RunProgram(Args(strUWI, {"--once"}), Options("after.err"));
  EXPECT_EQ(after.nExitCode, 0) << after.strErr;
}

// quorvel-cli pass beside a sync that follows the store well is refused like a second sync, and
// writes nothing: neither rows into its database well nor the marks the sync's well goes by.
TEST_P(SyncTest, PassBesideARunningSyncIsRefusedAndWritesNothing) {
  std::string strUWI = m_pRig->NewWell("HELD");
  CChildProcess sync;
  ASSERT_TRUE(sync.Start(Args(strUWI, {"--interval", "1000"}), Options("held.err")));
  EXPECT_NE(NextPass(sync, "held.err").find(" 0 failures"), std::string::npos);
  m_pRig->Store().SetControl("{\"grow\": {\"stations\": 2, \"rows\": 3}}");
  std::string strMaxLog = m_pRig->Setting(kWell, "maxLog"), strMaxTraj = m_pRig->Setting(kWell, "maxTraj");

  std::string strOther = m_pRig->NewWell("PASS");
  std::vector<std::string> arrPass = Args(strOther, {});
  ASSERT_EQ(arrPass[9], "sync");
  arrPass[9] = "pass";
  CProgramRun pass = RunProgram(arrPass, Options("pass.err"));
  EXPECT_EQ(pass.nExitCode, kExitWellTaken) << pass.strOut << pass.strErr;
  EXPECT_NE(pass.strErr.find("already followed by process " + std::to_string(sync.Pid()) + " (into database well " +
                             strUWI + ")"),
            std::string::npos)
      << pass.strErr;
  EXPECT_TRUE(m_pRig->ReadStations(strOther, kTrajectory).empty());
  EXPECT_TRUE(m_pRig->ReadCurve(strOther, "GR").arrSamples.empty());
  EXPECT_EQ(m_pRig->Setting(kWell, "maxLog"), strMaxLog);
  EXPECT_EQ(m_pRig->Setting(kWell, "maxTraj"), strMaxTraj);

  sync.Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(sync), kExitStopped);
  m_pRig->Store().SetControl("{}");
  // Once the sync has ended the pass may run, and completes what the grown store holds.
  CProgramRun after = RunProgram(Args(strUWI, {"--once"}), Options("after.err"));
  EXPECT_EQ(after.nExitCode, 0) << after.strErr;
  ExpectDatabaseHoldsTheStore(strUWI);
}

// A store well whose trajectories and logs have uids that start with another's (T-DEEP and
// T-DEEP0, L-FEET and L-FEET0, the longer ones listed last with other values), and whose L-FEET
// lists a curve SP the data answers never carry (as after a rename in the store).
class SyncPrefixTest : public SyncTest {
 protected:
  static constexpr char kSelection[] =
      "[WITS Settings]\nWB=WB-FIX\nTRAJ=T-DEEP\nLOG=L-FEET\nLOGCNT=3\nCURVE1=GR--\nCURVE2=SP--\nCURVE3=GONE--\n";

  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    std::string strFixtures = std::string(QUORVEL_SOURCE_DIR) + "/tools/teststore/data/fixtures";
    std::string strData = m_dir.File("prefix");
    std::filesystem::create_directories(strData);
    for (const char* pszFile : {"well.xml", "wellbore.xml"})
      WriteWholeFile(strData + "/" + pszFile, ReadWholeFile(strFixtures + "/" + pszFile));
    WriteWholeFile(strData + "/trajectory.xml",
                   WithTwin(ReadWholeFile(strFixtures + "/trajectory.xml"), "trajectory", kTrajectory, [](std::string&) {}));
    WriteWholeFile(strData + "/log.xml",
                   WithTwin(ReadWholeFile(strFixtures + "/log.xml"), "log", kLog, [](std::string& strLog) {
                     ReplaceAll(strLog, ",5", ",9");  // other GR and RHOB values in every data row
                   }));
    // SP is listed in L-FEET's header but has no column in its data.
    std::string strLogs = ReadWholeFile(strData + "/log.xml");
    size_t nFeet = strLogs.find("uid=\"" + std::string(kLog) + "\"");
    size_t nData = strLogs.find("<logData>", nFeet);
    ASSERT_NE(nData, std::string::npos);
    strLogs.insert(nData, "<logCurveInfo uid=\"SP\"><mnemonic>SP</mnemonic><unit>mV</unit><minIndex uom=\"ft\">1000"
                          "</minIndex><maxIndex uom=\"ft\">1014</maxIndex><typeLogData>double</typeLogData>"
                          "</logCurveInfo>\n    ");
    WriteWholeFile(strData + "/log.xml", strLogs);
    m_pRig = std::make_unique<CImportTestRig>(strData, GetParam());
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    WriteWholeFile(m_strSelection, kSelection);
  }

  // strXml with the element of type strType and uid strUid repeated after the last element, its
  // uid followed by "0" and changed by change.
  static std::string WithTwin(std::string strXml, const std::string& strType, const std::string& strUid,
                              const std::function<void(std::string&)>& change) {
    size_t nAt = strXml.find("uid=\"" + strUid + "\"");
    size_t nStart = strXml.rfind("<" + strType + " ", nAt);
    std::string strClose = "</" + strType + ">";
    size_t nEnd = strXml.find(strClose, nAt) + strClose.size();
    std::string strTwin = strXml.substr(nStart, nEnd - nStart);
    ReplaceAll(strTwin, "uid=\"" + strUid + "\"", "uid=\"" + strUid + "0\"");
    change(strTwin);
    size_t nLast = strXml.rfind(strClose) + strClose.size();
    strXml.insert(nLast, "\n  " + strTwin);
    return strXml;
  }
};

// The saved uids tick exactly their items: the database well ends with L-FEET's GR and T-DEEP's
// stations only, never L-FEET0's values nor T-DEEP0's stations.
TEST_P(SyncPrefixTest, SavedUidsTickTheirItemsNotThoseTheyArePrefixesOf) {
  ASSERT_NE(m_pRig->StoreSamples(kWell, kWellbore, kLog + std::string("0"), "GR", kFeet),
            m_pRig->StoreSamples(kWell, kWellbore, kLog, "GR", kFeet))
      << "the twin log must hold other values";
  std::string strUWI = m_pRig->NewWell("PREFIX");
  CProgramRun sync = RunProgram(Args(strUWI, {"--once"}), Options("prefix.err"));
  EXPECT_EQ(sync.nExitCode, 0) << sync.strOut << sync.strErr;
  EXPECT_EQ(m_pRig->ReadCurve(strUWI, "GR").arrSamples, m_pRig->StoreSamples(kWell, kWellbore, kLog, "GR", kFeet));
  EXPECT_TRUE(m_pRig->ReadCurve(strUWI, "RHOB").arrSamples.empty()) << "RHOB is not in the selection";
  std::vector<std::string> arrStored;
  for (const CStoredStation& station : m_pRig->ReadStations(strUWI, kTrajectory)) arrStored.push_back(station.strMd);
  EXPECT_EQ(arrStored, m_pRig->StoreStationMds(kWell, kWellbore, kTrajectory));
  EXPECT_TRUE(m_pRig->ReadStations(strUWI, kTrajectory + std::string("0")).empty());
}

// What the window's transfer log shows reaches sync's operator: the curve the data answers lack
// and the selection's entry that matches nothing, as warnings on standard error every round, and
// the same pass lines in the transfer log file; the pass's details on standard output.
TEST_P(SyncPrefixTest, WarningsReachStandardErrorAndTheTransferLogEveryRound) {
  std::string strUWI = m_pRig->NewWell("WARN");
  m_pRig->Store().SetControl("{\"grow\": {\"rows\": 3}}");  // so that every round asks for data
  CChildProcess sync;
  ASSERT_TRUE(sync.Start(Args(strUWI, {"--interval-seconds", "0"}), Options("warn.err")));
  EXPECT_NE(NextPass(sync, "warn.err").find(" 0 failures"), std::string::npos);
  std::string strDetail;
  ASSERT_TRUE(sync.ReadLine(strDetail, 60000));
  EXPECT_EQ(strDetail.rfind("    Trajectory " + std::string(kTrajectory) + ": ", 0), 0u) << strDetail;
  NextPass(sync, "warn.err");
  sync.Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(sync), kExitStopped);

  std::string strNotInAnswer = kText::kLogCurveNotInAnswer;
  ReplaceAll(strNotInAnswer, "%1", "SP");
  auto count = [](const std::string& strText, const std::string& strWhat) {
    int n = 0;
    for (size_t nAt = strText.find(strWhat); nAt != std::string::npos; nAt = strText.find(strWhat, nAt + 1)) ++n;
    return n;
  };
  std::string strErr = ReadWholeFile(m_dir.File("warn.err"));
  EXPECT_GE(count(strErr, "warning: " + strUWI + ": " + strNotInAnswer), 2) << strErr;
  EXPECT_GE(count(strErr, "warning: " + std::string(kWell) + " -> " + strUWI + ": The selection file's curve GONE-- "), 2)
      << strErr;
  EXPECT_EQ(count(strErr, "SP--"), 0) << "SP is listed, so the file's entry matched: " << strErr;

  std::string strLog = ReadWholeFile(m_dir.File("state/quorvel/transfer.log"));
  EXPECT_GE(count(strLog, "    " + strNotInAnswer), 2) << strLog;
  EXPECT_GE(count(strLog, "The selection file's curve GONE-- "), 2) << strLog;
  EXPECT_EQ(count(strLog, "Started: well "), 1) << strLog;
  EXPECT_EQ(count(strLog, "  Stopped"), 1) << strLog;
}

INSTANTIATE_TEST_SUITE_P(Drivers, SyncPrefixTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& row) { return DriverName(row.param); });

// A PostgreSQL server of this test alone (tools/db/pgtestserver.sh), which it stops and starts
// again while sync runs; the shared test server must stay up for the other tests.
class CPrivatePgServer {
 public:
  explicit CPrivatePgServer(const std::string& strStateDir) : m_strStateDir(strStateDir) {
    m_bStarted = Shell("sh '" + Script() + "' start '" + m_strStateDir + "' >/dev/null");
    std::ifstream in(m_strStateDir + "/env");
    std::string strLine;
    while (std::getline(in, strLine))
      if (size_t nEq = strLine.find('='); nEq != std::string::npos) m_mapEnv[strLine.substr(0, nEq)] = strLine.substr(nEq + 1);
  }
  ~CPrivatePgServer() { Shell("sh '" + Script() + "' stop '" + m_strStateDir + "' >/dev/null 2>&1"); }
  bool IsRunning() const { return m_bStarted && !Port().empty(); }
  std::string Port() const { return Value("PORT"); }
  std::string User() const { return Value("USER"); }
  std::string Password() const { return Value("PASSWORD"); }
  std::string Database() const { return Value("DATABASE"); }

  // pg_ctl on the server's folder, as the server's user; true when it succeeded.
  bool Stop() { return PgCtl("-m fast -w stop"); }
  bool StartAgain() {
    std::string strRoot = Value("DATA_ROOT");
    return PgCtl("-l '" + strRoot + "/server.log' -w -t 60 -o \"-p " + Port() + " -k " + strRoot +
                 " -c listen_addresses=127.0.0.1 -c fsync=off\" start");
  }
  bool Restart() { return PgCtl("-m fast -w -t 60 restart"); }

 private:
  static std::string Script() { return std::string(QUORVEL_SOURCE_DIR) + "/tools/db/pgtestserver.sh"; }
  static bool Shell(const std::string& strCommand) { return std::system(strCommand.c_str()) == 0; }
  std::string Value(const std::string& strKey) const {
    auto it = m_mapEnv.find(strKey);
    return it == m_mapEnv.end() ? "" : it->second;
  }
  bool PgCtl(const std::string& strArgs) {
    std::string strCommand = "PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1); " +
                             std::string(::geteuid() == 0 ? "runuser -u postgres -- " : "") +
                             "\"$PGBIN/pg_ctl\" -D '" + Value("DATA_ROOT") + "/data' " + strArgs + " >/dev/null";
    return Shell(strCommand);
  }

  std::string m_strStateDir;
  bool m_bStarted = false;
  std::map<std::string, std::string> m_mapEnv;
};

using SyncPgRestartTest = SyncTest;

// The database server restarts between passes, and later stays down for a while: the pass that
// meets it down says so, the connection that died is opened again, and at the end the database
// holds exactly the store's data.
TEST_P(SyncPgRestartTest, LostConnectionIsOpenedAgainAndTheDatabaseEndsWithTheStoresData) {
  CPrivatePgServer server(m_dir.File("pgstate"));
  ASSERT_TRUE(server.IsRunning());
  // The test's own view of that server: the test data source with its port and database replaced.
  std::string strConnect = CDynaDatabase::BuildConnectString(server.User(), server.Password()) +
                           ";Port=" + server.Port() + ";Database=" + server.Database();
  std::string strUWI = CImportTestRig::NewUWI("RESTART");
  auto openReader = [&] {
    auto pDatabase = std::make_unique<CDynaDatabase>();
    CResult<bool> open = pDatabase->Open(CDbTestEnvironment::DSN(EDriver::PostgreSQL), false, false, strConnect, false);
    EXPECT_TRUE(open.IsOk() && open.Value()) << open.Status().ToString();
    return pDatabase;
  };
  {
    std::unique_ptr<CDynaDatabase> pSchema = openReader();
    CStatus status = CDbTestEnvironment::LoadScript(*pSchema, std::string(QUORVEL_SOURCE_DIR) + "/tools/db/schema-postgresql.sql");
    ASSERT_TRUE(status.IsOk()) << status.ToString();
    m_pRig->AddWell(*pSchema, strUWI);
  }
  // sync reaches it through a data source of its own.
  m_strOdbcIni = m_dir.File("odbc.ini");
  m_strDSN = "Lithovar PG Restart";
  WriteWholeFile(m_strOdbcIni, ReadWholeFile(CDbTestEnvironment::TempPath() + "/odbc.ini") + "\n[" + m_strDSN +
                                   "]\nDriver=Quorvel PostgreSQL\nServername=127.0.0.1\nPort=" + server.Port() +
                                   "\nSSLmode=disable\nDatabase=" + server.Database() + "\n");
  m_strDbUser = server.User();
  m_strDbPassword = server.Password();

  m_pRig->Store().SetControl("{\"grow\": {\"stations\": 2, \"rows\": 3}}");
  CChildProcess sync;
  ASSERT_TRUE(sync.Start(Args(strUWI, {"--interval-seconds", "1"}), Options("pg.err")));
  EXPECT_NE(NextPass(sync, "pg.err").find(" 0 failures"), std::string::npos);

  // Restarted between passes: the connection sync holds is dead; it notices and opens another.
  ASSERT_TRUE(server.Restart());
  auto nextGoodPass = [&] {
    for (int i = 0; i < 4; ++i)
      if (NextPass(sync, "pg.err").find(" 0 failures") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(nextGoodPass()) << ReadWholeFile(m_dir.File("pg.err"));
  EXPECT_NE(ReadWholeFile(m_dir.File("pg.err")).find("the database connection no longer answers"), std::string::npos)
      << ReadWholeFile(m_dir.File("pg.err"));

  // Down for a while: those passes fail and say why; once it is back the passes go on.
  ASSERT_TRUE(server.Stop());
  std::string strDown;
  for (int i = 0; i < 3 && strDown.empty(); ++i) {
    std::string strLine = NextPass(sync, "pg.err");
    if (strLine.find("the database was not reached") != std::string::npos) strDown = strLine;
  }
  EXPECT_FALSE(strDown.empty()) << ReadWholeFile(m_dir.File("pg.err"));
  ASSERT_TRUE(server.StartAgain());
  EXPECT_TRUE(nextGoodPass()) << ReadWholeFile(m_dir.File("pg.err"));

  m_pRig->Store().SetControl("{}");
  NextPass(sync, "pg.err");
  EXPECT_NE(NextPass(sync, "pg.err").find(" 0 failures"), std::string::npos);
  sync.Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(sync), kExitStopped);
  m_pRig->UseDatabase(openReader());
  ExpectDatabaseHoldsTheStore(strUWI);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SyncPgRestartTest, ::testing::Values(EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& row) { return DriverName(row.param); });

INSTANTIATE_TEST_SUITE_P(Drivers, SyncTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& row) { return DriverName(row.param); });

// Usage and job files: what cannot be followed is refused before anything is sent, with the
// usage status; a job file names the same well as the options do.
struct CUsageCase {
  const char* szName;
  std::vector<std::string> arrArgs;  // after "sync"
  const char* szSays;
};

void PrintTo(const CUsageCase& c, std::ostream* pOut) { *pOut << c.szName; }

class SyncUsageTest : public ::testing::TestWithParam<CUsageCase> {};

TEST_P(SyncUsageTest, RefusedWithTheUsageStatus) {
  CTempDir dir;
  WriteWholeFile(dir.File("ok.wst"), "[WITS Settings]\nWB=B-01\n");
  WriteWholeFile(dir.File("nowell.job"), "[Job]\nuwi=U\ndsn=D\nselection=ok.wst\n");
  WriteWholeFile(dir.File("ok.job"), "[Job]\nwell=W\nuwi=U\ndsn=D\nselection=ok.wst\n");
  WriteWholeFile(dir.File("okcase.job"), "[Job]\nwell=w\nuwi=U2\ndsn=D\nselection=ok.wst\n");
  std::vector<std::string> arrArgs = {BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI"), "--server",
                                      "localhost:1", "sync"};
  for (const std::string& strArg : GetParam().arrArgs) {
    std::string strValue = strArg;
    if (strValue.rfind("DIR/", 0) == 0) strValue = dir.File(strValue.substr(4));
    arrArgs.push_back(strValue);
  }
  CChildOptions options;
  options.arrEnv = {"XDG_RUNTIME_DIR=" + dir.Path().string(), "QUORVEL_DB_PASSWORD=x", "QUORVEL_STORE_PASSWORD=x"};
  CProgramRun run = RunProgram(arrArgs, options);
  EXPECT_EQ(run.nExitCode, kExitUsage);
  EXPECT_NE(run.strErr.find(GetParam().szSays), std::string::npos) << run.strErr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncUsageTest,
    ::testing::Values(
        CUsageCase{"NoWell", {}, "no well to follow"},
        CUsageCase{"IntervalZeroMinutes", {"--well", "W", "--uwi", "U", "--dsn", "D", "--selection", "DIR/ok.wst", "--interval", "0"}, "1 to 1000 minutes"},
        CUsageCase{"IntervalTooLong", {"--well", "W", "--uwi", "U", "--dsn", "D", "--selection", "DIR/ok.wst", "--interval", "1001"}, "1 to 1000 minutes"},
        CUsageCase{"IntervalNotANumber", {"--well", "W", "--uwi", "U", "--dsn", "D", "--selection", "DIR/ok.wst", "--interval", "5m"}, "1 to 1000 minutes"},
        CUsageCase{"TwoIntervals", {"--well", "W", "--uwi", "U", "--dsn", "D", "--selection", "DIR/ok.wst", "--interval", "5", "--interval-seconds", "3"}, "give one interval"},
        CUsageCase{"NoSelection", {"--well", "W", "--uwi", "U", "--dsn", "D"}, "exactly one of them"},
        CUsageCase{"UnreadableSelection", {"--well", "W", "--uwi", "U", "--dsn", "D", "--selection", "DIR/missing.wst"}, "missing.wst"},
        CUsageCase{"JobAndOptions", {"--job", "DIR/ok.job", "--well", "W"}, "not both"},
        CUsageCase{"TwoJobsOneStoreWell", {"--job", "DIR/ok.job", "--job", "DIR/okcase.job"}, "named by two jobs"},
        CUsageCase{"JobWithoutWell", {"--job", "DIR/nowell.job"}, "no store well"},
        CUsageCase{"MissingJob", {"--job", "DIR/none.job"}, "none.job"},
        CUsageCase{"UnknownOption", {"--job", "DIR/ok.job", "--frequency", "3"}, "unknown option --frequency"}),
    [](const ::testing::TestParamInfo<CUsageCase>& row) { return std::string(row.param.szName); });

}  // namespace
