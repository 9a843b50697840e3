// One update pass (the pass core over the session's store query) against the HTTPS test store on
// loopback, into a SQLite file database and a throw-away PostgreSQL server through unixODBC,
// beside the raw cost of the same work:
//  - FirstPass: 6 curves x 50,000 rows into empty curve rows; raw = the pass's own SOAP requests
//    POSTed again on a bare libcurl handle + one plain UPDATE per curve with the same block;
//  - IdlePass: nothing new in the store, 6 curves of 10k, 100k and 1M stored samples;
//  - AddRows: 100 new rows onto 6 curves of 10k and of 1M stored samples; raw = the fetch replayed
//    on bare libcurl + the new samples appended with one plain UPDATE per curve (the whole merged
//    block written by one UPDATE is reported beside it);
//  - FirstPassMemory: 6 curves x 100,000 and x 1,000,000 rows through a store capping answers at
//    10,000 rows: the peak resident memory of the process while the pass runs.
// Figures only: seconds per pass and the ratios pass / raw as counters.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "benchdatabases.h"
#include "benchstoredata.h"
#include "benchstoresession.h"
#include "tempdir.h"
#include "teststoreprocess.h"
#include "common/profile.h"
#include "db/digitalcurveset.h"
#include "db/dynadatabase.h"
#include "db/sqlparam.h"
#include "db/xybinary.h"
#include "transfer/updateobject.h"
#include "transfer/updatepass.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCurves = 6;
constexpr int kFirstRows = 50000;
constexpr char kWell[] = "W-BENCH";
constexpr char kWellbore[] = "WB-BENCH";
constexpr char kFirstLog[] = "L-FIRST";
constexpr char kIdleLog[] = "L-IDLE";
constexpr char kAddLog[] = "L-ADD";
// The long first passes: 100,000 and 1,000,000 rows, asked for through a cap of 10,000 rows.
constexpr char kTenthLog[] = "L-100K";
constexpr char kHugeLog[] = "L-1M";
constexpr int kMemoryRowCap = 10000;
// The idle and growing logs end at (or, for L-ADD, 100 rows past) this index; the samples put
// into the database beforehand end there too, 0.01 m apart.
constexpr double kMark = 20000.0;
constexpr int kNewRows = 100;
constexpr double kRowStep = 0.5;

double Seconds(Clock::time_point tStart) { return std::chrono::duration<double>(Clock::now() - tStart).count(); }

// A figure of /proc/self/status in megabytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
double StatusMegabytes(const char* pszField) {
  std::ifstream status("/proc/self/status");
  std::string strLine;
  while (std::getline(status, strLine))
    if (strLine.rfind(pszField, 0) == 0 && strLine.size() > std::strlen(pszField) && strLine[std::strlen(pszField)] == ':')
      return std::atof(strLine.c_str() + std::strlen(pszField) + 1) / 1024.0;  // kB
  return 0.0;
}

// Starts the peak resident size (VmHWM) again from the present one, so the next reading is the
// peak of what runs in between.
void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void WriteStoreData(const std::string& strDir) {
  CBenchStoreData data;
  data.AddWell(kWell, kWellbore, "Bench 1");
  auto log = [](const char* pszUid, double dFirst, int nRows) {
    return CBenchStoreData::CLog{kWell, kWellbore, pszUid, dFirst, nRows, kCurves, kRowStep};
  };
  data.AddLog(log(kFirstLog, 1000.0, kFirstRows));
  data.AddLog(log(kIdleLog, kMark - 49 * kRowStep, 50));
  data.AddLog(log(kAddLog, kMark - 199 * kRowStep, 200 + kNewRows));
  data.AddLog(log(kTenthLog, 1000.0, 100000));
  data.AddLog(log(kHugeLog, 1000.0, 1000000));
  (void)data.Write(strDir);
}

// Everything the benchmarks share, made once: the store serving the generated data, the store
// stack and its query, the SQLite database with the schema, the listed well.
class CRig {
 public:
  static CRig& Get() {
    static CRig s_rig;
    return s_rig;
  }

