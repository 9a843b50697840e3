// Crash safety of the pass: quorvel-cli runs passes against a growing HTTPS test store and is
// killed with SIGKILL again and again, at seeded random moments spread over every step (inside
// store requests, between station and curve writes, between a database write and its mark).
// After every kill the settings-file marks must not stand ahead of what the database holds;
// after one clean final pass the database must equal that of an uninterrupted reference run over
// the same store data: every DIGITS block byte for byte, the same stations, the same marks.
// On SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "childprocess.h"
#include "importtestrig.h"
#include "common/crashpoint.h"
#include "common/profile.h"
#include "transfer/followprogress.h"
#include "transfer/wellsettings.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kWell[] = "W-CRASH";
constexpr char kWellbore[] = "WB-CRASH";
constexpr char kTrajectory[] = "T-CRASH";
constexpr char kLog[] = "L-CRASH";
const std::vector<std::string> kCurves = {"GR", "RHOB", "NPHI", "ROP"};
constexpr int kFirstRows = 40;
constexpr int kFirstStations = 4;
// The store stops growing at these sizes; the final state of every run is known.
constexpr int kFinalRows = 2500;
constexpr int kFinalStations = 400;
constexpr int kKills = 60;
constexpr int kMaxRuns = 200;       // runs the killer may use to land its kills
constexpr int kMaxMissesInARow = 12;  // runs that ended before their kill, one after the other
constexpr int kPauseMs = 12;        // the pause at each crash point of a killed run
constexpr int kTrickleMs = 30;      // every store answer is slowed this much
// Seeds the kill moments; QUORVEL_CRASH_SEED replays a logged run.
constexpr unsigned kDefaultSeed = 20261214;

// The store's documents: one well, one wellbore, a trajectory of kFirstStations stations 30 m
// apart and a depth log of kFirstRows rows 0.5 m apart with four curves whose values differ per
// row and per curve, so a misplaced sample shows in the bytes.
void WriteStoreData(const std::string& strDir) {
  const std::string strHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string strNs = " xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";
  const std::string strIds = std::string(" uidWell=\"") + kWell + "\" uidWellbore=\"" + kWellbore + "\"";
  WriteWholeFile(strDir + "/well.xml", strHead + "<wells" + strNs + "><well uid=\"" + kWell +
                                           "\"><name>Crash 1</name><numAPI>CRASH-0001</numAPI></well></wells>\n");
  WriteWholeFile(strDir + "/wellbore.xml", strHead + "<wellbores" + strNs + "><wellbore uidWell=\"" + kWell +
                                               "\" uid=\"" + kWellbore +
                                               "\"><nameWell>Crash 1</nameWell><name>Crash bore</name></wellbore>"
                                               "</wellbores>\n");
  std::ostringstream trajectory;
  trajectory << strHead << "<trajectorys" << strNs << "><trajectory" << strIds << " uid=\"" << kTrajectory
             << "\"><nameWell>Crash 1</nameWell><nameWellbore>Crash bore</nameWellbore><name>Survey</name>"
             << "<mdMn uom=\"m\">100</mdMn><mdMx uom=\"m\">" << 100 + 30 * (kFirstStations - 1) << "</mdMx>"
             << "<serviceCompany>Crash Surveys</serviceCompany><aziVertSect uom=\"dega\">12.5</aziVertSect>\n";
  for (int i = 0; i < kFirstStations; ++i)
    trajectory << "<trajectoryStation uid=\"S" << i << "\"><md uom=\"m\">" << 100 + 30 * i << "</md><tvd uom=\"m\">"
               << 100 + 29.5 * i << "</tvd><incl uom=\"dega\">" << 1.5 * i << "</incl><azi uom=\"dega\">" << 10 + i
               << ".25</azi><dispNs uom=\"m\">" << 2 * i << "</dispNs><dispEw uom=\"m\">" << i
               << "</dispEw></trajectoryStation>\n";
  trajectory << "</trajectory></trajectorys>\n";
  WriteWholeFile(strDir + "/trajectory.xml", trajectory.str());

  std::ostringstream log;
  log << strHead << "<logs" << strNs << "><log" << strIds << " uid=\"" << kLog
      << "\"><nameWell>Crash 1</nameWell><nameWellbore>Crash bore</nameWellbore><name>Crash log</name>"
      << "<indexType>measured depth</indexType><startIndex uom=\"m\">1000.0</startIndex><endIndex uom=\"m\">"
      << 1000.0 + 0.5 * (kFirstRows - 1) << "</endIndex><indexCurve>DEPT</indexCurve><nullValue>-999.25</nullValue>\n"
      << "<logCurveInfo uid=\"DEPT\"><mnemonic>DEPT</mnemonic><unit>m</unit></logCurveInfo>\n";
  std::string strMnemonics = "DEPT", strUnits = "m";
  for (const std::string& strCurve : kCurves) {
    log << "<logCurveInfo uid=\"" << strCurve << "\"><mnemonic>" << strCurve << "</mnemonic><unit>u" << strCurve
        << "</unit><minIndex uom=\"m\">1000.0</minIndex><maxIndex uom=\"m\">" << 1000.0 + 0.5 * (kFirstRows - 1)
        << "</maxIndex></logCurveInfo>\n";
    strMnemonics += "," + strCurve;
    strUnits += ",u" + strCurve;
  }
  log << "<logData><mnemonicList>" << strMnemonics << "</mnemonicList><unitList>" << strUnits << "</unitList>\n";
  char szRow[160];
  for (int i = 0; i < kFirstRows; ++i) {
    std::snprintf(szRow, sizeof szRow, "<data>%.1f,%.2f,%.3f,%.4f,%.1f</data>\n", 1000.0 + 0.5 * i, 50 + 0.25 * i,
                  2.1 + 0.001 * i, 0.3 - 0.0001 * i, 20.0 + i);
    log << szRow;
  }
  log << "</logData></log></logs>\n";
  WriteWholeFile(strDir + "/log.xml", log.str());
}

