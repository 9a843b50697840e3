// A long unattended run: 1,000 passes of the pass core, one after the other with no wait between
// them, against the HTTPS test store on loopback while it grows (a log of 2 curves and a
// trajectory), into a SQLite file database through unixODBC, with one selection frozen once as
// the window does. Figures only, as counters: resident memory (VmRSS), open file descriptors and
// open ODBC statements after pass 10, 100 and 1,000, and the mean pass time over the first and the
// last ten passes. Goals: memory flat within 5 %, descriptors and statements constant.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "sqlscript.h"
#include "tempdir.h"
#include "teststoreprocess.h"
#include "common/profile.h"
#include "db/dynadatabase.h"
#include "transfer/selectionrules.h"
#include "transfer/updateobject.h"
#include "transfer/updatepass.h"
#include "witsml/datatreelister.h"
#include "transfer/sessionstorequery.h"
#include "witsml/storestack.h"
#include "witsml/wellobj.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPasses = 1000;
constexpr char kWell[] = "W-SOAK";
constexpr char kWellbore[] = "WB-SOAK";
constexpr char kUWI[] = "SOAK-1";

// VmRSS of this process in kB; 0 when /proc cannot tell.
double ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string strLine; std::getline(status, strLine);)
    if (strLine.rfind("VmRSS:", 0) == 0) return std::atof(strLine.c_str() + 6);
  return 0;
}