  bool Ready() const { return m_strProblem.empty(); }
  const std::string& Problem() const { return m_strProblem; }
  CTestStoreProcess& Store() { return *m_pStore; }
  // nDb: 0 SQLite, 1 PostgreSQL.
  CDynaDatabase& Database(int nDb) { return m_pDatabases->Database(nDb); }
  // Why the database cannot be used; "" when it can.
  const std::string& DatabaseProblem(int nDb) const { return m_pDatabases->Problem(nDb); }
  CProfile& Profile() { return m_profile; }

  // The selection as the window freezes it: the wellbore and the 6 data curves of one log ticked.
  CUpdateObject Frozen(const std::string& strLog) {
    CResult<CUpdateObject> update = m_pSession->Frozen(kWell, kWellbore, strLog, kCurves);
    if (!update.IsOk()) {
      m_strProblem = update.Status().ToString();
      return CUpdateObject();
    }
    return update.Value();
  }

  CPassReport Pass(int nDb, CUpdateObject& update, const std::string& strUWI) {
    // A pass writes only into a well the well table holds.
    if (m_setWells.insert(std::to_string(nDb) + "|" + strUWI).second)
      (void)Database(nDb).ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES (?, ?)",
                                     {CSqlParam::Text(strUWI), CSqlParam::Text("Benchmark well")});
    CUpdatePass pass(m_pSession->Query(), Database(nDb), m_profile, [](const std::string&) { return true; });
    return pass.Run(update, strUWI);
  }

  // The 6 curve rows of strUWI, each holding nSamples samples ending at kMark.
  bool StoreCurves(int nDb, const std::string& strUWI, int nSamples) {
    CDynaDatabase& database = Database(nDb);
    CXYBinary& block = m_mapBlocks[nSamples];
    if (block.GetCount() != nSamples) {
      block.Free();
      // One allocation: appending with the default growth copies the block once per 4 KB.
      block.m_nGrowBy = static_cast<int>(static_cast<size_t>(nSamples) * CXYBinary::kSampleSize);
      for (int i = 0; i < nSamples; ++i) block.Add(kMark - (nSamples - 1 - i) * 0.01, (i % 1000) * 0.25);
    }
    for (int k = 1; k <= kCurves; ++k) {
      std::string strID = "C" + std::to_string(k);
      (void)database.ExecuteSQL("DELETE FROM LV_DIGITAL_CURVE WHERE UWI = ? AND ID = ?",
                                  {CSqlParam::Text(strUWI), CSqlParam::Text(strID)});
      CStatus status = database.ExecuteSQL(
          "INSERT INTO LV_DIGITAL_CURVE (UWI, ID, UNITS, DEPTH_UNITS, NULL_VALUE, DIGITS) VALUES (?, ?, ?, ?, ?, ?)",
          {CSqlParam::Text(strUWI), CSqlParam::Text(strID), CSqlParam::Text("gAPI"), CSqlParam::Text("m"),
           CSqlParam::Number("-999.25"), CSqlParam::Binary(block.GetData(), block.GetLength())});
      if (!status.IsOk()) {
        m_strProblem = status.ToString();
        return false;
      }
    }
    return true;
  }

  // The DIGITS blocks of strUWI as stored, curve by curve.
  std::vector<std::vector<unsigned char>> ReadBlocks(int nDb, const std::string& strUWI) {
    std::vector<std::vector<unsigned char>> arrBlocks;
    for (int k = 1; k <= kCurves; ++k) {
      CDigitalCurveSet set;
      set.m_pDatabase = &Database(nDb);
      set.FilterByKey(strUWI, "C" + std::to_string(k));
      std::vector<unsigned char> arrBytes;
      if (set.Open().IsOk() && !set.IsEOF() && set.m_xyDigits.GetData() != nullptr)
        arrBytes.assign(set.m_xyDigits.GetData(), set.m_xyDigits.GetData() + set.m_xyDigits.GetLength());
      arrBlocks.push_back(std::move(arrBytes));
    }
    return arrBlocks;
  }

  // The raw write: one UPDATE per curve with its block as a binary parameter.
  double WriteBlocksRaw(int nDb, const std::string& strUWI, const std::vector<std::vector<unsigned char>>& arrBlocks) {
    auto tStart = Clock::now();
    for (int k = 1; k <= kCurves; ++k) {
      const std::vector<unsigned char>& block = arrBlocks[k - 1];
      CStatus status = Database(nDb).ExecuteSQL("UPDATE LV_DIGITAL_CURVE SET DIGITS = ? WHERE UWI = ? AND ID = ?",
                                             {CSqlParam::Binary(block.data(), block.size()), CSqlParam::Text(strUWI),
                                              CSqlParam::Text("C" + std::to_string(k))});
      if (!status.IsOk()) m_strProblem = status.ToString();
    }
    return Seconds(tStart);
  }

  // The raw append: one UPDATE per curve adding arrTails[k] to the end of its block.
  double AppendRaw(int nDb, const std::string& strUWI, const std::vector<std::vector<unsigned char>>& arrTails) {
    // SQLite joins binary values as text (the CAST gives the type back); PostgreSQL's psqlODBC
    // sends the parameter as text unless told.
    const std::string strSql = nDb == 0 ? "UPDATE LV_DIGITAL_CURVE SET DIGITS = CAST(DIGITS || ? AS BLOB) WHERE UWI = ? AND ID = ?"
                                        : "UPDATE LV_DIGITAL_CURVE SET DIGITS = DIGITS || CAST(? AS BYTEA) WHERE UWI = ? AND ID = ?";
    auto tStart = Clock::now();
    for (int k = 1; k <= kCurves; ++k) {
      const std::vector<unsigned char>& tail = arrTails[k - 1];
      CStatus status = Database(nDb).ExecuteSQL(strSql, {CSqlParam::Binary(tail.data(), tail.size()), CSqlParam::Text(strUWI),
                                                         CSqlParam::Text("C" + std::to_string(k))});
      if (!status.IsOk()) m_strProblem = status.ToString();
    }
    return Seconds(tStart);
  }

  // The raw fetch: requests nFrom..nTo of the store's log (those that carried credentials) POSTed
  // again, head fields and body as the pass sent them, on one plain libcurl handle.
  double ReplayRequests(int nFrom, int nTo, size_t* pnReplyBytes = nullptr) {
    std::vector<std::pair<std::vector<std::string>, std::string>> arrRequests;
    for (int n = nFrom; n <= nTo; ++n) {
      std::string strHead = m_pStore->RequestHead(n);
      if (strHead.find("Authorization:") == std::string::npos) continue;
      std::vector<std::string> arrFields;
      std::istringstream lines(strHead);
      std::string strLine;
      while (std::getline(lines, strLine)) {
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        if (strLine.rfind("SOAPAction:", 0) == 0 || strLine.rfind("Content-Type:", 0) == 0) arrFields.push_back(strLine);
      }
      arrRequests.emplace_back(std::move(arrFields), m_pStore->RequestBody(n));
    }
    size_t nBytes = 0;
    auto tStart = Clock::now();
    for (const auto& request : arrRequests) {
      curl_slist* pFields = nullptr;
      for (const std::string& strField : request.first) pFields = curl_slist_append(pFields, strField.c_str());
      std::string strReply;
      curl_easy_setopt(m_pCurl, CURLOPT_URL, m_strUrl.c_str());
      curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, pFields);
      curl_easy_setopt(m_pCurl, CURLOPT_POSTFIELDS, request.second.data());
      curl_easy_setopt(m_pCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.second.size()));
      curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &strReply);
      CURLcode code = curl_easy_perform(m_pCurl);
      long nStatus = 0;
      curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &nStatus);
      if (code != CURLE_OK || nStatus != 200) m_strProblem = std::string("replay failed: ") + curl_easy_strerror(code);
      nBytes += strReply.size();
      curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, nullptr);
      curl_slist_free_all(pFields);
    }
    double dSeconds = Seconds(tStart);
    if (pnReplyBytes != nullptr) *pnReplyBytes = nBytes;
    return dSeconds;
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
    if (m_pSession->Well(kWell) == nullptr) {
      m_strProblem = "the store did not list the bench well";
      return;
    }
    m_pDatabases = std::make_unique<CBenchDatabases>(m_dir.Path().string());

    // The replays go where the session sent its requests (the path of the last request line).
    m_pCurl = curl_easy_init();
    std::string strPath = "/";
    if (std::string strHead = m_pStore->RequestHead(m_pStore->RequestCount()); strHead.find(' ') != std::string::npos) {
      size_t nStart = strHead.find(' ') + 1;
      strPath = strHead.substr(nStart, strHead.find(' ', nStart) - nStart);
    }
    m_strUrl = "https://" + m_pStore->Server() + strPath;
    curl_easy_setopt(m_pCurl, CURLOPT_CAINFO, m_pStore->CaFile().c_str());
    curl_easy_setopt(m_pCurl, CURLOPT_USERPWD, "demo:demo");
    curl_easy_setopt(m_pCurl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, +[](char* p, size_t n, size_t m, void* pReply) {
      static_cast<std::string*>(pReply)->append(p, n * m);
      return n * m;
    });
  }
  ~CRig() {
    if (m_pCurl != nullptr) curl_easy_cleanup(m_pCurl);
  }

  CTempDir m_dir;
  CTempDir m_data;
  CProfile m_profile;
  std::unique_ptr<CTestStoreProcess> m_pStore;
  std::unique_ptr<CBenchStoreSession> m_pSession;
  std::unique_ptr<CBenchDatabases> m_pDatabases;
  CURL* m_pCurl = nullptr;
  std::string m_strUrl;
  std::map<int, CXYBinary> m_mapBlocks;  // the stored blocks by sample count, made once
  std::set<std::string> m_setWells;      // "database|UWI" of the well rows made
  std::string m_strProblem;
};

