// The trajectory import's cost against the length of the trajectory: passes over a trajectory of
// 10,000 stations beside one of 100, both already stored, on the HTTPS test store on loopback into
// a SQLite file database and a throw-away PostgreSQL server through unixODBC:
//  - IdlePass: nothing new in the store;
//  - OneNewStation: one station more below the deepest (added by a request of its own before the
//    timed pass, so that the test store's own cost of growing the trajectory is not counted).
// Figures only: milliseconds per pass, and per pass the requests, the bytes sent to the store
// (request heads and bodies as the store logged them) and the answer bytes on the wire.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "benchdatabases.h"
#include "benchstoresession.h"
#include "tempdir.h"
#include "teststoreprocess.h"
#include "common/profile.h"
#include "db/dynadatabase.h"
#include "transfer/followprogress.h"
#include "transfer/importselection.h"
#include "transfer/storequery.h"
#include "transfer/trajectoryimporter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kWell[] = "W-TBENCH";
constexpr char kWellbore[] = "WB-TBENCH";

double Seconds(Clock::time_point tStart) { return std::chrono::duration<double>(Clock::now() - tStart).count(); }

std::string TrajectoryUid(int nStations) { return "T-" + std::to_string(nStations); }

// A trajectory of nStations stations 10 m apart, in metres, as a real survey lists them.
std::string TrajectoryXml(int nStations) {
  std::ostringstream out;
  out << "  <trajectory uidWell=\"" << kWell << "\" uidWellbore=\"" << kWellbore << "\" uid=\""
      << TrajectoryUid(nStations) << "\"><nameWell>Bench</nameWell><nameWellbore>Bench bore</nameWellbore><name>"
      << nStations << " stations</name><mdMn uom=\"m\">10</mdMn><mdMx uom=\"m\">" << nStations * 10
      << "</mdMx><serviceCompany>Bench Surveys</serviceCompany>\n";
  for (int i = 1; i <= nStations; ++i)
    out << "    <trajectoryStation uid=\"S" << i << "\"><typeTrajStation>MWD</typeTrajStation><md uom=\"m\">" << i * 10
        << "</md><tvd uom=\"m\">" << i * 9.5 << "</tvd><incl uom=\"dega\">" << (i % 90) * 0.5
        << "</incl><azi uom=\"dega\">" << (i % 360) << "</azi><dispNs uom=\"m\">" << i * 0.75
        << "</dispNs><dispEw uom=\"m\">" << i * -0.25 << "</dispEw><dls uom=\"dega/30m\">0.3</dls></trajectoryStation>\n";
  out << "  </trajectory>\n";
  return out.str();
}

void WriteStoreData(const std::string& strDir) {
  const std::string strNs = "xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";
  WriteWholeFile(strDir + "/well.xml", "<wells " + strNs + "><well uid=\"" + kWell + "\"><name>Bench</name></well></wells>\n");
  WriteWholeFile(strDir + "/wellbore.xml", "<wellbores " + strNs + "><wellbore uidWell=\"" + kWell + "\" uid=\"" +
                                               kWellbore + "\"><nameWell>Bench</nameWell><name>Bench bore</name>"
                                               "</wellbore></wellbores>\n");
  WriteWholeFile(strDir + "/trajectory.xml",
                 "<trajectorys " + strNs + ">\n" + TrajectoryXml(100) + TrajectoryXml(10000) + "</trajectorys>\n");
}

// The store, its session, and both databases with the schema, made once.
class CRig {
 public:
  static CRig& Get() {
    static CRig s_rig;
    return s_rig;
  }

  const std::string& Problem() const { return m_strProblem; }
  // Why database nDb (0 SQLite, 1 PostgreSQL) cannot be used; "" when it can.
  const std::string& DatabaseProblem(int nDb) const { return m_pDatabases->Problem(nDb); }
  CTestStoreProcess& Store() { return *m_pStore; }

  // An importer for database nDb, with the selection of one trajectory and its progress.
  struct CFollowed {
    std::unique_ptr<CTrajectoryImporter> pImporter;
    CImportSelection selection;
    CFollowProgress progress;
    std::string strUWI;
  };
  std::unique_ptr<CFollowed> Follow(int nDb, int nStations, const std::string& strUWI) {
    auto pFollowed = std::make_unique<CFollowed>();
    pFollowed->pImporter =
        std::make_unique<CTrajectoryImporter>(m_pSession->Query(), m_pDatabases->Database(nDb), m_profile);
    pFollowed->selection.strWellUid = kWell;
    pFollowed->selection.strWellboreUid = kWellbore;
    pFollowed->selection.arrTrajectoryUids = {TrajectoryUid(nStations)};
    pFollowed->progress.Reset(kWell, -1, -1);
    pFollowed->strUWI = strUWI;
    return pFollowed;
  }