// What a crash point line names; "" for any other line.
std::string CrashPointOf(const std::string& strLine) {
  static const std::string kPrefix = "crash-point ";
  return strLine.rfind(kPrefix, 0) == 0 ? strLine.substr(kPrefix.size()) : std::string();
}

// Where a kill is aimed: after the nth line of crash point strPoint (n from 1), plus a random
// delay of at most nWindowMs; or, with no point, at a random moment of the run.
struct CKillPlan {
  std::string strAim;  // the step the kill is meant for, for the log
  std::string strPoint;
  int nOccurrence = 1;
  int nDelayMs = 0;
};

class PassCrashTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    WriteStoreData(m_data.Path().string());
    m_pRig = std::make_unique<CImportTestRig>(m_data.Path().string(), GetParam());
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
  }

  // The one place that starts the program under test: the unattended loop's single-pass form
  // (quorvel-cli sync --once) for the selection into database well strUWI with the settings file
  // strIni.
  bool StartSyncProcess(CChildProcess& child, const std::string& strIni, const std::string& strUWI,
                        bool bCrashPoints) {
    CChildOptions options;
    std::string strPassword = GetParam() == EDriver::SQLite ? "unused" : CDbTestEnvironment::PgPassword();
    std::string strUser = GetParam() == EDriver::SQLite ? "lithovar" : CDbTestEnvironment::PgUser();
    options.arrEnv = {"QUORVEL_STORE_PASSWORD=demo", "QUORVEL_DB_USER=" + strUser, "QUORVEL_DB_PASSWORD=" + strPassword,
                      "QUORVEL_DDE_DIR=" + m_dir.File("dde"), "XDG_STATE_HOME=" + m_dir.File("state")};
    if (bCrashPoints) options.arrEnv.push_back(std::string(CCrashPoint::kEnvironmentName) + "=" + std::to_string(kPauseMs));
    options.strWorkDir = m_dir.Path().string();
    options.bStderrToStdout = true;
    options.bNoTerminal = true;
    std::vector<std::string> arrArgs = {BinPath("quorvel-cli"), "--ini", strIni, "--server", m_pRig->Store().Server(),
                                        "--ca-bundle", m_pRig->Store().CaFile(), "--user", "demo", "sync", "--once", "--well",
                                        kWell, "--uwi", strUWI, "--dsn", CDbTestEnvironment::DSN(GetParam()),
                                        "--wellbore", kWellbore, "--trajectory", kTrajectory, "--log", kLog};
    for (const std::string& strCurve : kCurves) arrArgs.insert(arrArgs.end(), {"--curve", strCurve});
    return child.Start(arrArgs, options);
  }

  // Runs one pass to its end; its exit code and what it printed.
  int RunCleanPass(const std::string& strIni, const std::string& strUWI, std::string& strOut) {
    CChildProcess child;
    if (!StartSyncProcess(child, strIni, strUWI, false)) return -1;
    std::string strLine;
    while (child.ReadLine(strLine, 120000)) strOut += strLine + "\n";
    return child.Wait();
  }

  // Every mark of the settings file strIni must stand at or behind the data it speaks for: the
  // log mark at most the last x of every curve, the trajectory mark at most the deepest station.
  void ExpectMarksNotAhead(const std::string& strIni, const std::string& strUWI, const std::string& strWhen) {
    CProfile profile(strIni);
    double dLogMark = std::atof(profile.GetProfileString(kWell, CWellSettings::kMaxLogKey, "-1").c_str());
    if (dLogMark > 0) {
      for (const std::string& strCurve : kCurves) {
        CStoredCurve curve = m_pRig->ReadCurve(strUWI, strCurve);
        double dLast = curve.arrSamples.empty() ? -1 : curve.arrSamples.back().first;
        EXPECT_LE(dLogMark, dLast + 0.005) << strWhen << ": maxLog is ahead of curve " << strCurve;
      }
    }
    double dTrajMark =
        std::atof(profile.GetProfileString(kWell, CFollowProgress::TrajectoryKey(kTrajectory), "-1").c_str());
    if (dTrajMark > 0) {
      std::vector<CStoredStation> arrStations = m_pRig->ReadStations(strUWI, kTrajectory);
      double dDeepest = arrStations.empty() ? -1 : std::atof(arrStations.back().strMd.c_str());
      EXPECT_LE(dTrajMark, dDeepest + 0.005) << strWhen << ": the trajectory mark is ahead of the stations";
    }
  }

  void SetStoreControl(bool bGrowing, bool bFinal) {
    std::string strGrow = bFinal ? "{\"stations\": 100000, \"rows\": 100000" : "{\"stations\": 1, \"rows\": 2";
    strGrow += ", \"maxStations\": " + std::to_string(kFinalStations) + ", \"maxRows\": " + std::to_string(kFinalRows) + "}";
    // Each pass asks for the whole trajectory, a capped answer at a time, and every answer grows
    // it by one: a small cap would make the trajectory outgrow the passes.
    std::string strControl = "{\"rowCap\": 150, \"stationCap\": 100";
    if (bGrowing) strControl += ", \"grow\": " + strGrow;
    if (!bFinal)
      strControl += ", \"fault\": {\"kind\": \"trickle\", \"interval\": 0.01, \"seconds\": " +
                    std::to_string(kTrickleMs / 1000.0) + "}";
    m_pRig->Store().SetControl(strControl + "}");
  }

  CKillPlan PlanKill(int nKill, std::mt19937& random, int nRunMs) {
    auto uniform = [&random](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
    CKillPlan plan;
    switch (nKill % 5) {
      case 0:  // inside a store request: the trickled answer is still coming
        plan = {"inside a store request", "store-request", uniform(1, 8), kPauseMs + uniform(1, kTrickleMs)};
        break;
      case 1:
        plan = {"between station writes", "station-written", uniform(1, 2), uniform(0, kPauseMs)};
        break;
      case 2:
        plan = {"between curve writes", "curve-written", uniform(1, static_cast<int>(kCurves.size()) - 1),
                uniform(0, kPauseMs)};
        break;
      case 3:
        plan = {"between a database write and its mark", uniform(0, 1) == 0 ? "trajectory-written" : "log-written", 1,
                uniform(0, kPauseMs)};
        break;
      default:
        plan = {"at a random moment", "", 0, uniform(0, nRunMs)};
    }
    return plan;
  }

  CTempDir m_data;
  CTempDir m_dir;
  std::unique_ptr<CImportTestRig> m_pRig;
};