bool PassWrote(const CPassReport& report, int nSamplesPerCurve) {
  if (report.HasFailures() || report.log.arrCurves.size() != kCurves) return false;
  for (const CCurveImportResult& curve : report.log.arrCurves)
    if (curve.nSamplesWritten != nSamplesPerCurve) return false;
  return true;
}

// The rig, or an error on state when it or the benchmark's database (argument 0) is not usable.
CRig* RigFor(benchmark::State& state) {
  CRig& rig = CRig::Get();
  if (!rig.Ready()) {
    state.SkipWithError(rig.Problem().c_str());
    return nullptr;
  }
  if (!rig.DatabaseProblem(static_cast<int>(state.range(0))).empty()) {
    state.SkipWithError(rig.DatabaseProblem(static_cast<int>(state.range(0))).c_str());
    return nullptr;
  }
  return &rig;
}

// A first pass over empty curve rows (a new database well each time), then the same answers
// fetched and the same blocks written raw.
void BM_FirstPass(benchmark::State& state) {
  CRig* pRig = RigFor(state);
  if (pRig == nullptr) return;
  CRig& rig = *pRig;
  int nDb = static_cast<int>(state.range(0));
  CUpdateObject frozen = rig.Frozen(kFirstLog);
  if (!rig.Ready()) return state.SkipWithError(rig.Problem().c_str());
  double dPass = 0, dFetch = 0, dWrite = 0, dRead = 0;
  size_t nReplyBytes = 0;
  int nRun = 0;
  for (auto _ : state) {
    std::string strUWI = "FIRST-" + std::to_string(++nRun);
    CUpdateObject update = frozen;
    int nFirstRequest = rig.Store().RequestCount() + 1;
    auto tStart = Clock::now();
    CPassReport report = rig.Pass(nDb, update, strUWI);
    double dSeconds = Seconds(tStart);
    state.SetIterationTime(dSeconds);
    if (!PassWrote(report, kFirstRows)) return state.SkipWithError("the first pass did not write every sample");
    int nLastRequest = rig.Store().RequestCount();
    dPass += dSeconds;
    dFetch += rig.ReplayRequests(nFirstRequest, nLastRequest, &nReplyBytes);
    tStart = Clock::now();
    std::vector<std::vector<unsigned char>> arrBlocks = rig.ReadBlocks(nDb, strUWI);
    dRead += Seconds(tStart);
    dWrite += rig.WriteBlocksRaw(nDb, strUWI, arrBlocks);
    if (!rig.Ready()) return state.SkipWithError(rig.Problem().c_str());
  }
  double n = static_cast<double>(state.iterations());
  state.counters["pass_s"] = dPass / n;
  state.counters["raw_fetch_s"] = dFetch / n;
  state.counters["raw_write_s"] = dWrite / n;
  state.counters["raw_s"] = (dFetch + dWrite) / n;
  state.counters["pass_per_raw"] = dPass / (dFetch + dWrite);  // goal <= 1.5
  state.counters["read_blocks_s"] = dRead / n;                // the 6 blocks read back through the recordset
  state.counters["reply_MB"] = static_cast<double>(nReplyBytes) / 1e6;
}