  // The store adds a station below the deepest of the trajectory of nStations; asked for none of
  // them, so the answer is short.
  bool AddStation(int nStations) {
    m_pStore->SetControl(R"({"grow": {"stations": 1}})");
    CResult<CQueryAnswer> answer = m_pSession->Query().GetFromStore(
        "trajectory",
        "<trajectorys><trajectory uid='" + TrajectoryUid(nStations) + "' uidWell='" + kWell + "' uidWellbore='" +
            kWellbore + "'><mdMn uom='m'>1e9</mdMn></trajectory></trajectorys>",
        EReturnElements::All);
    m_pStore->SetControl("{}");
    return answer.IsOk();
  }

 private:
  CRig() {
    WriteStoreData(m_data.Path().string());
    m_pStore = std::make_unique<CTestStoreProcess>("teststore.py", std::vector<std::string>{"--data", m_data.Path().string()});
    if (!m_pStore->IsRunning()) {
      m_strProblem = "test store: " + m_pStore->StartError();
      return;
    }
    m_profile.SetPath(m_dir.File("LITHOVAR32.INI"));
    m_pSession = std::make_unique<CBenchStoreSession>(m_pStore->Server(), m_pStore->CaFile(), m_dir.Path().string());
    if (!m_pSession->Problem().empty()) {
      m_strProblem = m_pSession->Problem();
      return;
    }
    m_pDatabases = std::make_unique<CBenchDatabases>(m_dir.Path().string());
  }
  CTempDir m_dir;
  CTempDir m_data;
  CProfile m_profile;
  std::unique_ptr<CTestStoreProcess> m_pStore;
  std::unique_ptr<CBenchStoreSession> m_pSession;
  std::unique_ptr<CBenchDatabases> m_pDatabases;
  std::string m_strProblem;
};

// What the store logged for requests nFrom..nTo: bytes received (head and body) and sent (answer
// bodies on the wire).
struct CWireBytes {
  long long nRequest = 0;
  long long nAnswer = 0;
};
CWireBytes WireBytes(CTestStoreProcess& store, int nFrom, int nTo) {
  CWireBytes bytes;
  for (int n = nFrom; n <= nTo; ++n) {
    bytes.nRequest += static_cast<long long>(store.RequestHead(n).size() + store.RequestBody(n).size());
    bytes.nAnswer += store.RequestAnswer(n).nBodyBytes;
  }
  return bytes;
}

// Passes over an already stored trajectory of N stations (argument 1) into database argument 0;
// with bGrow one station is added before each pass.
void RunPasses(benchmark::State& state, bool bGrow) {
  CRig& rig = CRig::Get();
  int nDb = static_cast<int>(state.range(0));
  int nStations = static_cast<int>(state.range(1));
  if (!rig.Problem().empty()) return state.SkipWithError(rig.Problem().c_str());
  if (!rig.DatabaseProblem(nDb).empty()) return state.SkipWithError(rig.DatabaseProblem(nDb).c_str());
  static int s_nRun = 0;
  std::string strUWI = "TBENCH-" + std::to_string(++s_nRun);
  std::unique_ptr<CRig::CFollowed> pFollowed = rig.Follow(nDb, nStations, strUWI);
  rig.Store().SetControl("{}");
  CTrajectoryImportReport first = pFollowed->pImporter->ImportTrajectories(pFollowed->selection, strUWI, pFollowed->progress);
  if (!first.AllOk() || first.arrTrajectories.at(0).nStationsAdded < nStations)
    return state.SkipWithError("the first pass did not store the trajectory");
  CWireBytes total;
  int nRequests = 0;
  for (auto _ : state) {
    if (bGrow && !rig.AddStation(nStations)) return state.SkipWithError("the store added no station");
    int nFrom = rig.Store().RequestCount() + 1;
    auto tStart = Clock::now();
    CTrajectoryImportReport report =
        pFollowed->pImporter->ImportTrajectories(pFollowed->selection, strUWI, pFollowed->progress);
    state.SetIterationTime(Seconds(tStart));
    if (!report.AllOk() || report.arrTrajectories.at(0).nStationsAdded != (bGrow ? 1 : 0))
      return state.SkipWithError("the pass failed or did not bring what the store added");
    CWireBytes bytes = WireBytes(rig.Store(), nFrom, rig.Store().RequestCount());
    total.nRequest += bytes.nRequest;
    total.nAnswer += bytes.nAnswer;
    nRequests += report.nRequests;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["stations"] = nStations;
  state.counters["requests"] = nRequests / n;
  state.counters["request_bytes"] = static_cast<double>(total.nRequest) / n;
  state.counters["answer_bytes"] = static_cast<double>(total.nAnswer) / n;
}

void BM_TrajectoryIdlePass(benchmark::State& state) { RunPasses(state, false); }
void BM_TrajectoryOneNewStation(benchmark::State& state) { RunPasses(state, true); }

// Argument 0 names the database (0 SQLite, 1 PostgreSQL), argument 1 the trajectory's stations.
BENCHMARK(BM_TrajectoryIdlePass)
    ->ArgNames({"pg", "stations"})
    ->ArgsProduct({{0, 1}, {100, 10000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_TrajectoryOneNewStation)
    ->ArgNames({"pg", "stations"})
    ->ArgsProduct({{0, 1}, {100, 10000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
