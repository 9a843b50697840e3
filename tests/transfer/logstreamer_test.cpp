// The streamed log against the real ETP test peer (tools/etpstore, its SOAP side in the same
// process so both grow the same logs) and both test databases: history then live rows end byte
// for byte as a SOAP pass of the same log writes them; the peer's faults (metadata in parts, a
// dropped connection, rows out of order and again, a replaced range, a removed curve, a changed
// status, a slow consumer, an oversized message) still end there; a refused session ends the
// runner in Refused with the reason; a streamer killed between the database write and the mark,
// then started again, leaves exactly the store's data.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "importtestrig.h"
#include "common/crashpoint.h"
#include "common/profile.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "db/curveblockwriter.h"
#include "transfer/logimporter.h"
#include "transfer/logwriter.h"
#include "transfer/logstreamer.h"
#include "transfer/logstreamrunner.h"
#include "transfer/logstreamsettings.h"
#include "transfer/wellsettings.h"

namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kMnemonics = {"Bit Dist", "ROP", "HKLD"};
const std::map<std::string, std::string> kCurveUids = {{"Bit Dist", "lci-3"}, {"ROP", "lci-6"}, {"HKLD", "lci-8"}};
constexpr char kGrow[] = R"({"growByTime": {"well": "W-12", "rowSeconds": 0.1}})";

CImportSelection DemoLog() {
  CImportSelection selection;
  selection.strWellUid = "W-12";
  selection.strWellboreUid = "B-01";
  selection.strLogUid = "f34a";
  for (const std::string& strMnemonic : kMnemonics) selection.arrCurves.push_back({strMnemonic, kCurveUids.at(strMnemonic)});
  return selection;
}

std::string Lines(const std::vector<std::string>& arrLines) {
  std::string str;
  for (const std::string& strLine : arrLines) str += "\n  " + strLine;
  return str;
}

bool HasLine(const std::vector<std::string>& arrLines, const std::string& strPart) {
  for (const std::string& strLine : arrLines)
    if (strLine.find(strPart) != std::string::npos) return true;
  return false;
}

// What a runner told, gathered across its thread.
struct CRunnerLog {
  std::mutex mutex;
  std::vector<CLogStreamBatch> arrBatches;
  std::vector<std::pair<CLogStreamRunner::EState, std::string>> arrStates;
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex);
    std::vector<std::string> arr;
    for (const CLogStreamBatch& batch : arrBatches) arr.insert(arr.end(), batch.arrLines.begin(), batch.arrLines.end());
    for (const auto& [eState, strReason] : arrStates)
      arr.push_back(std::string("state ") + CLogStreamRunner::StateName(eState) + ": " + strReason);
    return arr;
  }
  bool Saw(CLogStreamRunner::EState eState) {
    std::lock_guard lock(mutex);
    for (const auto& state : arrStates)
      if (state.first == eState) return true;
    return false;
  }
  int Count(const std::function<int(const CLogStreamBatch&)>& of) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const CLogStreamBatch& batch : arrBatches) n += of(batch);
    return n;
  }
};

class LogStreamTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void Start(const std::vector<std::string>& arrPeerArgs = {}) {
    m_pRig = std::make_unique<CImportTestRig>(GetParam(), arrPeerArgs);
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    m_strUWI = m_pRig->NewWell("STREAM");
    m_soapProfile.SetPath(m_dir.File("SOAP.INI"));
  }
  CWebSocketSettings Socket() {
    CWebSocketSettings socket;
    socket.strUserID = "demo";
    socket.strPassword = "demo";
    socket.strCaBundle = m_pRig->Peer().CaFile();
    socket.nConnectTimeoutSeconds = 10;
    return socket;
  }
  CLogStreamSettings Settings() {
    CLogStreamSettings settings;
    settings.strEndpoint = m_pRig->Peer().Url();
    settings.batchTime = 100ms;
    settings.firstReconnectWait = 50ms;
    settings.maxReconnectWait = 400ms;
    return settings;
  }
  // The followed well's progress as a front end freezes it: the mark the settings file keeps.
  CFollowProgress Progress() {
    std::string strMark = m_pRig->Setting("W-12", "maxLog");
    return m_pRig->FreezeProgress(DemoLog(), strMark == "<missing>" ? -1.0 : std::stod(strMark));
  }
  // A SOAP pass of the whole log as the store holds it now into a new well (its own settings file,
  // so the stream's mark is not touched): what the stream must have written.
  std::string SoapWell() {
    std::string strUWI = m_pRig->NewWell("SOAP");
    CLogImporter importer(m_pRig->Query(), m_pRig->Database(), m_soapProfile);
    CFollowProgress progress;
    progress.Reset("W-12", -1.0, -1.0);
    CLogImportReport report = importer.ImportLogCurves(DemoLog(), strUWI, progress);
    EXPECT_TRUE(report.AllOk()) << report.status.ToString() << Lines(report.arrLines);
    return strUWI;
  }
  // Whether every curve of the stream's well holds the bytes of strSoapUWI's (removed curves aside).
  bool SameAs(const std::string& strSoapUWI, const std::vector<std::string>& arrSkip = {}) {
    for (const std::string& strMnemonic : kMnemonics) {
      if (std::find(arrSkip.begin(), arrSkip.end(), strMnemonic) != arrSkip.end()) continue;
      if (m_pRig->ReadCurve(m_strUWI, strMnemonic).arrBytes != m_pRig->ReadCurve(strSoapUWI, strMnemonic).arrBytes)
        return false;
    }
    return true;
  }
  // Stops the growth, makes the SOAP well of what the store then holds and waits (at most
  // `limit`, stepping the streamer when given) until the stream's well holds the same; then
  // expects every curve equal, byte for byte.
  void ExpectStoreDataAfterGrowth(CLogStreamer* pStreamer, std::chrono::seconds limit,
                                  const std::vector<std::string>& arrSkip = {}) {
    m_pRig->Peer().SetControl("{}");
    std::this_thread::sleep_for(300ms);  // a row the clock made due lands on both sides
    std::string strSoap = SoapWell();
    auto tEnd = std::chrono::steady_clock::now() + limit;
    while (!SameAs(strSoap, arrSkip) && std::chrono::steady_clock::now() < tEnd) {
      if (pStreamer != nullptr)
        (void)pStreamer->Step();
      else
        std::this_thread::sleep_for(100ms);
    }
    for (const std::string& strMnemonic : kMnemonics) {
      if (std::find(arrSkip.begin(), arrSkip.end(), strMnemonic) != arrSkip.end()) continue;
      SCOPED_TRACE(strMnemonic);
      CStoredCurve streamed = m_pRig->ReadCurve(m_strUWI, strMnemonic);
      CStoredCurve soap = m_pRig->ReadCurve(strSoap, strMnemonic);
      EXPECT_GT(soap.arrSamples.size(), 11u);  // the file's rows and grown ones
      EXPECT_EQ(streamed.arrSamples, soap.arrSamples);
      EXPECT_EQ(streamed.arrBytes, soap.arrBytes);
      EXPECT_EQ(streamed.strUnits, soap.strUnits);
    }
  }
  std::unique_ptr<CLogStreamRunner> MakeRunner(CDynaDatabase& database, CRunnerLog& log,
                                               const CWebSocketSettings& socket) {
    CLogStreamRunner::CEvents events;
    events.onBatch = [&log](const CLogStreamBatch& batch) {
      std::lock_guard lock(log.mutex);
      log.arrBatches.push_back(batch);
    };
    events.onState = [&log](CLogStreamRunner::EState eState, const std::string& strReason) {
      std::lock_guard lock(log.mutex);
      log.arrStates.emplace_back(eState, strReason);
    };
    return std::make_unique<CLogStreamRunner>(socket, Settings(), database, m_pRig->Profile(), Progress(), DemoLog(),
                                              m_strUWI, events);
  }

  CTempDir m_dir;
  CProfile m_soapProfile;
  std::unique_ptr<CImportTestRig> m_pRig;
  std::string m_strUWI;
};

