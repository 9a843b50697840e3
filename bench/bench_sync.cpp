// quorvel-cli sync following 50 wells from job files over one HTTPS test store on loopback, into
// SQLite and PostgreSQL through unixODBC, beside the same program following one well: the time of
// an idle round (every well's pass finds nothing new) against 50 x one well's idle pass, and the
// resident memory each further followed well costs. The program runs as a process of its own with
// no wait between rounds; a round is timed from its first pass line to its last as they arrive on
// standard output, its memory read from /proc/<pid>/status after the idle rounds. Figures only.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "benchdatabases.h"
#include "childprocess.h"
#include "tempdir.h"
#include "teststoreprocess.h"
#include "db/sqlparam.h"
#include "transfer/selectionfile.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCurves = 6;
constexpr int kRows = 200;
constexpr int kStations = 20;
constexpr int kMostWells = 50;
constexpr int kIdleRounds = 3;

std::string WellUid(int n) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "W-S%02d", n);
  return sz;
}

// Well n of the store: one wellbore, one log of 6 curves and kRows rows, one trajectory.
void WriteStoreData(const std::string& strDir) {
  const std::string strNs = "xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";
  std::ostringstream wells, wellbores, logs, trajectories;
  wells << "<wells " << strNs << ">\n";
  wellbores << "<wellbores " << strNs << ">\n";
  logs << "<logs " << strNs << ">\n";
  trajectories << "<trajectorys " << strNs << ">\n";
  for (int n = 1; n <= kMostWells; ++n) {
    std::string strWell = WellUid(n);
    std::string strIds = "uidWell=\"" + strWell + "\" uidWellbore=\"WB-" + strWell + "\"";
    wells << "<well uid=\"" << strWell << "\"><name>Sync " << n << "</name><numAPI>SYNC-" << n << "</numAPI></well>\n";
    wellbores << "<wellbore uidWell=\"" << strWell << "\" uid=\"WB-" << strWell << "\"><nameWell>Sync " << n
              << "</nameWell><name>Main bore</name></wellbore>\n";
    logs << "<log " << strIds << " uid=\"L-" << strWell << "\"><nameWell>Sync " << n
         << "</nameWell><nameWellbore>Main bore</nameWellbore><name>Depth log</name><indexType>measured depth"
            "</indexType><startIndex uom=\"m\">1000</startIndex><endIndex uom=\"m\">"
         << 1000 + (kRows - 1) << "</endIndex><direction>increasing</direction><indexCurve>DEPT</indexCurve>"
         << "<logCurveInfo uid=\"DEPT\"><mnemonic>DEPT</mnemonic><unit>m</unit></logCurveInfo>";
    std::string strMnemonics = "DEPT";
    for (int k = 1; k <= kCurves; ++k) {
      logs << "<logCurveInfo uid=\"C" << k << "\"><mnemonic>C" << k << "</mnemonic><unit>gAPI</unit><minIndex uom=\"m\">"
           << 1000 << "</minIndex><maxIndex uom=\"m\">" << 1000 + (kRows - 1) << "</maxIndex></logCurveInfo>";
      strMnemonics += ",C" + std::to_string(k);
    }
    logs << "<logData><mnemonicList>" << strMnemonics << "</mnemonicList>";
    for (int i = 0; i < kRows; ++i) {
      logs << "<data>" << 1000 + i;
      for (int k = 1; k <= kCurves; ++k) logs << ',' << (i % 100) * 0.5 + k;
      logs << "</data>";
    }
    logs << "</logData></log>\n";
    trajectories << "<trajectory " << strIds << " uid=\"T-" << strWell << "\"><nameWell>Sync " << n
                 << "</nameWell><nameWellbore>Main bore</nameWellbore><name>Survey</name>";
    for (int i = 1; i <= kStations; ++i)
      trajectories << "<trajectoryStation uid=\"S" << i << "\"><typeTrajStation>MWD</typeTrajStation><md uom=\"m\">"
                   << i * 30 << "</md><tvd uom=\"m\">" << i * 30 << "</tvd><incl uom=\"dega\">1</incl>"
                   << "<azi uom=\"dega\">2</azi></trajectoryStation>";
    trajectories << "</trajectory>\n";
  }
  WriteWholeFile(strDir + "/well.xml", wells.str() + "</wells>\n");
  WriteWholeFile(strDir + "/wellbore.xml", wellbores.str() + "</wellbores>\n");
  WriteWholeFile(strDir + "/log.xml", logs.str() + "</logs>\n");
  WriteWholeFile(strDir + "/trajectory.xml", trajectories.str() + "</trajectorys>\n");
}