// Passes that find nothing new over 6 curves of N stored samples (argument 1): the mark stands at
// the store's last row.
void BM_IdlePass(benchmark::State& state) {
  CRig* pRig = RigFor(state);
  if (pRig == nullptr) return;
  CRig& rig = *pRig;
  int nDb = static_cast<int>(state.range(0));
  int nSamples = static_cast<int>(state.range(1));
  std::string strUWI = "IDLE-" + std::to_string(nSamples);
  CUpdateObject update = rig.Frozen(kIdleLog);
  if (!rig.StoreCurves(nDb, strUWI, nSamples)) return state.SkipWithError(rig.Problem().c_str());
  update.m_progress.Reset(update.m_progress.WellUid(), kMark, update.m_progress.TrajectoryMark());
  int nRequests = 0;
  for (auto _ : state) {
    auto tStart = Clock::now();
    CPassReport report = rig.Pass(nDb, update, strUWI);
    state.SetIterationTime(Seconds(tStart));
    if (!PassWrote(report, 0)) return state.SkipWithError("the idle pass failed or wrote samples");
    nRequests = report.nRequests;
  }
  state.counters["stored_samples"] = nSamples;
  state.counters["requests"] = nRequests;
}

// A pass adding 100 rows to 6 curves of N stored samples (argument 1; the blocks put back before
// every pass), then the merged blocks written raw.
void BM_AddRows(benchmark::State& state) {
  CRig* pRig = RigFor(state);
  if (pRig == nullptr) return;
  CRig& rig = *pRig;
  int nDb = static_cast<int>(state.range(0));
  int nSamples = static_cast<int>(state.range(1));
  std::string strUWI = "ADD-" + std::to_string(nSamples);
  CUpdateObject frozen = rig.Frozen(kAddLog);
  double dPass = 0, dFetch = 0, dWrite = 0, dAppend = 0, dRead = 0;
  int nWritten = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!rig.StoreCurves(nDb, strUWI, nSamples)) return state.SkipWithError(rig.Problem().c_str());
    CUpdateObject update = frozen;
    update.m_progress.Reset(update.m_progress.WellUid(), kMark, update.m_progress.TrajectoryMark());
    state.ResumeTiming();
    int nFirstRequest = rig.Store().RequestCount() + 1;
    auto tStart = Clock::now();
    CPassReport report = rig.Pass(nDb, update, strUWI);
    double dSeconds = Seconds(tStart);
    state.SetIterationTime(dSeconds);
    // The rows within the lag behind the mark come again with the new ones.
    if (report.HasFailures() || report.log.arrCurves.size() != kCurves || report.log.arrCurves[0].nSamplesWritten < kNewRows)
      return state.SkipWithError("the pass did not add the new rows");
    nWritten = report.log.arrCurves[0].nSamplesWritten;
    int nLastRequest = rig.Store().RequestCount();
    dPass += dSeconds;
    dFetch += rig.ReplayRequests(nFirstRequest, nLastRequest);
    tStart = Clock::now();
    std::vector<std::vector<unsigned char>> arrBlocks = rig.ReadBlocks(nDb, strUWI);
    dRead += Seconds(tStart);
    dWrite += rig.WriteBlocksRaw(nDb, strUWI, arrBlocks);
    // The samples the pass added past the stored ones, appended raw onto the blocks as stored
    // before the pass.
    std::vector<std::vector<unsigned char>> arrTails;
    const size_t nStoredBytes = static_cast<size_t>(nSamples) * CXYBinary::kSampleSize;
    for (const std::vector<unsigned char>& block : arrBlocks)
      arrTails.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(std::min(nStoredBytes, block.size())), block.end());
    if (!rig.StoreCurves(nDb, strUWI, nSamples)) return state.SkipWithError(rig.Problem().c_str());
    dAppend += rig.AppendRaw(nDb, strUWI, arrTails);
    if (!rig.Ready()) return state.SkipWithError(rig.Problem().c_str());
  }
  double n = static_cast<double>(state.iterations());
  state.counters["stored_samples"] = nSamples;
  state.counters["samples_sent_per_curve"] = nWritten;
  state.counters["pass_s"] = dPass / n;
  state.counters["raw_fetch_s"] = dFetch / n;
  state.counters["raw_append_s"] = dAppend / n;
  state.counters["raw_s"] = (dFetch + dAppend) / n;
  state.counters["pass_per_raw"] = dPass / (dFetch + dAppend);  // goal <= 2
  state.counters["raw_whole_write_s"] = dWrite / n;             // the merged blocks written whole
  state.counters["read_blocks_s"] = dRead / n;                  // the 6 blocks read back through the recordset
}