// CPU seconds this process has used: the pass's own work, without the store's (another process).
double CpuSeconds() {
  timespec time{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Entries of /proc/self/fd, less the one the listing itself holds open.
int OpenDescriptors() {
  DIR* pDir = ::opendir("/proc/self/fd");
  if (pDir == nullptr) return -1;
  int nCount = 0;
  while (dirent* pEntry = ::readdir(pDir))
    if (pEntry->d_name[0] != '.') ++nCount;
  ::closedir(pDir);
  return nCount - 1;
}

void WriteStoreData(const std::string& strDir) {
  const std::string strHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string strNs = " xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";
  const std::string strIds = std::string(" uidWell=\"") + kWell + "\" uidWellbore=\"" + kWellbore + "\"";
  WriteWholeFile(strDir + "/well.xml", strHead + "<wells" + strNs + "><well uid=\"" + kWell +
                                           "\"><name>Soak 1</name><numAPI>SOAK-0001</numAPI></well></wells>\n");
  WriteWholeFile(strDir + "/wellbore.xml", strHead + "<wellbores" + strNs + "><wellbore uidWell=\"" + kWell +
                                               "\" uid=\"" + kWellbore +
                                               "\"><nameWell>Soak 1</nameWell><name>Soak bore</name></wellbore></wellbores>\n");
  std::ostringstream trajectory;
  trajectory << strHead << "<trajectorys" << strNs << "><trajectory" << strIds
             << " uid=\"T-SOAK\"><nameWell>Soak 1</nameWell><nameWellbore>Soak bore</nameWellbore><name>Survey</name>"
             << "<mdMn uom=\"m\">100</mdMn><mdMx uom=\"m\">160</mdMx>";
  for (int i = 0; i < 3; ++i)
    trajectory << "<trajectoryStation uid=\"S" << i << "\"><md uom=\"m\">" << 100 + 30 * i << "</md><tvd uom=\"m\">"
               << 100 + 29 * i << "</tvd><incl uom=\"dega\">" << i << "</incl><azi uom=\"dega\">12.5</azi>"
               << "</trajectoryStation>";
  trajectory << "</trajectory></trajectorys>\n";
  WriteWholeFile(strDir + "/trajectory.xml", trajectory.str());
  std::ostringstream log;
  log << strHead << "<logs" << strNs << "><log" << strIds
      << " uid=\"L-SOAK\"><nameWell>Soak 1</nameWell><nameWellbore>Soak bore</nameWellbore><name>Soak log</name>"
      << "<indexType>measured depth</indexType><startIndex uom=\"m\">1000</startIndex><endIndex uom=\"m\">1024.5"
      << "</endIndex><indexCurve>DEPT</indexCurve><nullValue>-999.25</nullValue>"
      << "<logCurveInfo uid=\"DEPT\"><mnemonic>DEPT</mnemonic><unit>m</unit></logCurveInfo>";
  for (const char* pszCurve : {"C1", "C2"})
    log << "<logCurveInfo uid=\"" << pszCurve << "\"><mnemonic>" << pszCurve << "</mnemonic><unit>gAPI</unit>"
        << "<minIndex uom=\"m\">1000</minIndex><maxIndex uom=\"m\">1024.5</maxIndex></logCurveInfo>";
  log << "<logData><mnemonicList>DEPT,C1,C2</mnemonicList><unitList>m,gAPI,gAPI</unitList>";
  char szRow[128];
  for (int i = 0; i < 50; ++i) {
    std::snprintf(szRow, sizeof szRow, "<data>%.1f,%.2f,%.2f</data>", 1000 + 0.5 * i, 50 + 0.25 * i, 2 + 0.01 * i);
    log << szRow;
  }
  log << "</logData></log></logs>\n";
  WriteWholeFile(strDir + "/log.xml", log.str());
}

void BM_SoakPasses(benchmark::State& state) {
  CTempDir dir, data;
  WriteStoreData(data.Path().string());
  CTestStoreProcess store("teststore.py", {"--data", data.Path().string()});
  if (!store.IsRunning()) return state.SkipWithError(("test store: " + store.StartError()).c_str());

  // The SQLite database through a private odbcinst.ini / odbc.ini.
  WriteWholeFile(dir.File("odbcinst.ini"),
                 std::string("[Quorvel SQLite3]\nDriver=") + QUORVEL_ODBC_DRIVER_DIR + "/libsqlite3odbc.so\n");
  WriteWholeFile(dir.File("odbc.ini"), "[Lithovar Soak]\nDriver=Quorvel SQLite3\nDatabase=" + dir.File("soak.db") +
                                           "\nTimeout=5000\n");
  setenv("ODBCSYSINI", dir.Path().c_str(), 1);
  setenv("ODBCINI", dir.File("odbc.ini").c_str(), 1);
  CDynaDatabase database;
  CResult<bool> open =
      database.Open("Lithovar Soak", false, false, CDynaDatabase::BuildConnectString("lithovar", "unused"), false);
  if (!open.IsOk() || !open.Value()) return state.SkipWithError(("SQLite: " + open.Status().ToString()).c_str());
  if (CStatus status = RunSqlScript(database, std::string(QUORVEL_SOURCE_DIR) + "/tools/db/schema-sqlite.sql");
      !status.IsOk())
    return state.SkipWithError(status.ToString().c_str());
  // A pass writes only into a well the well table holds.
  if (CStatus status = database.ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES (?, ?)",
                                           {CSqlParam::Text(kUWI), CSqlParam::Text("Soak well")});
      !status.IsOk())
    return state.SkipWithError(status.ToString().c_str());

  // The store as the window reaches it, and the selection frozen once.
  CStoreSettings settings;
  settings.strCaBundle = store.CaFile();
  settings.strTransportLogPath = dir.File("witlog.txt");
  CStoreStack stack(settings);
  (void)stack.Session().SetServer(store.Server());
  stack.Session().SetCredentials("demo", "demo");
  if (stack.Session().Connect().eResult != EConnectResult::WellsListed)
    return state.SkipWithError("the store listed no wells");
  const CWellObj* pWell = nullptr;
  for (const CWellObj& well : stack.Session().Wells())
    if (well.uid == kWell) pWell = &well;
  if (pWell == nullptr) return state.SkipWithError("the store did not list the soak well");
  CDataTreeLister lister(stack.Session());
  CDataTreeNode tree = lister.ListWellData(*pWell);
  for (CDataTreeNode& wellbore : tree.arrChildren) {
    wellbore.bTicked = true;
    for (CDataTreeNode& item : wellbore.arrChildren) {
      item.bTicked = item.eKind != EDataKind::Rig;
      for (CDataTreeNode& curve : item.arrChildren) curve.bTicked = curve.strMnemonic != "DEPT";
    }
  }
  CUpdateObject update;
  if (!CSelectionRules::CheckSelection(&tree, pWell, -1, -1, update).bUsable || update.m_arrCurves.size() != 2)
    return state.SkipWithError("the soak selection is not usable");
  CProfile profile(dir.File("LITHOVAR32.INI"));
  CSessionStoreQuery query(stack.Session());

  for (auto _ : state) {
    double dStartSeconds = 0, dEndSeconds = 0, dStartCpu = 0, dEndCpu = 0;
    long long nSamples = 0, nStations = 0;
    for (int nPass = 1; nPass <= kPasses; ++nPass) {
      // Every other pass's requests add a log row each (the test store works through every row
      // of a log on each request, so faster growth would time the store rather than the pass);
      // every tenth pass's add a station too, as surveys come far less often than log rows.
      store.SetControl(nPass % 10 == 0  ? "{\"grow\": {\"rows\": 1, \"stations\": 1}}"
                       : nPass % 2 == 0 ? "{\"grow\": {\"rows\": 1}}"
                                        : "{}");
      auto tStart = Clock::now();
      double dCpu = CpuSeconds();
      CPassReport report = CUpdatePass(query, database, profile, [](const std::string&) { return false; }).Run(update, kUWI);
      double dSeconds = std::chrono::duration<double>(Clock::now() - tStart).count();
      dCpu = CpuSeconds() - dCpu;
      if (report.HasFailures()) return state.SkipWithError(("pass " + std::to_string(nPass) + ": " + report.SummaryLine()).c_str());
      for (const CCurveImportResult& curve : report.log.arrCurves) nSamples += curve.nSamplesWritten;
      for (const CTrajectoryResult& result : report.trajectories.arrTrajectories) nStations += result.nStationsAdded;
      if (nPass <= 10) {
        dStartSeconds += dSeconds;
        dStartCpu += dCpu;
      }
      if (nPass > kPasses - 10) {
        dEndSeconds += dSeconds;
        dEndCpu += dCpu;
      }
      if (nPass == 10 || nPass == 100 || nPass == kPasses) {
        std::string strAt = "@" + std::to_string(nPass);
        state.counters["rss_MB" + strAt] = ResidentKb() / 1024.0;
        state.counters["fds" + strAt] = OpenDescriptors();
        state.counters["stmts" + strAt] = database.GetOpenStatementCount();
      }
    }
    state.counters["pass_ms_first10"] = dStartSeconds * 100.0;  // mean of 10, in ms
    state.counters["pass_ms_last10"] = dEndSeconds * 100.0;
    state.counters["pass_cpu_ms_first10"] = dStartCpu * 100.0;  // this process only, the store not counted
    state.counters["pass_cpu_ms_last10"] = dEndCpu * 100.0;
    state.counters["samples_written"] = static_cast<double>(nSamples);
    state.counters["stations_added"] = static_cast<double>(nStations);
    state.counters["store_requests"] = store.RequestCount();
  }
  state.counters["rss_growth_pct"] =
      100.0 * (state.counters["rss_MB@1000"] - state.counters["rss_MB@10"]) / state.counters["rss_MB@10"];  // goal <= 5
}

// One run of 1,000 passes, whatever --benchmark_min_time asks.
BENCHMARK(BM_SoakPasses)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