// History by range from nothing held, then live rows as the store grows: the well ends holding what
// a SOAP pass of the same log writes, byte for byte, and the mark is the last row's index. A second
// connection from that mark (less the lag) writes no block again and doubles nothing.
TEST_P(LogStreamTest, HistoryThenLiveEqualsTheSoapPass) {
  Start();
  CFollowProgress progress = Progress();
  {
    CLogStreamer streamer(Socket(), Settings(), m_pRig->Database(), m_pRig->Profile(), progress, DemoLog(), m_strUWI);
    CStatus status = streamer.Connect();
    ASSERT_TRUE(status.IsOk()) << status.ToString() << Lines(streamer.ConnectLines());
    std::vector<CLogStreamBatch> arrHistory;
    status = streamer.CatchUp([&](const CLogStreamBatch& batch) { arrHistory.push_back(batch); });
    ASSERT_TRUE(status.IsOk()) << status.ToString();
    ASSERT_FALSE(arrHistory.empty());
    int nRows = 0;
    for (const CLogStreamBatch& batch : arrHistory) {
      EXPECT_EQ(batch.eSource, CLogStreamBatch::ESource::History);
      nRows += batch.nRows;
    }
    EXPECT_EQ(nRows, 11);  // the data file's rows
    EXPECT_EQ(arrHistory.back().strIndexUnit, "m");
    EXPECT_EQ(m_pRig->Setting("W-12", "maxLog"), "509.01");
    EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, "ROP").strUnits, "m/h");

    m_pRig->Peer().SetControl(kGrow);
    ASSERT_TRUE(streamer.StartLive().IsOk());
    int nLive = 0;
    for (auto tEnd = std::chrono::steady_clock::now() + 1500ms; std::chrono::steady_clock::now() < tEnd;) {
      CLogStreamBatch batch = streamer.Step();
      ASSERT_TRUE(batch.status.IsOk()) << batch.status.ToString();
      nLive += batch.nRows;
      if (batch.nSamples > 0) {
        EXPECT_TRUE(batch.latency.has_value());
      }
      EXPECT_EQ(batch.eSource, CLogStreamBatch::ESource::Live);
      if (batch.WroteRows()) {
        ASSERT_FALSE(batch.strLastIndex.empty());
        EXPECT_EQ(m_pRig->Setting("W-12", "maxLog"), CFollowProgress::Text(std::stod(batch.strLastIndex)));
      }
    }
    EXPECT_GT(nLive, 3);
    ExpectStoreDataAfterGrowth(&streamer, 10s);
    streamer.Close("test over");
  }
  // Again from the mark: the overlap the lag asks for is already held.
  std::string strMark = m_pRig->Setting("W-12", "maxLog");
  CStoredCurve before = m_pRig->ReadCurve(m_strUWI, "HKLD");
  CFollowProgress again = Progress();
  CLogStreamer streamer(Socket(), Settings(), m_pRig->Database(), m_pRig->Profile(), again, DemoLog(), m_strUWI);
  ASSERT_TRUE(streamer.Connect().IsOk());
  int nWritten = 0;
  ASSERT_TRUE(streamer.CatchUp([&](const CLogStreamBatch& batch) { nWritten += batch.nSamples; },
                               CLogStreamBatch::ESource::GapFill)
                  .IsOk());
  EXPECT_GT(nWritten, 0);  // the lag's rows, merged to the same bytes
  EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, "HKLD").arrBytes, before.arrBytes);
  EXPECT_EQ(m_pRig->Setting("W-12", "maxLog"), strMark);
}

