// A followed log streamed over ETP (the ETP test peer on loopback, CLogStreamer) into a SQLite file
// database and a throw-away PostgreSQL server through unixODBC, beside the SOAP pass of the same
// data from the same peer (its SOAP side serves the same logs from the same memory):
//  - Latency: the peer grows a log by the clock, a row every 30 ms; 1,000 rows come live at the
//    shipped batch time, by the streamer's own loop (StartLive, then Step after Step) and by the
//    runner's thread the front ends use. A row's latency runs from when the peer took it
//    for the stream (its etp-live.jsonl) to the commit of the batch that wrote it
//    (CLogStreamBatch::tWritten): median and 99th percentile in ms, goals 1 s and 2 s.
//  - History: 6 curves x 100,000 rows caught up by range requests (Connect + CatchUp into an empty
//    well), beside a SOAP first pass of the same log into another well: both times and the ratio,
//    goal <= 1.0.
//  - CPU: this process's CPU time (getrusage, all threads) per 100,000 points written, over the
//    history runs and the live run. The peer runs in a process of its own: its CPU time over each
//    side is reported apart, since the test peer (Python, one thread) is slower than a real store.
// Figures only.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "benchdatabases.h"
#include "benchstoredata.h"
#include "benchstoresession.h"
#include "etppeerprocess.h"
#include "tempdir.h"
#include "common/profile.h"
#include "db/digitalcurveset.h"
#include "db/sqlparam.h"
#include "etp/websocketsettings.h"
#include "transfer/logstreambatch.h"
#include "transfer/logstreamer.h"
#include "transfer/logstreamrunner.h"
#include "transfer/logstreamsettings.h"
#include "transfer/updatepass.h"