TEST_P(PassCrashTest, KilledPassesLeaveTheDatabaseOfAnUninterruptedRun) {
  unsigned nSeed = kDefaultSeed;
  if (const char* pszSeed = std::getenv("QUORVEL_CRASH_SEED")) nSeed = static_cast<unsigned>(std::strtoul(pszSeed, nullptr, 10));
  std::printf("crash test seed %u (QUORVEL_CRASH_SEED replays it)\n", nSeed);
  std::mt19937 random(nSeed);
  const std::string strIni = m_dir.File("crash.ini");
  const std::string strUWI = m_pRig->NewWell("CRASH");
  SetStoreControl(true, false);

  // Kills until kKills have landed; a run its kill missed (it ended first) is a pass that must
  // succeed on whatever the kills before it left.
  std::map<std::string, int> mapLanded;  // the last crash point reached before each kill
  int nKills = 0, nRuns = 0, nRunMs = 1500, nMisses = 0;
  while (nKills < kKills && nRuns < kMaxRuns && nMisses < kMaxMissesInARow) {
    ++nRuns;
    CKillPlan plan = PlanKill(nKills, random, nRunMs);
    CChildProcess child;
    ASSERT_TRUE(StartSyncProcess(child, strIni, strUWI, true));
    auto tStart = Clock::now();
    std::string strLine, strLast = "(before the pass)", strOut;
    int nSeen = 0;
    bool bEnded = false;
    if (plan.strPoint.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(plan.nDelayMs));
      bEnded = child.HasExited();
    } else {
      for (;;) {
        if (!child.ReadLine(strLine, 60000)) {
          bEnded = true;
          break;
        }
        strOut += strLine + "\n";
        if (CrashPointOf(strLine) == plan.strPoint && ++nSeen == plan.nOccurrence) break;
      }
      if (!bEnded) std::this_thread::sleep_for(std::chrono::milliseconds(plan.nDelayMs));
    }
    if (!bEnded) child.Signal(SIGKILL);
    while (child.ReadLine(strLine, 60000)) strOut += strLine + "\n";
    int nExit = child.Wait();
    for (std::istringstream lines(strOut); std::getline(lines, strLine);)
      if (std::string strPoint = CrashPointOf(strLine); !strPoint.empty()) strLast = strPoint;
    int nMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tStart).count());
    if (bEnded || nExit != -1) {
      // The kill came too late: the pass ran to its end and must have succeeded.
      ASSERT_EQ(nExit, 0) << "run " << nRuns << " after " << nKills << " kills failed:\n" << strOut;
      nRunMs = nMs;
      ++nMisses;
      std::printf("run %3d ended before its kill (%s)\n", nRuns, plan.strAim.c_str());
      continue;
    }
    nMisses = 0;
    ++nKills;
    ++mapLanded[strLast];
    std::printf("kill %2d (run %3d): aimed %s (%s #%d + %d ms), landed after \"%s\", %d ms into the run\n", nKills,
                nRuns, plan.strAim.c_str(), plan.strPoint.c_str(), plan.nOccurrence, plan.nDelayMs, strLast.c_str(), nMs);
    ExpectMarksNotAhead(strIni, strUWI, "after kill " + std::to_string(nKills));
    if (HasFailure()) return;
  }
  ASSERT_GE(nKills, kKills) << "only " << nKills << " of " << nRuns << " runs were killed";
  // Each step was hit: a kill that lands elsewhere proves less than it seems.
  for (const char* pszStep : {"store-request", "station-written", "curve-written", "trajectory-written", "log-written"})
    EXPECT_GT(mapLanded[pszStep], 0) << "no kill landed after " << pszStep;

  // The store reaches its final size, then one clean pass; then the reference from nothing.
  SetStoreControl(true, true);
  std::string strOut;
  ASSERT_EQ(RunCleanPass(strIni, strUWI, strOut), 0) << strOut;
  SetStoreControl(false, true);
  const std::string strReferenceIni = m_dir.File("reference.ini");
  const std::string strReferenceUWI = m_pRig->NewWell("REFERENCE");
  strOut.clear();
  ASSERT_EQ(RunCleanPass(strReferenceIni, strReferenceUWI, strOut), 0) << strOut;

  for (const std::string& strCurve : kCurves) {
    SCOPED_TRACE("curve " + strCurve);
    CStoredCurve crashed = m_pRig->ReadCurve(strUWI, strCurve);
    CStoredCurve reference = m_pRig->ReadCurve(strReferenceUWI, strCurve);
    EXPECT_EQ(reference.arrSamples.size(), static_cast<size_t>(kFinalRows));
    EXPECT_TRUE(crashed.arrBytes == reference.arrBytes)
        << crashed.arrSamples.size() << " samples after the kills, " << reference.arrSamples.size() << " in the reference";
    EXPECT_EQ(crashed.strUnits, reference.strUnits);
    EXPECT_EQ(crashed.strNullValue, reference.strNullValue);
  }
  std::vector<CStoredStation> arrCrashed = m_pRig->ReadStations(strUWI, kTrajectory);
  std::vector<CStoredStation> arrReference = m_pRig->ReadStations(strReferenceUWI, kTrajectory);
  EXPECT_EQ(arrReference.size(), static_cast<size_t>(kFinalStations));
  ASSERT_EQ(arrCrashed.size(), arrReference.size());
  for (size_t i = 0; i < arrCrashed.size(); ++i) {
    const CStoredStation& a = arrCrashed[i];
    const CStoredStation& b = arrReference[i];
    EXPECT_TRUE(a.strMd == b.strMd && a.strTvd == b.strTvd && a.strIncl == b.strIncl && a.strAzi == b.strAzi &&
                a.strNs == b.strNs && a.strEw == b.strEw && a.strAlignment == b.strAlignment)
        << "station " << i << ": md " << a.strMd << " / " << b.strMd;
  }
  EXPECT_EQ(m_pRig->ReadSurveyHeader(strUWI, kTrajectory), m_pRig->ReadSurveyHeader(strReferenceUWI, kTrajectory));
  CProfile crashed(strIni), reference(strReferenceIni);
  for (const std::string& strKey : {std::string(CWellSettings::kMaxLogKey), std::string(CWellSettings::kMaxTrajKey),
                                    CFollowProgress::TrajectoryKey(kTrajectory)})
    EXPECT_EQ(crashed.GetProfileString(kWell, strKey, "<missing>"), reference.GetProfileString(kWell, strKey, "<missing>"))
        << strKey;
}

INSTANTIATE_TEST_SUITE_P(Drivers, PassCrashTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& row) { return DriverName(row.param); });

}  // namespace