// A mark the database does not bear out (a settings file from elsewhere, a database put back): the
// database wins, a line says so, and the stream fetches what the well lacks.
TEST_P(LogStreamTest, DatabaseWinsOverAMarkAhead) {
  Start();
  struct CCase {
    const char* pszName;
    std::function<void()> hold;  // what the well holds before the stream
    const char* pszLine;
  };
  const CCase arrCases[] = {
      {"nothing held", [] {}, "has never been written into the database well"},
      {"held less",
       [&] {
         // Every curve's row, holding the file's rows up to 503 m only.
         std::string strSoap = SoapWell();
         for (const std::string& strMnemonic : kMnemonics) {
           std::vector<std::string> arrLines;
           ASSERT_TRUE(CLogWriter::MakeCurveRow(m_pRig->Database(), m_strUWI, strMnemonic, "", "", arrLines).IsOk());
           std::vector<CXYSample> arrSamples;
           for (const auto& [dX, dY] : m_pRig->ReadCurve(strSoap, strMnemonic).arrSamples)
             if (dX < 503.5) arrSamples.push_back({dX, dY});
           ASSERT_TRUE(CCurveBlockWriter(m_pRig->Database()).Merge(m_strUWI, strMnemonic, arrSamples).IsOk());
         }
       },
       "hold samples only up to"},
  };
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.pszName);
    m_strUWI = m_pRig->NewWell("WINS");
    c.hold();
    ASSERT_TRUE(m_pRig->Profile().WriteProfileString("W-12", "maxLog", "509.01").IsOk());
    CFollowProgress progress = Progress();
    CLogStreamer streamer(Socket(), Settings(), m_pRig->Database(), m_pRig->Profile(), progress, DemoLog(), m_strUWI);
    ASSERT_TRUE(streamer.Connect().IsOk());
    std::vector<std::string> arrLines;
    ASSERT_TRUE(streamer.CatchUp([&](const CLogStreamBatch& batch) {
                  arrLines.insert(arrLines.end(), batch.arrLines.begin(), batch.arrLines.end());
                }).IsOk());
    EXPECT_TRUE(HasLine(arrLines, c.pszLine)) << Lines(arrLines);
    std::string strSoap = SoapWell();
    EXPECT_TRUE(SameAs(strSoap));
    EXPECT_EQ(m_pRig->Setting("W-12", "maxLog"), "509.01");
  }
}

// The peer's faults, each with the runner on a database connection of its own while the store
// grows: whatever the stream meets, the well ends holding the store's data.
TEST_P(LogStreamTest, FaultsEndWithTheStoresData) {
  struct CCase {
    const char* pszName;
    std::vector<std::string> arrPeerArgs;
    long long nMaxMessageBytes;                           // 0: the default
    std::vector<std::string> arrGone;                     // curves the store removes
    std::function<void(CRunnerLog&)> expect;              // what the runner must have told
  };
  using EState = CLogStreamRunner::EState;
  const CCase arrCases[] = {
      {"multipart", {"--fault", R"({"kind": "multipart", "perPart": 1})"}, 0, {}, {}},
      {"drop", {"--fault", R"({"kind": "drop", "afterData": 3})", "--fault-count", "1"}, 0, {},
       [](CRunnerLog& log) {
         EXPECT_TRUE(log.Saw(EState::Waiting));
         EXPECT_GT(log.Count([](const CLogStreamBatch& b) { return b.eSource == CLogStreamBatch::ESource::GapFill ? 1 : 0; }), 0);
       }},
      {"disorder", {"--fault", R"({"kind": "disorder"})"}, 0, {},
       [](CRunnerLog& log) {
         EXPECT_GT(log.Count([](const CLogStreamBatch& b) { return b.nDuplicates + b.nReordered; }), 0);
       }},
      {"change", {"--fault", R"({"kind": "change", "afterData": 2, "mnemonic": "ROP", "fromRow": 0, "rows": 3})"}, 0, {},
       [](CRunnerLog& log) {
         EXPECT_GT(log.Count([](const CLogStreamBatch& b) { return b.nReplacements; }), 0);
         EXPECT_TRUE(HasLine(log.Lines(), "ROP: the store replaced")) << Lines(log.Lines());
       }},
      {"remove", {"--fault", R"({"kind": "remove", "afterData": 2, "mnemonic": "HKLD"})"}, 0, {"HKLD"},
       [](CRunnerLog& log) { EXPECT_TRUE(HasLine(log.Lines(), "HKLD")) << Lines(log.Lines()); }},
      {"status", {"--fault", R"({"kind": "status", "afterData": 2, "mnemonic": "ROP", "status": "Inactive"})"}, 0, {},
       [](CRunnerLog& log) { EXPECT_TRUE(HasLine(log.Lines(), "ROP")) << Lines(log.Lines()); }},
      {"slow", {"--fault", R"({"kind": "slow", "queue": 2, "policy": "pause", "seconds": 0.3})"}, 0, {}, {}},
      {"oversize", {"--fault", R"({"kind": "oversize", "afterData": 2, "bytes": 300000})", "--fault-count", "1"}, 200000, {},
       [](CRunnerLog& log) { EXPECT_TRUE(log.Saw(EState::Waiting)) << Lines(log.Lines()); }},
  };
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.pszName);
    Start(c.arrPeerArgs);
    if (HasFailure()) return;
    m_pRig->Peer().SetControl(kGrow);
    std::unique_ptr<CDynaDatabase> pDatabase = CDbTestEnvironment::Connect(GetParam());
    CRunnerLog log;
    CWebSocketSettings socket = Socket();
    if (c.nMaxMessageBytes > 0) socket.nMaxMessageBytes = c.nMaxMessageBytes;
    std::unique_ptr<CLogStreamRunner> pRunner = MakeRunner(*pDatabase, log, socket);
    pRunner->Start();
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(pRunner->IsStreaming());
    ExpectStoreDataAfterGrowth(nullptr, 15s, c.arrGone);
    pRunner->Stop();
    EXPECT_EQ(pRunner->State(), CLogStreamRunner::EState::Stopped);
    EXPECT_FALSE(log.Saw(CLogStreamRunner::EState::Refused)) << Lines(log.Lines());
    if (c.expect) c.expect(log);
  }
}