// A figure of /proc/<pid>/status in megabytes; 0 when it cannot be read.
double StatusMegabytes(pid_t nPid, const std::string& strField) {
  std::ifstream status("/proc/" + std::to_string(nPid) + "/status");
  for (std::string strLine; std::getline(status, strLine);)
    if (strLine.rfind(strField + ":", 0) == 0) return std::atof(strLine.c_str() + strField.size() + 1) / 1024.0;
  return 0.0;
}

// What one run of sync over some wells measured.
struct CSyncRun {
  std::string strProblem;  // why it did not measure
  double dIdleRoundSeconds = 0;  // mean over the idle rounds
  double dResidentMB = 0;        // after the idle rounds
};

// The store, both databases, and the selection files, made once.
class CRig {
 public:
  static CRig& Get() {
    static CRig s_rig;
    return s_rig;
  }
  const std::string& Problem() const { return m_strProblem; }
  const std::string& DatabaseProblem(int nDb) const { return m_pDatabases->Problem(nDb); }

  // Runs sync over the first nWells wells into new database wells of database nDb: one round
  // fetches everything, then kIdleRounds rounds find nothing new.
  CSyncRun Run(int nDb, int nWells) {
    CSyncRun run;
    const std::string strRun = "r" + std::to_string(++m_nRuns);
    std::vector<std::string> arrArgs = {BinPath("quorvel-cli"), "--ini", m_dir.File(strRun + ".ini"), "--server",
                                        m_pStore->Server(), "--ca-bundle", m_pStore->CaFile(), "--user", "demo",
                                        "sync", "--interval-seconds", "0"};
    for (int n = 1; n <= nWells; ++n) {
      std::string strUWI = "SYNC-" + strRun + "-" + std::to_string(n);
      CStatus status = m_pDatabases->Database(nDb).ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES (?, ?)",
                                                              {CSqlParam::Text(strUWI), CSqlParam::Text("Sync bench")});
      if (!status.IsOk()) {
        run.strProblem = status.ToString();
        return run;
      }
      std::string strJob = m_dir.File(strRun + "-" + std::to_string(n) + ".job");
      WriteWholeFile(strJob, "[Job]\nwell=" + WellUid(n) + "\nuwi=" + strUWI + "\ndsn=" + CBenchDatabases::DSN(nDb) +
                                 "\nselection=" + m_dir.File(WellUid(n) + ".wst") + "\n");
      arrArgs.insert(arrArgs.end(), {"--job", strJob});
    }
    CChildOptions options;
    options.arrEnv = {"QUORVEL_STORE_PASSWORD=demo", "QUORVEL_DB_USER=" + m_pDatabases->User(nDb),
                      "QUORVEL_DB_PASSWORD=" + m_pDatabases->Password(nDb), "QUORVEL_DDE_DIR=" + m_dir.File("dde"),
                      "XDG_RUNTIME_DIR=" + m_dir.Path().string(), "XDG_STATE_HOME=" + m_dir.File("state")};
    options.strWorkDir = m_dir.Path().string();
    options.strStderrFile = m_dir.File(strRun + ".err");
    options.bNoTerminal = true;
    CChildProcess sync;
    if (!sync.Start(arrArgs, options)) {
      run.strProblem = "quorvel-cli did not start";
      return run;
    }
    // Pass lines start with their time; a pass's detail lines are indented beneath it.
    auto nextPass = [&](std::string& strLine) {
      do {
        if (!sync.ReadLine(strLine, 600000)) return false;
      } while (strLine.starts_with(" "));
      return true;
    };
    std::string strLine;
    Clock::time_point tRoundEnd;
    double dIdle = 0;
    for (int nRound = 0; nRound <= kIdleRounds; ++nRound) {
      for (int n = 0; n < nWells; ++n) {
        if (!nextPass(strLine)) {
          run.strProblem = "sync ended early: " + ReadWholeFile(options.strStderrFile);
          sync.Stop();
          return run;
        }
        if (strLine.find(" 0 failures") == std::string::npos) run.strProblem = "a pass failed: " + strLine;
        if (nRound > 0 && strLine.find(" 0 samples written") == std::string::npos)
          run.strProblem = "an idle round wrote samples: " + strLine;
      }
      Clock::time_point tNow = Clock::now();
      if (nRound > 0) dIdle += std::chrono::duration<double>(tNow - tRoundEnd).count();
      tRoundEnd = tNow;
    }
    run.dResidentMB = StatusMegabytes(sync.Pid(), "VmRSS");
    run.dIdleRoundSeconds = dIdle / kIdleRounds;
    sync.Signal(SIGTERM);
    sync.Wait();
    return run;
  }

 private:
  CRig() {
    WriteStoreData(m_data.Path().string());
    m_pStore = std::make_unique<CTestStoreProcess>("teststore.py", std::vector<std::string>{"--data", m_data.Path().string()});
    if (!m_pStore->IsRunning()) {
      m_strProblem = "test store: " + m_pStore->StartError();
      return;
    }
    m_pDatabases = std::make_unique<CBenchDatabases>(m_dir.Path().string());
    for (int n = 1; n <= kMostWells; ++n) {
      CSelectionFile selection;
      selection.m_strWellbore = "WB-" + WellUid(n);
      selection.m_strTrajectory = "T-" + WellUid(n);
      selection.m_strLog = "L-" + WellUid(n);
      for (int k = 1; k <= kCurves; ++k) selection.m_arrCurves.push_back("C" + std::to_string(k) + "--");
      if (CStatus status = selection.Save(m_dir.File(WellUid(n) + ".wst")); !status.IsOk()) m_strProblem = status.ToString();
    }
  }

  CTempDir m_dir;
  CTempDir m_data;
  std::unique_ptr<CTestStoreProcess> m_pStore;
  std::unique_ptr<CBenchDatabases> m_pDatabases;
  int m_nRuns = 0;
  std::string m_strProblem;
};

