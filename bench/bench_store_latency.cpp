// A store one network round trip away: a loopback proxy holds every chunk 25 ms in each direction
// in front of the HTTPS test store. Measures Connect plus the data-tree listing of a well with 4
// wellbores (3 + 1 + 3 × 4 = 16 store requests), beside the lower bound of requests × round trip,
// once as the program talks now (one kept connection, credentials at once after the first Basic
// challenge) and once as it used to (a fresh connection, TLS handshake and 401 challenge for every
// request). Also the bytes on the wire of a 50,000-row log answer with and without compression.
// Figures only.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "childprocess.h"
#include "tempdir.h"
#include "teststoreprocess.h"
#include "witsml/curltransport.h"
#include "witsml/datatreelister.h"
#include "witsml/queryescape.h"
#include "witsml/soapenvelope.h"
#include "witsml/storestack.h"

namespace {

// The proxy holds each chunk 25 ms in each direction, so every request and its answer cost at
// least 2 × 25 = 50 ms; the lower bound computed after the loop rests on that.
constexpr int kDelayMs = 25;
constexpr int kWellbores = 4;
constexpr int kLogRows = 50000;
// Namespace and version attributes written into the root element of each data file.
constexpr char kNs[] = "xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";

// One well with 4 wellbores, and one log of 6 curves × 50,000 rows under its first wellbore.
void WriteData(const std::string& strFolder) {
  // A temporary stream is flushed and closed at the end of this statement, before the store reads
  // the folder.
  std::ofstream(strFolder + "/well.xml") << "<wells " << kNs << "><well uid=\"W-LAT\"><name>Latency</name>"
                                         << "<numAPI>42-1</numAPI></well></wells>";
  std::ofstream wellbores(strFolder + "/wellbore.xml");
  wellbores << "<wellbores " << kNs << ">";
  // Wellbores B-1 to B-4 all sit under W-LAT; the listing check expects exactly kWellbores
  // children.
  for (int i = 1; i <= kWellbores; ++i)
    wellbores << "<wellbore uidWell=\"W-LAT\" uid=\"B-" << i << "\"><nameWell>Latency</nameWell><name>B-" << i
              << "</name></wellbore>";
  wellbores << "</wellbores>";
  std::ofstream log(strFolder + "/log.xml");
  log << "<logs " << kNs << "><log uidWell=\"W-LAT\" uidWellbore=\"B-1\" uid=\"L-BIG\"><nameWell>Latency</nameWell>"
      << "<nameWellbore>B-1</nameWellbore><name>Big</name><indexType>measured depth</indexType>"
      << "<startIndex uom=\"m\">1000</startIndex><endIndex uom=\"m\">" << 1000 + (kLogRows - 1) * 0.1
      << "</endIndex><indexCurve>DEPT</indexCurve>";
  // DEPT is the index curve, so each row carries seven values; only a name starting "DEP" gets the
  // unit m.
  const char* arrCurves[] = {"DEPT", "GR", "ROP", "RES", "DEN", "NEU", "SON"};
  for (const char* pszCurve : arrCurves)
    log << "<logCurveInfo uid=\"" << pszCurve << "\"><mnemonic>" << pszCurve << "</mnemonic><unit>"
        << (pszCurve[0] == 'D' && pszCurve[1] == 'E' && pszCurve[2] == 'P' ? "m" : "unitless")
        << "</unit><typeLogData>double</typeLogData></logCurveInfo>";
  log << "<logData><mnemonicList>DEPT,GR,ROP,RES,DEN,NEU,SON</mnemonicList>"
      << "<unitList>m,unitless,unitless,unitless,unitless,unitless,unitless</unitList>";
  // Each row is formatted into this fixed buffer; snprintf truncates any row that would exceed 256
  // bytes.
  char szRow[256];
  for (int i = 0; i < kLogRows; ++i) {
    std::snprintf(szRow, sizeof szRow, "<data>%.1f,%.3f,%.2f,%.4f,%.3f,%.3f,%.2f</data>", 1000 + i * 0.1,
                  40 + (i % 97) * 0.731, 12 + (i % 13) * 0.5, 2 + (i % 7) * 0.125, 2.3 + (i % 11) * 0.01,
                  0.2 + (i % 5) * 0.01, 90 + (i % 17) * 0.5);
    log << szRow;
  }
  log << "</logData></log></logs>";
}

// The program as it used to talk: a new transport, so a new connection, handshake and challenge,
// for every request.
class CFreshEveryTime : public CHttpTransport {
 public:
  // The settings are kept by value so that each Post can build its transport from them.
  explicit CFreshEveryTime(CStoreSettings settings) : m_settings(std::move(settings)) {}
  // A temporary CCurlTransport is built for this one request and destroyed when Post returns, so
  // nothing carries over to the next request.
  CHttpReply Post(const CHttpRequest& request) override { return CCurlTransport(m_settings).Post(request); }

 private:
  CStoreSettings m_settings;
};

// The rig holds the data folder, the test store and the delay proxy in front of it; nProxyPort
// stays 0 unless both start, and every benchmark skips on 0.
struct CRig {
  CTempDir data;
  std::unique_ptr<CTestStoreProcess> pStore;
  CChildProcess proxy;
  int nProxyPort = 0;