// A store that refuses the session, an upgrade without the right credentials, an endpoint that is
// no wss:// URL: the runner ends in Refused with the reason, at once, and writes nothing.
TEST_P(LogStreamTest, RefusedSessionEndsTheRunnerWithTheReason) {
  struct CCase {
    const char* pszName;
    std::vector<std::string> arrPeerArgs;
    std::string strPassword;
    std::string strEndpoint;  // "": the peer's
    std::string strReason;
  };
  const CCase arrCases[] = {
      {"refuse", {"--fault", R"({"kind": "refuse", "message": "closed for maintenance"})"}, "demo", "",
       "refused the session: closed for maintenance"},
      {"credentials", {}, "wrong", "", "HTTP 401"},
      {"not wss", {}, "demo", "https://localhost:1/", "no wss:// URL"},
  };
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.pszName);
    Start(c.arrPeerArgs);
    if (HasFailure()) return;
    CRunnerLog log;
    CWebSocketSettings socket = Socket();
    socket.strPassword = c.strPassword;
    CLogStreamRunner::CEvents events;
    events.onState = [&log](CLogStreamRunner::EState eState, const std::string& strReason) {
      std::lock_guard lock(log.mutex);
      log.arrStates.emplace_back(eState, strReason);
    };
    CLogStreamSettings settings = Settings();
    if (!c.strEndpoint.empty()) settings.strEndpoint = c.strEndpoint;
    CLogStreamRunner runner(socket, settings, m_pRig->Database(), m_pRig->Profile(), Progress(), DemoLog(), m_strUWI,
                            events);
    runner.Start();
    for (auto tEnd = std::chrono::steady_clock::now() + 15s;
         runner.State() != CLogStreamRunner::EState::Refused && std::chrono::steady_clock::now() < tEnd;)
      std::this_thread::sleep_for(20ms);
    EXPECT_EQ(runner.State(), CLogStreamRunner::EState::Refused);
    EXPECT_FALSE(runner.IsStreaming());
    runner.Stop();
    std::lock_guard lock(log.mutex);
    ASSERT_FALSE(log.arrStates.empty());
    EXPECT_EQ(log.arrStates.back().first, CLogStreamRunner::EState::Refused);
    EXPECT_NE(log.arrStates.back().second.find(c.strReason), std::string::npos) << log.arrStates.back().second;
    EXPECT_FALSE(m_pRig->ReadCurve(m_strUWI, "ROP").bFound);
    EXPECT_EQ(m_pRig->Setting("W-12", "maxLog"), "<missing>");
  }
}