// One well, then 50 wells, into database argument 0 (0 SQLite, 1 PostgreSQL).
void BM_SyncIdleRound(benchmark::State& state) {
  CRig& rig = CRig::Get();
  if (!rig.Problem().empty()) return state.SkipWithError(rig.Problem().c_str());
  int nDb = static_cast<int>(state.range(0));
  if (!rig.DatabaseProblem(nDb).empty()) return state.SkipWithError(rig.DatabaseProblem(nDb).c_str());
  CSyncRun one, all;
  for (auto _ : state) {
    one = rig.Run(nDb, 1);
    if (!one.strProblem.empty()) return state.SkipWithError(one.strProblem.c_str());
    all = rig.Run(nDb, kMostWells);
    if (!all.strProblem.empty()) return state.SkipWithError(all.strProblem.c_str());
    state.SetIterationTime(all.dIdleRoundSeconds);
  }
  state.counters["wells"] = kMostWells;
  state.counters["idle_pass_1_well_s"] = one.dIdleRoundSeconds;
  state.counters["idle_round_50_wells_s"] = all.dIdleRoundSeconds;
  state.counters["round_per_50_passes"] = all.dIdleRoundSeconds / (kMostWells * one.dIdleRoundSeconds);  // goal <= 1
  state.counters["rss_1_well_MB"] = one.dResidentMB;
  state.counters["rss_50_wells_MB"] = all.dResidentMB;
  state.counters["rss_per_well_MB"] = (all.dResidentMB - one.dResidentMB) / (kMostWells - 1);
}

BENCHMARK(BM_SyncIdleRound)->ArgNames({"pg"})->Args({0})->Args({1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