  CRig() {
    WriteData(data.Path().string());
    pStore = std::make_unique<CTestStoreProcess>("teststore.py", std::vector<std::string>{"--data", data.Path().string()});
    if (!pStore->IsRunning()) return;
    proxy.Start({"python3", std::string(QUORVEL_SOURCE_DIR) + "/tools/teststore/delayproxy.py", "--target-port",
                 std::to_string(pStore->Port()), "--delay-ms", std::to_string(kDelayMs)});
    std::string strLine;
    // The proxy's first output line must be "READY port=N"; substr(11) drops that 11-character
    // prefix, and any other line leaves the port at 0.
    if (proxy.ReadLine(strLine) && strLine.rfind("READY port=", 0) == 0) nProxyPort = std::stoi(strLine.substr(11));
  }
  CStoreSettings Settings() const {
    CStoreSettings settings;
    settings.strCaBundle = pStore->CaFile();
    settings.strTransportLogPath = data.File("witlog.txt");
    return settings;
  }
};

CRig& Rig() {
  // The rig is built once, on the first call, and shared by all three benchmarks, so the store's
  // request counter keeps growing across them.
  static CRig rig;
  return rig;
}

void ConnectAndList(benchmark::State& state, bool bKeptConnection) {
  CRig& rig = Rig();
  if (rig.nProxyPort == 0) {
    state.SkipWithError("the test store or the delay proxy did not start");
    return;
  }
  int nSoapRequests = 0;
  int nHttpRequests = 0;
  double dWallSeconds = 0;
  // Each iteration builds a new stack, so the kept-connection run also pays for its first
  // connection on every iteration.
  for (auto _ : state) {
    auto tStart = std::chrono::steady_clock::now();
    // An empty factory leaves the transport to CStoreStack; only the fresh-connection case
    // supplies one.
    CStoreStack::FTransportFactory makeTransport;
    if (!bKeptConnection)
      makeTransport = [](const CStoreSettings& settings) { return std::make_unique<CFreshEveryTime>(settings); };
    CStoreStack stack(rig.Settings(), makeTransport);
    (void)stack.Session().SetServer("localhost:" + std::to_string(rig.nProxyPort));
    stack.Session().SetCredentials("demo", "demo");
    // The difference from this count after listing is the number of HTTP requests the store saw
    // for one connect-and-list, challenges included.
    int nBefore = rig.pStore->RequestCount();
    if (stack.Session().Connect().eResult != EConnectResult::WellsListed || stack.Session().Wells().empty()) {
      state.SkipWithError("Connect failed");
      return;
    }
    CDataTreeLister lister(stack.Session());
    CDataTreeNode tree = lister.ListWellData(stack.Session().Wells().front());
    if (tree.arrChildren.size() != kWellbores) state.SkipWithError("the listing lost wellbores");
    dWallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    nHttpRequests = rig.pStore->RequestCount() - nBefore;
    // This is a fixed count, not a measured one: 3 + 1 + 3 × 4 = 16.
    nSoapRequests = 3 + 1 + 3 * kWellbores;
  }
  // Example: 16 requests × 2 × 25 ms = 0.8 s.
  double dBoundSeconds = nSoapRequests * 2 * kDelayMs / 1000.0;
  state.counters["store_requests"] = nSoapRequests;
  state.counters["http_requests"] = nHttpRequests;
  state.counters["bound_s"] = dBoundSeconds;
  // Mean wall time per iteration divided by the bound; for example, 1.2 s against 0.8 s gives 1.5.
  if (state.iterations() > 0)
    state.counters["wall_over_bound"] = dWallSeconds / static_cast<double>(state.iterations()) / dBoundSeconds;
}

void BM_ConnectAndListKeptConnection(benchmark::State& state) { ConnectAndList(state, true); }
void BM_ConnectAndListFreshConnections(benchmark::State& state) { ConnectAndList(state, false); }

void BM_LogAnswerBytesOnTheWire(benchmark::State& state) {
  CRig& rig = Rig();
  if (rig.nProxyPort == 0) {
    state.SkipWithError("the test store did not start");
    return;
  }
  // Arg(0) runs uncompressed and Arg(1) compressed.
  bool bCompress = state.range(0) != 0;
  std::string strQuery = "<logs><log uidWell='W-LAT' uidWellbore='B-1' uid='L-BIG'><logData/></log></logs>";
  // The query is escaped before it is embedded in the SOAP body.
  EscapeQuery(strQuery);
  std::string strRequest = CSoapEnvelope::BuildGetFromStore("log", strQuery, EReturnElements::Requested);
  CStoreSettings settings = rig.Settings();
  settings.bCompressReplies = bCompress;
  CStoreStack stack(settings);
  (void)stack.Session().SetServer(rig.pStore->Server());  // straight to the store: bytes, not time
  stack.Session().SetCredentials("demo", "demo");
  long long nWire = 0;
  size_t nDecoded = 0;
  for (auto _ : state) {
    if (!stack.Session().PostToStore(strRequest).IsOk()) {
      state.SkipWithError("the log request failed");
      return;
    }
    // The last request the store logged is this one, so nWire is its answer body as sent and
    // nDecoded is the reply after the session decoded it.
    nWire = rig.pStore->RequestAnswer(rig.pStore->RequestCount()).nBodyBytes;
    nDecoded = stack.Session().Response().size();
  }
  state.counters["wire_bytes"] = static_cast<double>(nWire);
  state.counters["result_bytes"] = static_cast<double>(nDecoded);
  state.counters["rows"] = kLogRows;
}

}  // namespace

// UseRealTime reports wall time, which includes waiting on the proxy; the small fixed iteration
// counts bound the run, since each fresh-connection listing costs at least 0.8 s.
BENCHMARK(BM_ConnectAndListKeptConnection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ConnectAndListFreshConnections)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LogAnswerBytesOnTheWire)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