// A log whose header says -9999 for "no value": the curve rows the stream makes carry it (read
// from the log header, as the pass reads it), and a pass that polls the log afterwards (the stream
// refused, or the next Start without an endpoint) keeps it: the well ends as a pass alone makes it.
TEST_P(LogStreamTest, CurveRowsTakeTheStoresNullValue) {
  const std::string strData = m_dir.File("data");
  std::filesystem::copy(std::string(QUORVEL_SOURCE_DIR) + "/tools/teststore/data/demo", strData,
                        std::filesystem::copy_options::recursive);
  const std::string strLog = strData + "/energistics-1.4.1.1/log_depth.xml";
  std::string strText = ReadWholeFile(strLog);
  ASSERT_NE(strText.find("<nullValue>-999.25</nullValue>"), std::string::npos);
  ReplaceAll(strText, "<nullValue>-999.25</nullValue>", "<nullValue>-9999</nullValue>");
  WriteWholeFile(strLog, strText);
  Start({"--data", strData});
  if (HasFailure()) return;

  CImportSelection selection = DemoLog();
  CStatus read = CLogImporter::ReadNullValues(m_pRig->Query(), selection);
  ASSERT_TRUE(read.IsOk()) << read.ToString();
  for (const std::string& strMnemonic : kMnemonics) EXPECT_EQ(selection.mapNullValues[strMnemonic], "-9999") << strMnemonic;
  {
    CFollowProgress progress = Progress();
    CLogStreamer streamer(Socket(), Settings(), m_pRig->Database(), m_pRig->Profile(), progress, selection, m_strUWI);
    CStatus status = streamer.Connect();
    ASSERT_TRUE(status.IsOk()) << status.ToString() << Lines(streamer.ConnectLines());
    status = streamer.CatchUp([](const CLogStreamBatch&) {});
    ASSERT_TRUE(status.IsOk()) << status.ToString();
  }
  CLogImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  CFollowProgress polled = Progress();
  CLogImportReport report = importer.ImportLogCurves(DemoLog(), m_strUWI, polled);
  ASSERT_TRUE(report.AllOk()) << report.status.ToString() << Lines(report.arrLines);

  const std::string strSoap = SoapWell();
  for (const std::string& strMnemonic : kMnemonics) {
    SCOPED_TRACE(strMnemonic);
    CStoredCurve streamed = m_pRig->ReadCurve(m_strUWI, strMnemonic);
    CStoredCurve soap = m_pRig->ReadCurve(strSoap, strMnemonic);
    ASSERT_TRUE(streamed.bFound);
    EXPECT_EQ(std::stod(streamed.strNullValue), -9999.0) << streamed.strNullValue;
    EXPECT_EQ(streamed.strNullValue, soap.strNullValue);
    EXPECT_EQ(streamed.arrBytes, soap.arrBytes);
  }
}

// A log whose ticked curves name one mnemonic twice: the stream keeps the first curve as the pass
// does and says so with the pass's own line, where it used to drop the second without a word; the
// well ends holding what a pass of the log ticked once writes.
TEST_P(LogStreamTest, MnemonicTickedTwiceIsSaidAsThePassSaysIt) {
  Start();
  CImportSelection twice = DemoLog();
  twice.arrCurves.push_back({"ROP", "lci-8"});  // a second curve of the log under ROP's mnemonic
  std::string strLine = kText::kLogMnemonicTwice;
  ReplaceAll(strLine, "%3", "lci-6");
  ReplaceAll(strLine, "%2", "lci-8");
  ReplaceAll(strLine, "%1", "ROP");
  auto count = [&](const std::vector<std::string>& arrLines) { return std::count(arrLines.begin(), arrLines.end(), strLine); };

  CLogImporter importer(m_pRig->Query(), m_pRig->Database(), m_soapProfile);
  CFollowProgress polled;
  polled.Reset("W-12", -1.0, -1.0);
  CLogImportReport report = importer.ImportLogCurves(twice, m_pRig->NewWell("PASS"), polled);
  ASSERT_TRUE(report.status.IsOk()) << report.status.ToString() << Lines(report.arrLines);
  EXPECT_EQ(count(report.arrLines), 1) << Lines(report.arrLines);

  std::vector<std::string> arrLines;
  {
    CFollowProgress progress = Progress();
    CLogStreamer streamer(Socket(), Settings(), m_pRig->Database(), m_pRig->Profile(), progress, twice, m_strUWI);
    CStatus status = streamer.Connect();
    ASSERT_TRUE(status.IsOk()) << status.ToString() << Lines(streamer.ConnectLines());
    status = streamer.CatchUp([&](const CLogStreamBatch& batch) {
      arrLines.insert(arrLines.end(), batch.arrLines.begin(), batch.arrLines.end());
    });
    ASSERT_TRUE(status.IsOk()) << status.ToString();
  }
  EXPECT_EQ(count(arrLines), 1) << Lines(arrLines);
  EXPECT_TRUE(SameAs(SoapWell()));
  EXPECT_EQ(m_pRig->Setting("W-12", "maxLog"), "509.01");
}