// A first pass of 6 curves x N rows (argument 1) through a store capping answers at 10,000 rows,
// into empty curve rows: the peak resident size of this process while the pass runs (the pass
// writes each answer as it arrives, so the peak should not follow N).
void BM_FirstPassMemory(benchmark::State& state) {
  CRig* pRig = RigFor(state);
  if (pRig == nullptr) return;
  CRig& rig = *pRig;
  int nDb = static_cast<int>(state.range(0));
  int nRows = static_cast<int>(state.range(1));
  CUpdateObject frozen = rig.Frozen(nRows >= 1000000 ? kHugeLog : kTenthLog);
  if (!rig.Ready()) return state.SkipWithError(rig.Problem().c_str());
  rig.Store().SetControl("{\"rowCap\": " + std::to_string(kMemoryRowCap) + "}");
  double dBefore = 0, dPeak = 0;
  int nRequests = 0, nRun = 0;
  for (auto _ : state) {
    std::string strUWI = "MEM-" + std::to_string(nRows) + "-" + std::to_string(++nRun);
    CUpdateObject update = frozen;
    dBefore = StatusMegabytes("VmRSS");
    ResetPeakResident();
    auto tStart = Clock::now();
    CPassReport report = rig.Pass(nDb, update, strUWI);
    state.SetIterationTime(Seconds(tStart));
    dPeak = StatusMegabytes("VmHWM");
    nRequests = report.nRequests;
    if (!PassWrote(report, nRows)) {
      rig.Store().SetControl("{}");
      return state.SkipWithError("the first pass did not write every sample");
    }
  }
  rig.Store().SetControl("{}");
  state.counters["rows"] = nRows;
  state.counters["requests"] = nRequests;
  state.counters["rss_before_MB"] = dBefore;
  state.counters["peak_rss_MB"] = dPeak;                  // goal <= 100, and 1M within 20 % of 100k
  state.counters["peak_growth_MB"] = dPeak - dBefore;     // what the pass added at its peak
}

// Argument 0 names the database: 0 SQLite, 1 PostgreSQL. Fixed iteration counts keep the whole
// run (store, server and database setup included) within about six minutes on a 2-core machine,
// whatever --benchmark_min_time asks: a PostgreSQL pass over 1M stored samples takes some 20 s
// with its setup, so it runs once.
// First, so that its resident figures start from the rig alone. One pass each.
BENCHMARK(BM_FirstPassMemory)
    ->ArgNames({"pg", "rows"})
    ->ArgsProduct({{0, 1}, {100000, 1000000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_FirstPass)->ArgNames({"pg"})->Args({0})->Args({1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IdlePass)
    ->ArgNames({"pg", "samples"})
    ->ArgsProduct({{0, 1}, {10000, 100000, 1000000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_AddRows)
    ->ArgNames({"pg", "samples"})
    ->ArgsProduct({{0, 1}, {10000, 1000000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