namespace {

using Clock = std::chrono::steady_clock;
using WallClock = std::chrono::system_clock;

constexpr int kCurves = 6;
constexpr double kRowStep = 0.5;
// The peer sends depth indexes as value x 10^3 (its default scale, given again so the journal's
// indexes read back here).
constexpr int kScale = 3;
constexpr double kScaleFactor = 1000.0;

constexpr char kHistoryWell[] = "W-HIST";
constexpr char kHistoryWellbore[] = "WB-HIST";
constexpr char kHistoryLog[] = "L-HIST";
constexpr int kHistoryRows = 100000;

// The live log's well is the only one that grows.
constexpr char kLiveWell[] = "W-LIVE";
constexpr char kLiveWellbore[] = "WB-LIVE";
constexpr char kLiveLog[] = "L-LIVE";
constexpr int kLiveFirstRows = 200;
constexpr int kLiveRows = 1000;
constexpr double kLiveRowSeconds = 0.03;
// The live run gives up after this, whatever it got (the peer or the streamer stalled).
constexpr std::chrono::seconds kLiveLimit{150};

double Seconds(Clock::time_point tStart) { return std::chrono::duration<double>(Clock::now() - tStart).count(); }

// User and system CPU time of this process so far, every thread counted.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// User and system CPU time of process nPid so far (/proc/PID/stat); 0 when it cannot be read.
double OtherProcessCpuSeconds(int nPid) {
  std::ifstream in("/proc/" + std::to_string(nPid) + "/stat");
  std::string strStat;
  std::getline(in, strStat);
  // Fields after the command name (which may hold blanks) from the 3rd: utime is the 14th, stime the 15th.
  size_t nClose = strStat.rfind(')');
  if (nClose == std::string::npos) return 0.0;
  std::istringstream fields(strStat.substr(nClose + 2));
  std::string strField;
  double dTicks = 0;
  for (int n = 3; n <= 15 && fields >> strField; ++n)
    if (n >= 14) dTicks += std::atof(strField.c_str());
  return dTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Millis(WallClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The nearest-rank percentile of sorted values (p in 0..100).
double Percentile(const std::vector<double>& arrSorted, double dPercent) {
  if (arrSorted.empty()) return 0.0;
  size_t nRank = static_cast<size_t>(std::ceil(dPercent / 100.0 * static_cast<double>(arrSorted.size())));
  return arrSorted[std::clamp<size_t>(nRank, 1, arrSorted.size()) - 1];
}

// One line of the peer's etp-live.jsonl: rows nRows of a log, indexes nFirst..nLast (scaled), taken
// for the stream at dTime (seconds since 1970).
struct CJournalLine {
  double dTime = 0;
  std::string strLog;
  int nRows = 0;
  long long nFirst = 0;
  long long nLast = 0;
};

std::vector<CJournalLine> ReadJournal(const std::string& strPath) {
  static const std::regex s_line(
      R"re("time":\s*([0-9.eE+-]+),\s*"log":\s*"([^"]*)",\s*"rows":\s*([0-9]+),\s*"first":\s*(-?[0-9]+),\s*"last":\s*(-?[0-9]+))re");
  std::vector<CJournalLine> arrLines;
  std::ifstream in(strPath);
  for (std::string strLine; std::getline(in, strLine);) {
    std::smatch match;
    if (!std::regex_search(strLine, match, s_line)) continue;
    arrLines.push_back(CJournalLine{std::atof(match[1].str().c_str()), match[2].str(), std::atoi(match[3].str().c_str()),
                                    std::atoll(match[4].str().c_str()), std::atoll(match[5].str().c_str())});
  }
  return arrLines;
}

// The peer serving the generated data over ETP and SOAP, the SOAP session, both databases, and
// the settings files of the two sides (apart, so that neither reads the other's marks), made once.
class CRig {
 public:
  static CRig& Get() {
    static CRig s_rig;
    return s_rig;
  }

  const std::string& Problem() const { return m_strProblem; }
  const std::string& DatabaseProblem(int nDb) const { return m_pDatabases->Problem(nDb); }
  CDynaDatabase& Database(int nDb) { return m_pDatabases->Database(nDb); }
  CEtpPeerProcess& Peer() { return *m_pPeer; }
  CBenchStoreSession& Soap() { return *m_pSoap; }
  CProfile& SoapProfile() { return m_soapProfile; }
  CProfile& StreamProfile() { return m_streamProfile; }
  // The peer's CPU time so far.
  double PeerCpuSeconds() const { return OtherProcessCpuSeconds(m_nPeerPid); }

  // A new well row in database nDb, named by its kind and a running number.
  CResult<std::string> NewWell(int nDb, const std::string& strKind) {
    std::string strUWI = strKind + "-" + std::to_string(++m_nWells);
    CStatus status = Database(nDb).ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES (?, ?)",
                                              {CSqlParam::Text(strUWI), CSqlParam::Text("Benchmark well")});
    if (!status.IsOk()) return status;
    return strUWI;
  }

  CWebSocketSettings Socket() const {
    CWebSocketSettings socket;
    socket.strUserID = "demo";
    socket.strPassword = "demo";
    socket.strCaBundle = m_pPeer->CaFile();
    socket.nConnectTimeoutSeconds = 10;
    return socket;
  }
  CLogStreamSettings StreamSettings() const {
    CLogStreamSettings settings;
    settings.strEndpoint = m_pPeer->Url();
    return settings;
  }

 private:
  CRig() {
    CBenchStoreData data;
    data.AddWell(kHistoryWell, kHistoryWellbore, "History");
    data.AddWell(kLiveWell, kLiveWellbore, "Live");
    data.AddLog({kHistoryWell, kHistoryWellbore, kHistoryLog, 1000.0, kHistoryRows, kCurves, kRowStep});
    data.AddLog({kLiveWell, kLiveWellbore, kLiveLog, 1000.0, kLiveFirstRows, kCurves, kRowStep});
    if (!data.Write(m_data.Path().string())) {
      m_strProblem = "the store data could not be written";
      return;
    }
    m_pPeer = std::make_unique<CEtpPeerProcess>(
        std::vector<std::string>{"--data", m_data.Path().string(), "--scale", std::to_string(kScale)});
    if (!m_pPeer->IsRunning()) {
      m_strProblem = "ETP test peer: " + m_pPeer->StartError();
      return;
    }
    std::smatch match;
    std::string strReady = ReadWholeFile(m_pPeer->StateDir() + "/etp-ready.json");
    if (std::regex_search(strReady, match, std::regex("\"pid\"\\s*:\\s*([0-9]+)")))
      m_nPeerPid = std::atoi(match[1].str().c_str());
    m_soapProfile.SetPath(m_dir.File("SOAP.INI"));
    m_streamProfile.SetPath(m_dir.File("STREAM.INI"));
    m_pSoap = std::make_unique<CBenchStoreSession>("localhost:" + std::to_string(m_pPeer->SoapPort()), m_pPeer->CaFile(),
                                                   m_dir.Path().string());
    if (!m_pSoap->Problem().empty()) {
      m_strProblem = m_pSoap->Problem();
      return;
    }
    m_pDatabases = std::make_unique<CBenchDatabases>(m_dir.Path().string());
  }

  CTempDir m_dir;
  CTempDir m_data;
  CProfile m_soapProfile;
  CProfile m_streamProfile;
  std::unique_ptr<CEtpPeerProcess> m_pPeer;
  std::unique_ptr<CBenchStoreSession> m_pSoap;
  std::unique_ptr<CBenchDatabases> m_pDatabases;
  int m_nPeerPid = 0;
  int m_nWells = 0;
  std::string m_strProblem;
};

// The DIGITS blocks of curves C1..C6 of well strUWI as stored.
std::vector<std::vector<unsigned char>> ReadBlocks(CDynaDatabase& database, const std::string& strUWI) {
  std::vector<std::vector<unsigned char>> arrBlocks;
  for (int k = 1; k <= kCurves; ++k) {
    CDigitalCurveSet set;
    set.m_pDatabase = &database;
    set.FilterByKey(strUWI, "C" + std::to_string(k));
    std::vector<unsigned char> arrBytes;
    if (set.Open().IsOk() && !set.IsEOF() && set.m_xyDigits.GetData() != nullptr)
      arrBytes.assign(set.m_xyDigits.GetData(), set.m_xyDigits.GetData() + set.m_xyDigits.GetLength());
    arrBlocks.push_back(std::move(arrBytes));
  }
  return arrBlocks;
}

// The rig, or an error on state when it or the benchmark's database (argument 0) is not usable.
CRig* RigFor(benchmark::State& state) {
  CRig& rig = CRig::Get();
  if (!rig.Problem().empty()) {
    state.SkipWithError(rig.Problem().c_str());
    return nullptr;
  }
  if (const std::string& strProblem = rig.DatabaseProblem(static_cast<int>(state.range(0))); !strProblem.empty()) {
    state.SkipWithError(strProblem.c_str());
    return nullptr;
  }
  return &rig;
}

// The history: a SOAP first pass of the 100,000-row log into one new well, then Connect + CatchUp of
// the same log into another; the iteration time is the stream's.
void BM_StreamHistory(benchmark::State& state) {
  CRig* pRig = RigFor(state);
  if (pRig == nullptr) return;
  CRig& rig = *pRig;
  int nDb = static_cast<int>(state.range(0));
  CResult<CUpdateObject> frozen = rig.Soap().Frozen(kHistoryWell, kHistoryWellbore, kHistoryLog, kCurves);
  if (!frozen.IsOk()) return state.SkipWithError(frozen.Status().ToString().c_str());
  double dSoap = 0, dStream = 0, dSoapCpu = 0, dStreamCpu = 0, dSoapPeerCpu = 0, dStreamPeerCpu = 0;
  long long nSoapPoints = 0, nStreamPoints = 0;
  int nBatches = 0;
  for (auto _ : state) {
    CResult<std::string> soapWell = rig.NewWell(nDb, "SOAP-HIST");
    CResult<std::string> streamWell = rig.NewWell(nDb, "ETP-HIST");
    if (!soapWell.IsOk() || !streamWell.IsOk()) return state.SkipWithError("the well rows could not be made");

    CUpdateObject update = frozen.Value();
    double dCpu = ProcessCpuSeconds();
    double dPeerCpu = rig.PeerCpuSeconds();
    auto tStart = Clock::now();
    CUpdatePass pass(rig.Soap().Query(), rig.Database(nDb), rig.SoapProfile(), [](const std::string&) { return true; });
    CPassReport report = pass.Run(update, soapWell.Value());
    dSoap += Seconds(tStart);
    dSoapCpu += ProcessCpuSeconds() - dCpu;
    dSoapPeerCpu += rig.PeerCpuSeconds() - dPeerCpu;
    if (report.HasFailures() || report.log.arrCurves.size() != kCurves) return state.SkipWithError("the SOAP pass failed");
    for (const CCurveImportResult& curve : report.log.arrCurves) {
      if (curve.nSamplesWritten != kHistoryRows) return state.SkipWithError("the SOAP pass did not write every sample");
      nSoapPoints += curve.nSamplesWritten;
    }

    CFollowProgress progress = frozen.Value().m_progress;
    dCpu = ProcessCpuSeconds();
    dPeerCpu = rig.PeerCpuSeconds();
    tStart = Clock::now();
    CLogStreamer streamer(rig.Socket(), rig.StreamSettings(), rig.Database(nDb), rig.StreamProfile(), progress,
                          CUpdatePass::SelectionOf(frozen.Value()), streamWell.Value());
    CStatus status = streamer.Connect();
    long long nPoints = 0;
    if (status.IsOk())
      status = streamer.CatchUp([&](const CLogStreamBatch& batch) {
        nPoints += batch.nSamples;
        ++nBatches;
      });
    double dSeconds = Seconds(tStart);
    dStreamCpu += ProcessCpuSeconds() - dCpu;
    dStreamPeerCpu += rig.PeerCpuSeconds() - dPeerCpu;
    streamer.Close("benchmark done");
    if (!status.IsOk()) return state.SkipWithError(("the stream's catch-up failed: " + status.ToString()).c_str());
    if (nPoints != static_cast<long long>(kCurves) * kHistoryRows)
      return state.SkipWithError(("the stream wrote " + std::to_string(nPoints) + " points").c_str());
    // Both paths write the same doubles, so a stream that wrote something else is not measured.
    if (ReadBlocks(rig.Database(nDb), streamWell.Value()) != ReadBlocks(rig.Database(nDb), soapWell.Value()))
      return state.SkipWithError("the stream's curve blocks differ from the SOAP pass's");
    state.SetIterationTime(dSeconds);
    dStream += dSeconds;
    nStreamPoints += nPoints;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["points"] = static_cast<double>(nStreamPoints) / n;
  state.counters["stream_s"] = dStream / n;
  state.counters["soap_pass_s"] = dSoap / n;
  state.counters["stream_per_soap"] = dStream / dSoap;  // goal <= 1.0
  state.counters["batches"] = nBatches / n;
  state.counters["stream_cpu_ms_per_100k"] = dStreamCpu * 1000.0 * 100000.0 / static_cast<double>(nStreamPoints);
  state.counters["soap_cpu_ms_per_100k"] = dSoapCpu * 1000.0 * 100000.0 / static_cast<double>(nSoapPoints);
  // The peer's own CPU time while it served each side, in s per run.
  state.counters["peer_cpu_stream_s"] = dStreamPeerCpu / n;
  state.counters["peer_cpu_soap_s"] = dSoapPeerCpu / n;
}

// One written batch of the live run: the furthest index it wrote (m) and when it was committed.
struct CWrittenBatch {
  double dLastIndex = 0;
  WallClock::time_point tWritten;
};

// What one live run wrote: the index the history held (m) and the live batches after it.
struct CLiveRun {
  std::string strProblem;  // why it did not measure
  double dHeld = 0;
  std::vector<CWrittenBatch> arrBatches;
  std::vector<double> arrArrivalToCommit;  // ms, the batches' own figure
  long long nPoints = 0;
  double dSeconds = 0;  // from the start of the growth to the last row's commit
  double dCpu = 0;      // this process's CPU time over the same
};

// The peer grows the live log by the clock from now on, or stops.
void GrowLiveLog(CRig& rig, bool bGrow) {
  rig.Peer().SetControl(bGrow ? R"({"growByTime": {"well": ")" + std::string(kLiveWell) + R"(", "rowSeconds": )" +
                                    std::to_string(kLiveRowSeconds) + "}}"
                              : std::string(R"({"growByTime": {}})"));
}

// The history's last written index read from a batch, kept while it is not empty.
void NoteHeld(const CLogStreamBatch& batch, CLiveRun& run) {
  if (!batch.strLastIndex.empty()) run.dHeld = std::atof(batch.strLastIndex.c_str());
}

void NoteLive(const CLogStreamBatch& batch, CLiveRun& run) {
  if (!batch.WroteRows()) return;
  run.nPoints += batch.nSamples;
  run.arrBatches.push_back(CWrittenBatch{std::atof(batch.strLastIndex.c_str()), batch.tWritten});
  if (batch.latency) run.arrArrivalToCommit.push_back(static_cast<double>(batch.latency->count()));
}

bool AllLiveRowsWritten(const CLiveRun& run) {
  return !run.arrBatches.empty() && run.arrBatches.back().dLastIndex >= run.dHeld + kLiveRows * kRowStep - 1e-9;
}

// The live run on the streamer itself: Connect, CatchUp, StartLive, then Step after Step.
CLiveRun LiveBySteps(CRig& rig, int nDb, const CUpdateObject& frozen, const std::string& strUWI) {
  CLiveRun run;
  CFollowProgress progress = frozen.m_progress;
  CLogStreamer streamer(rig.Socket(), rig.StreamSettings(), rig.Database(nDb), rig.StreamProfile(), progress,
                        CUpdatePass::SelectionOf(frozen), strUWI);
  CStatus status = streamer.Connect();
  if (status.IsOk()) status = streamer.CatchUp([&](const CLogStreamBatch& batch) { NoteHeld(batch, run); });
  if (status.IsOk()) status = streamer.StartLive();
  if (!status.IsOk() || run.dHeld <= 0) {
    streamer.Close("benchmark done");
    run.strProblem = "the stream did not go live: " + status.ToString();
    return run;
  }
  GrowLiveLog(rig, true);
  double dCpu = ProcessCpuSeconds();
  auto tStart = Clock::now();
  while (!AllLiveRowsWritten(run)) {
    if (Clock::now() - tStart > kLiveLimit) {
      run.strProblem = "the live rows did not all come within the time limit";
      break;
    }
    CLogStreamBatch batch = streamer.Step();
    NoteLive(batch, run);
    if (!batch.status.IsOk()) {
      run.strProblem = "the stream ended: " + batch.status.ToString();
      break;
    }
  }
  run.dSeconds = Seconds(tStart);
  run.dCpu = ProcessCpuSeconds() - dCpu;
  GrowLiveLog(rig, false);
  streamer.Close("benchmark done");
  return run;
}

// The live run on the runner's thread, as the front ends follow a well: its events are collected
// here; a reconnect or a refusal ends the run.
CLiveRun LiveByRunner(CRig& rig, int nDb, const CUpdateObject& frozen, const std::string& strUWI) {
  CLiveRun run;
  std::mutex mutex;
  std::condition_variable changed;
  bool bLive = false;
  std::string strEnded;
  CLogStreamRunner::CEvents events;
  events.onBatch = [&](const CLogStreamBatch& batch) {
    std::lock_guard lock(mutex);
    if (batch.eSource == CLogStreamBatch::ESource::Live)
      NoteLive(batch, run);
    else
      NoteHeld(batch, run);
    changed.notify_all();
  };
  events.onState = [&](CLogStreamRunner::EState eState, const std::string& strReason) {
    std::lock_guard lock(mutex);
    if (eState == CLogStreamRunner::EState::Streaming)
      bLive = true;
    else if (eState == CLogStreamRunner::EState::Waiting || eState == CLogStreamRunner::EState::Refused)
      strEnded = std::string("the runner went ") + CLogStreamRunner::StateName(eState) + ": " + strReason;
    changed.notify_all();
  };
  CLogStreamRunner runner(rig.Socket(), rig.StreamSettings(), rig.Database(nDb), rig.StreamProfile(), frozen.m_progress,
                          CUpdatePass::SelectionOf(frozen), strUWI, events);
  runner.Start();
  std::unique_lock lock(mutex);
  changed.wait_for(lock, kLiveLimit, [&] { return bLive || !strEnded.empty(); });
  if (!bLive || run.dHeld <= 0) {
    run.strProblem = strEnded.empty() ? std::string("the runner did not go live") : strEnded;
    lock.unlock();
    runner.Stop();
    return run;
  }
  GrowLiveLog(rig, true);
  double dCpu = ProcessCpuSeconds();
  auto tStart = Clock::now();
  if (!changed.wait_for(lock, kLiveLimit, [&] { return AllLiveRowsWritten(run) || !strEnded.empty(); }))
    run.strProblem = "the live rows did not all come within the time limit";
  else if (!strEnded.empty())
    run.strProblem = strEnded;
  run.dSeconds = Seconds(tStart);
  run.dCpu = ProcessCpuSeconds() - dCpu;
  lock.unlock();
  GrowLiveLog(rig, false);
  runner.Stop();
  return run;
}

// The latency of each live row the peer journaled: from when the peer took it to the commit of the
// first batch that wrote it, in ms. The peer grows the log when its stream loop reads it, so a row
// is taken the moment it is added; the rows of one journal line are consecutive grown rows, one
// step apart.
std::vector<double> RowLatencies(const std::string& strJournal, const CLiveRun& run) {
  const std::string strLogUri = std::string("log(") + kLiveLog + ")";
  const double dUpTo = run.dHeld + kLiveRows * kRowStep;
  std::vector<double> arrLatencies;
  for (const CJournalLine& line : ReadJournal(strJournal)) {
    if (line.strLog.find(strLogUri) == std::string::npos || line.nRows < 1) continue;
    for (int i = 0; i < line.nRows; ++i) {
      double dIndex = (static_cast<double>(line.nFirst) +
                       (line.nRows > 1 ? static_cast<double>(line.nLast - line.nFirst) * i / (line.nRows - 1) : 0.0)) /
                      kScaleFactor;
      if (dIndex <= run.dHeld + 1e-9 || dIndex > dUpTo + 1e-9) continue;
      auto written = std::find_if(run.arrBatches.begin(), run.arrBatches.end(),
                                  [&](const CWrittenBatch& batch) { return batch.dLastIndex >= dIndex - 1e-9; });
      if (written == run.arrBatches.end()) continue;
      auto tTaken = WallClock::time_point(
          std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(line.dTime)));
      arrLatencies.push_back(Millis(written->tWritten - tTaken));
    }
  }
  return arrLatencies;
}

// The live run: the stream caught up and live into a new well of database argument 0, then the peer
// grows the log by the clock until 1,000 rows past the history are written; argument 1: 0 by the
// streamer's Step loop, 1 by the runner's thread.
void BM_StreamLatency(benchmark::State& state) {
  CRig* pRig = RigFor(state);
  if (pRig == nullptr) return;
  CRig& rig = *pRig;
  int nDb = static_cast<int>(state.range(0));
  bool bRunner = state.range(1) != 0;
  CResult<CUpdateObject> frozen = rig.Soap().Frozen(kLiveWell, kLiveWellbore, kLiveLog, kCurves);
  if (!frozen.IsOk()) return state.SkipWithError(frozen.Status().ToString().c_str());
  std::vector<double> arrLatencies;
  std::vector<double> arrArrivalToCommit;
  double dCpu = 0, dLiveSeconds = 0;
  long long nPoints = 0;
  for (auto _ : state) {
    CResult<std::string> well = rig.NewWell(nDb, "ETP-LIVE");
    if (!well.IsOk()) return state.SkipWithError("the well row could not be made");
    CLiveRun run = bRunner ? LiveByRunner(rig, nDb, frozen.Value(), well.Value())
                           : LiveBySteps(rig, nDb, frozen.Value(), well.Value());
    if (!run.strProblem.empty()) return state.SkipWithError(run.strProblem.c_str());
    state.SetIterationTime(run.dSeconds);
    dLiveSeconds += run.dSeconds;
    dCpu += run.dCpu;
    nPoints += run.nPoints;
    std::vector<double> arrRun = RowLatencies(rig.Peer().StateDir() + "/etp-live.jsonl", run);
    arrLatencies.insert(arrLatencies.end(), arrRun.begin(), arrRun.end());
    arrArrivalToCommit.insert(arrArrivalToCommit.end(), run.arrArrivalToCommit.begin(), run.arrArrivalToCommit.end());
  }
  if (arrLatencies.empty()) return state.SkipWithError("the peer journaled none of the live rows");
  std::sort(arrLatencies.begin(), arrLatencies.end());
  std::sort(arrArrivalToCommit.begin(), arrArrivalToCommit.end());
  double n = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(arrLatencies.size()) / n;
  state.counters["batch_ms"] = static_cast<double>(rig.StreamSettings().batchTime.count());
  state.counters["median_ms"] = Percentile(arrLatencies, 50);  // goal <= 1,000
  state.counters["p99_ms"] = Percentile(arrLatencies, 99);     // goal <= 2,000
  state.counters["max_ms"] = arrLatencies.back();
  // The streamer's own figure: a batch's first sample off the wire to its commit.
  state.counters["arrival_commit_median_ms"] = Percentile(arrArrivalToCommit, 50);
  // A live point costs mostly the batch's fixed work (a wait, a write of 6 blocks, the mark), so per
  // point it is far dearer than in the history; the share of one core says what following costs.
  state.counters["cpu_ms_per_100k"] = nPoints > 0 ? dCpu * 1000.0 * 100000.0 / static_cast<double>(nPoints) : 0.0;
  state.counters["cpu_percent"] = dLiveSeconds > 0 ? 100.0 * dCpu / dLiveSeconds : 0.0;
}

// Argument 0 names the database: 0 SQLite, 1 PostgreSQL. Fixed iteration counts keep the program
// within about three minutes (a history run takes some 10 s with its SOAP pass, a live run 30 s of
// growth), whatever --benchmark_min_time asks.
BENCHMARK(BM_StreamHistory)->ArgNames({"pg"})->Args({0})->Args({1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StreamLatency)
    ->ArgNames({"pg", "runner"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