// Stop cuts a reconnect wait at once: a runner waiting its capped wait (the store gone) ends fast.
TEST_P(LogStreamTest, StopEndsAReconnectWaitAtOnce) {
  Start();
  CRunnerLog log;
  CLogStreamSettings settings = Settings();
  settings.strEndpoint = "wss://localhost:1/";  // nobody listens
  settings.firstReconnectWait = 60s;
  CLogStreamRunner::CEvents events;
  events.onState = [&log](CLogStreamRunner::EState eState, const std::string& strReason) {
    std::lock_guard lock(log.mutex);
    log.arrStates.emplace_back(eState, strReason);
  };
  CLogStreamRunner runner(Socket(), settings, m_pRig->Database(), m_pRig->Profile(), Progress(), DemoLog(), m_strUWI,
                          events);
  runner.Start();
  for (auto tEnd = std::chrono::steady_clock::now() + 15s;
       runner.State() != CLogStreamRunner::EState::Waiting && std::chrono::steady_clock::now() < tEnd;)
    std::this_thread::sleep_for(20ms);
  ASSERT_EQ(runner.State(), CLogStreamRunner::EState::Waiting) << Lines(log.Lines());
  EXPECT_TRUE(runner.IsStreaming());  // the log stays with the stream while it waits
  auto tStop = std::chrono::steady_clock::now();
  runner.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - tStop, 10s);  // not the 60 s wait
  EXPECT_EQ(runner.State(), CLogStreamRunner::EState::Stopped);
}

// A range the store replaced is written over in the block, the samples outside it kept, on both
// databases; another writer's change between read and write is read again, never overwritten.
TEST_P(LogStreamTest, ReplaceWritesOverARangeOnly) {
  Start();
  std::vector<std::string> arrLines;
  ASSERT_TRUE(CLogWriter::MakeCurveRow(m_pRig->Database(), m_strUWI, "GR", "gAPI", "-999.25", arrLines).IsOk());
  CCurveBlockWriter writer(m_pRig->Database());
  std::vector<CXYSample> arrAll;
  for (int n = 0; n < 10; ++n) arrAll.push_back({100.0 + n, double(n)});
  ASSERT_TRUE(writer.Merge(m_strUWI, "GR", arrAll).IsOk());
  // 102..105 replaced by two samples, one of them between the old ones.
  std::vector<CXYSample> arrNew = {{103.5, 50.0}, {102.0, 40.0}};
  CResult<CBlockWritten> written = writer.Replace(m_strUWI, "GR", 102.0, 105.0, arrNew);
  ASSERT_TRUE(written.IsOk()) << written.Status().ToString();
  EXPECT_TRUE(written.Value().bChanged);
  std::vector<std::pair<double, double>> arrExpected = {{100, 0}, {101, 1}, {102, 40}, {103.5, 50},
                                                        {106, 6}, {107, 7}, {108, 8}, {109, 9}};
  EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, "GR").arrSamples, arrExpected);
  // The same again changes nothing.
  written = writer.Replace(m_strUWI, "GR", 102.0, 105.0, arrNew);
  ASSERT_TRUE(written.IsOk());
  EXPECT_FALSE(written.Value().bChanged);
  // Everything replaced by nothing: no block.
  ASSERT_TRUE(writer.Replace(m_strUWI, "GR", 0.0, 1000.0, {}).IsOk());
  EXPECT_TRUE(m_pRig->ReadCurve(m_strUWI, "GR").arrSamples.empty());
  bool bRowMissing = false;
  EXPECT_FALSE(writer.Replace(m_strUWI, "NOPE", 0.0, 1.0, arrNew, &bRowMissing).IsOk());
  EXPECT_TRUE(bRowMissing);

  // Two writers on connections of their own: one appends while the other replaces a range again
  // and again; every append survives.
  ASSERT_TRUE(writer.Merge(m_strUWI, "GR", arrAll).IsOk());
  std::unique_ptr<CDynaDatabase> pOther = CDbTestEnvironment::Connect(GetParam());
  std::thread appender([&] {
    CCurveBlockWriter other(*pOther);
    for (int n = 0; n < 40; ++n) {
      std::vector<CXYSample> arrOne = {{200.0 + n, double(n)}};
      EXPECT_TRUE(other.Merge(m_strUWI, "GR", arrOne).IsOk());
    }
  });
  for (int n = 0; n < 40; ++n) {
    std::vector<CXYSample> arrRange = {{103.0, double(n)}};
    EXPECT_TRUE(writer.Replace(m_strUWI, "GR", 102.0, 104.0, arrRange).IsOk());
  }
  appender.join();
  std::vector<std::pair<double, double>> arrStored = m_pRig->ReadCurve(m_strUWI, "GR").arrSamples;
  ASSERT_EQ(arrStored.size(), 7u + 1u + 40u);  // 102-104 replaced by 103
  EXPECT_EQ(arrStored[2], std::make_pair(103.0, 39.0));
  EXPECT_EQ(arrStored.back(), std::make_pair(239.0, 39.0));
}

// A streamer killed (SIGKILL, another process) right after its database write, before the mark,
// and again after the mark, then started again: the well holds exactly the store's data.
TEST_P(LogStreamTest, KilledStreamerLosesAndDoublesNothing) {
  // The crash points announce themselves in this process and the ones it forks (read once, so set
  // before anything reaches one).
  setenv(CCrashPoint::kEnvironmentName, "100", 1);
  Start();
  m_pRig->Peer().SetControl(kGrow);
  // One streamer run in a forked child, on a database connection of its own; its standard error
  // (the crash-point lines) comes back on a pipe. Killed after the nth line naming strPoint.
  auto runChild = [&](const std::string& strPoint, int nNth) {
    int arrPipe[2];
    ASSERT_EQ(pipe(arrPipe), 0);
    std::fflush(nullptr);
    pid_t nPid = fork();
    ASSERT_GE(nPid, 0);
    if (nPid == 0) {
      close(arrPipe[0]);
      dup2(arrPipe[1], STDERR_FILENO);
      std::unique_ptr<CDynaDatabase> pDatabase = CDbTestEnvironment::Connect(GetParam());
      CFollowProgress progress = Progress();
      CLogStreamer streamer(Socket(), Settings(), *pDatabase, m_pRig->Profile(), progress, DemoLog(), m_strUWI);
      if (!streamer.Connect().IsOk() || !streamer.CatchUp([](const CLogStreamBatch&) {}).IsOk() ||
          !streamer.StartLive().IsOk())
        _exit(2);
      for (auto tEnd = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < tEnd;)
        if (!streamer.Step().status.IsOk()) _exit(3);
      _exit(0);
    }
    close(arrPipe[1]);
    FILE* pFile = fdopen(arrPipe[0], "r");
    char szLine[512];
    int nSeen = 0;
    while (std::fgets(szLine, sizeof szLine, pFile) != nullptr)
      if (std::string(szLine) == "crash-point " + strPoint + "\n" && ++nSeen == nNth) break;
    ::kill(nPid, SIGKILL);
    int nStatus = 0;
    waitpid(nPid, &nStatus, 0);
    std::fclose(pFile);
    EXPECT_EQ(nSeen, nNth) << "the child ended before " << strPoint;
    EXPECT_TRUE(WIFSIGNALED(nStatus));
  };
  runChild("log-written", 3);   // history and some live rows written, their mark not
  // The kill landed between the two: the database holds rows beyond the mark.
  std::vector<std::pair<double, double>> arrHeld = m_pRig->ReadCurve(m_strUWI, "Bit Dist").arrSamples;
  ASSERT_FALSE(arrHeld.empty());
  EXPECT_LT(std::stod(m_pRig->Setting("W-12", "maxLog")), arrHeld.back().first);
  runChild("log-written", 2);
  runChild("log-marked", 4);
  // Started again, in this process, to the end of the store's data.
  CFollowProgress progress = Progress();
  CLogStreamer streamer(Socket(), Settings(), m_pRig->Database(), m_pRig->Profile(), progress, DemoLog(), m_strUWI);
  ASSERT_TRUE(streamer.Connect().IsOk());
  ASSERT_TRUE(streamer.CatchUp([](const CLogStreamBatch&) {}, CLogStreamBatch::ESource::GapFill).IsOk());
  ASSERT_TRUE(streamer.StartLive().IsOk());
  ExpectStoreDataAfterGrowth(&streamer, 15s);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, LogStreamTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL));

}  // namespace
