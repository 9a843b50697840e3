// The consumer side of a live-data session against the real ETP test store (tools/etpstore, run
// by Debian's python in another process) on loopback wss with the test store's CA: the session
// opened and refused, the channel table from metadata in parts, history by range equal to the
// store's data file, live rows as the store grows, and the store's faults (rows out of order and
// again, a dropped connection, a removed curve, a replaced range, a changed status, an oversized
// message).
#include "etp/etpchannelconsumer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <map>
#include <memory>
#include <regex>

#include "common/numberrules.h"
#include "etp/etpconnection.h"
#include "etp/etpscaledindex.h"
#include "etp/etpsession.h"
#include "etp/websocketclient.h"
#include "etppeerprocess.h"
#include "tempdir.h"
#include "transfer/depthunit.h"

namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kMnemonics = {"Bit Dist", "ROP", "HKLD"};

// A sample as the SOAP pass makes it from the data file: depth in metres, value.
struct CFileSample {
  double dDepthMetres;
  double dValue;
  bool operator==(const CFileSample&) const = default;
};

// The demo log's rows for a mnemonic, read from the data file the store serves: the index and the
// column's text through the store-number rule, nulls and empty fields left out.
std::vector<CFileSample> FileSamples(const std::string& strMnemonic) {
  std::string strXml = ReadWholeFile(std::string(QUORVEL_SOURCE_DIR) +
                                     "/tools/teststore/data/demo/energistics-1.4.1.1/log_depth.xml");
  std::smatch match;
  std::regex_search(strXml, match, std::regex("<mnemonicList>([^<]*)</mnemonicList>"));
  std::vector<std::string> arrColumns;
  std::stringstream list(match[1].str());
  for (std::string strName; std::getline(list, strName, ',');) arrColumns.push_back(strName);
  size_t nColumn = std::find(arrColumns.begin(), arrColumns.end(), strMnemonic) - arrColumns.begin();
  std::vector<CFileSample> arrSamples;
  std::regex dataPattern("<data>([^<]*)</data>");
  for (auto it = std::sregex_iterator(strXml.begin(), strXml.end(), dataPattern); it != std::sregex_iterator(); ++it) {
    std::vector<std::string> arrFields;
    std::stringstream row((*it)[1].str());
    for (std::string strField; std::getline(row, strField, ',');) arrFields.push_back(strField);
    if (nColumn >= arrFields.size() || arrFields[nColumn].empty() || arrFields[nColumn] == "-999.25") continue;
    arrSamples.push_back({*CNumberRules::StoreNumber(arrFields[0]) * *CDepthUnit::MetresPerUnit("m"),
                          *CNumberRules::StoreNumber(arrFields[nColumn])});
  }
  return arrSamples;
}

// Samples gathered over several batches, per mnemonic, with everything the batches said.
struct CCollected {
  std::map<std::string, std::vector<CEtpSample>> mapSamples;
  std::vector<CEtpReplacement> arrReplacements;
  std::vector<int64_t> arrRemoved;
  std::vector<int64_t> arrRangesFinished;
  std::vector<std::string> arrLines;
  int nDuplicates = 0;
  int nReordered = 0;
  bool bBatchesInOrder = true;  // every batch handed each channel's samples up in index order
  CStatus status;

  void Add(CEtpBatch& batch) {
    for (CEtpChannelRows& rows : batch.arrRows) {
      for (size_t n = 1; n < rows.arrSamples.size(); ++n)
        if (rows.arrSamples[n].nIndex <= rows.arrSamples[n - 1].nIndex) bBatchesInOrder = false;
      auto& arrTo = mapSamples[rows.strMnemonic];
      arrTo.insert(arrTo.end(), rows.arrSamples.begin(), rows.arrSamples.end());
    }
    arrReplacements.insert(arrReplacements.end(), batch.arrReplacements.begin(), batch.arrReplacements.end());
    arrRemoved.insert(arrRemoved.end(), batch.arrRemoved.begin(), batch.arrRemoved.end());
    arrRangesFinished.insert(arrRangesFinished.end(), batch.arrRangesFinished.begin(), batch.arrRangesFinished.end());
    arrLines.insert(arrLines.end(), batch.arrLines.begin(), batch.arrLines.end());
    nDuplicates += batch.nDuplicates;
    nReordered += batch.nReordered;
    if (!batch.status.IsOk()) status = batch.status;
  }
  // The samples of a curve merged by depth, as the writer puts them in the curve's block: a row
  // handed up twice shows as an extra element.
  std::vector<CFileSample> AsFile(const std::string& strMnemonic) const {
    std::vector<CEtpSample> arrSorted;
    if (auto found = mapSamples.find(strMnemonic); found != mapSamples.end()) arrSorted = found->second;
    std::stable_sort(arrSorted.begin(), arrSorted.end(),
                     [](const CEtpSample& a, const CEtpSample& b) { return a.nIndex < b.nIndex; });
    std::vector<CFileSample> arr;
    for (const CEtpSample& sample : arrSorted) arr.push_back({sample.dDepthMetres, sample.dValue});
    return arr;
  }
  bool HasLine(const std::string& strPart) const {
    return std::any_of(arrLines.begin(), arrLines.end(),
                       [&](const std::string& s) { return s.find(strPart) != std::string::npos; });
  }
};

// One peer, one connection, one session and a consumer of the demo log's three curves.
class EtpConsumerTest : public testing::Test {
 protected:
  void StartPeer(const std::vector<std::string>& arrArgs = {}) {
    m_pPeer = std::make_unique<CEtpPeerProcess>(arrArgs);
    ASSERT_TRUE(m_pPeer->IsRunning()) << m_pPeer->StartError();
  }
  CWebSocketSettings Settings(const std::string& strPassword = "demo") const {
    CWebSocketSettings settings;
    settings.strUserID = "demo";
    settings.strPassword = strPassword;
    settings.strCaBundle = m_pPeer->CaFile();
    settings.nConnectTimeoutSeconds = 10;
    return settings;
  }
  // Connects and opens the session; the status of the open.
  CStatus Open(const CWebSocketSettings& settings) {
    m_pSocket = std::make_unique<CWebSocketClient>(settings);
    if (CStatus status = m_pSocket->Connect(m_pPeer->Url()); !status.IsOk()) return status;
    m_pConnection = std::make_unique<CEtpConnection>(*m_pSocket);
    m_pSession = std::make_unique<CEtpSession>(*m_pConnection);
    return m_pSession->Open("Quorvel tests", "1.0", 5s);
  }
  // Opens, starts the protocol and describes the three curves.
  void OpenAndDescribe(int32_t nMaxDataItems = 0) {
    CStatus status = Open(Settings());
    ASSERT_TRUE(status.IsOk()) << status.ToString();
    m_pConsumer = std::make_unique<CEtpChannelConsumer>(*m_pConnection, CDepthUnit::MetresPerUnit);
    ASSERT_TRUE(m_pConsumer->Start(0, nMaxDataItems).IsOk());
    std::vector<CEtpCurveRef> arrCurves;
    for (const std::string& strMnemonic : kMnemonics) arrCurves.push_back({"W-12", "B-01", "f34a", strMnemonic});
    status = m_pConsumer->Describe(arrCurves, 5s, m_arrDescribeLines);
    ASSERT_TRUE(status.IsOk()) << status.ToString();
  }
  // Receives until pDone says so, the stream ends or the time is up.
  CCollected Collect(std::chrono::milliseconds total, const std::function<bool(const CCollected&)>& done) {
    CCollected collected;
    auto deadline = std::chrono::steady_clock::now() + total;
    while (std::chrono::steady_clock::now() < deadline && collected.status.IsOk() && !done(collected)) {
      CEtpBatch batch = m_pConsumer->Receive(300ms);
      collected.Add(batch);
    }
    return collected;
  }
  static bool StrictlyRising(const std::vector<CEtpSample>& arr) {
    for (size_t n = 1; n < arr.size(); ++n)
      if (arr[n].nIndex <= arr[n - 1].nIndex) return false;
    return true;
  }

  std::unique_ptr<CEtpPeerProcess> m_pPeer;
  std::unique_ptr<CWebSocketClient> m_pSocket;
  std::unique_ptr<CEtpConnection> m_pConnection;
  std::unique_ptr<CEtpSession> m_pSession;
  std::unique_ptr<CEtpChannelConsumer> m_pConsumer;
  std::vector<std::string> m_arrDescribeLines;
};

constexpr int64_t kFirstIndex = 499000;  // 499 m at the peer's default scale 3
constexpr int64_t kLastIndex = 509010;
constexpr size_t kFileRows = 11;

TEST_F(EtpConsumerTest, SessionOpensAndClosesWithTheStoresId) {
  StartPeer();
  CStatus status = Open(Settings());
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  EXPECT_FALSE(m_pSession->SessionId().empty());
  EXPECT_TRUE(m_pSession->Close("done").IsOk());
  // The store closes the connection after CloseSession.
  CEtpReceived received = m_pConnection->Receive(5s);
  EXPECT_EQ(received.eKind, CEtpReceived::EKind::kEnded);
}

TEST_F(EtpConsumerTest, RefusedSessionIsAnErrorWithTheStoresCodeAndText) {
  StartPeer({"--fault", R"({"kind": "refuse", "errorCode": 6, "message": "no sessions today"})"});
  CStatus status = Open(Settings());
  ASSERT_FALSE(status.IsOk());
  EXPECT_NE(status.Message().find("the store refused the session: no sessions today (code 6)"), std::string::npos)
      << status.ToString();
  EXPECT_FALSE(m_pSession->IsOpen());
}

TEST_F(EtpConsumerTest, WrongPasswordIsRefusedAtTheUpgrade) {
  StartPeer();
  CStatus status = Open(Settings("wrong"));
  ASSERT_FALSE(status.IsOk());
  EXPECT_NE(status.ToString().find("401"), std::string::npos) << status.ToString();
}

TEST_F(EtpConsumerTest, MetadataInPartsMakesOneChannelTable) {
  StartPeer({"--fault", R"({"kind": "multipart", "perPart": 1})"});
  OpenAndDescribe();
  ASSERT_EQ(m_pConsumer->Channels().size(), kMnemonics.size());
  const CEtpChannel* pRop = m_pConsumer->FindChannel("ROP");
  ASSERT_NE(pRop, nullptr);
  EXPECT_EQ(pRop->strUom, "m/h");
  EXPECT_EQ(pRop->strIndexUom, "m");
  EXPECT_EQ(pRop->nScale, 3);
  EXPECT_EQ(pRop->eDirection, EEtpIndexDirection::Increasing);
  EXPECT_EQ(pRop->eStatus, EEtpChannelStatus::Active);
  EXPECT_NE(m_pConsumer->FindChannel("Bit Dist"), nullptr);
}

TEST_F(EtpConsumerTest, CurvesTheStoreLacksAreReportedAndTheOthersDescribed) {
  StartPeer();
  ASSERT_TRUE(Open(Settings()).IsOk());
  CEtpChannelConsumer consumer(*m_pConnection, CDepthUnit::MetresPerUnit);
  ASSERT_TRUE(consumer.Start(0, 0).IsOk());
  std::vector<std::string> arrLines;
  CStatus status = consumer.Describe({{"W-12", "B-01", "f34a", "ROP"}, {"W-12", "B-01", "f34a", "NOPE)/x("}}, 5s,
                                     arrLines);
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  EXPECT_EQ(consumer.Channels().size(), 1u);
  EXPECT_TRUE(std::any_of(arrLines.begin(), arrLines.end(),
                          [](const std::string& s) { return s.find("NOPE") != std::string::npos; }));
}

TEST_F(EtpConsumerTest, HistoryByRangeEqualsTheStoresRows) {
  StartPeer();
  OpenAndDescribe(4);  // small messages: the answer comes in several parts
  CResult<int64_t> request = m_pConsumer->RequestRange(kFirstIndex, kLastIndex);
  ASSERT_TRUE(request.IsOk());
  CCollected collected = Collect(10s, [](const CCollected& c) { return !c.arrRangesFinished.empty(); });
  ASSERT_TRUE(collected.status.IsOk()) << collected.status.ToString();
  ASSERT_EQ(collected.arrRangesFinished, std::vector<int64_t>{request.Value()});
  for (const std::string& strMnemonic : kMnemonics) {
    EXPECT_EQ(collected.AsFile(strMnemonic), FileSamples(strMnemonic)) << strMnemonic;
    EXPECT_TRUE(StrictlyRising(collected.mapSamples[strMnemonic])) << strMnemonic;
  }
  // Asked again, the same range brings nothing new: every row is held already.
  ASSERT_TRUE(m_pConsumer->RequestRange(kFirstIndex, kLastIndex).IsOk());
  CCollected again = Collect(10s, [](const CCollected& c) { return !c.arrRangesFinished.empty(); });
  EXPECT_TRUE(again.mapSamples.empty());
  EXPECT_EQ(again.nDuplicates, static_cast<int>(kFileRows * kMnemonics.size()));
}

TEST_F(EtpConsumerTest, LiveRowsArriveAsTheStoreGrowsUntilStopped) {
  StartPeer();
  OpenAndDescribe();
  ASSERT_TRUE(m_pConsumer->StartStreaming(std::nullopt).IsOk());
  m_pPeer->SetControl(R"({"growByTime": {"well": "W-12", "rowSeconds": 0.2}})");
  CCollected collected =
      Collect(8s, [](const CCollected& c) { return c.mapSamples.count("ROP") && c.mapSamples.at("ROP").size() >= 5; });
  ASSERT_TRUE(collected.status.IsOk()) << collected.status.ToString();
  const std::vector<CEtpSample>& arrRop = collected.mapSamples["ROP"];
  ASSERT_GE(arrRop.size(), 5u);
  EXPECT_TRUE(StrictlyRising(arrRop));
  // Only rows grown after the start: all of them past the file's last row.
  EXPECT_GT(arrRop.front().nIndex, kLastIndex);
  for (const CEtpSample& sample : arrRop)
    EXPECT_EQ(sample.dDepthMetres, *CEtpScaledIndex::InUnit(sample.nIndex, 3));

  // Stopped, the store sends no more rows though it goes on growing (what was on the way drains).
  ASSERT_TRUE(m_pConsumer->StopStreaming().IsOk());
  (void)m_pConsumer->Receive(700ms);
  CCollected after = Collect(1500ms, [](const CCollected&) { return false; });
  EXPECT_TRUE(after.status.IsOk()) << after.status.ToString();
  EXPECT_TRUE(after.mapSamples.empty());
}

// The order on connect: the history up to the live edge by range, then live data from the last
// index held. The row at that index comes again from the store and must not be doubled.
TEST_F(EtpConsumerTest, LiveFromTheLastHistoryRowContinuesWithoutADouble) {
  StartPeer();
  OpenAndDescribe();
  ASSERT_TRUE(m_pConsumer->RequestRange(kFirstIndex, kLastIndex).IsOk());
  CCollected history = Collect(10s, [](const CCollected& c) { return !c.arrRangesFinished.empty(); });
  ASSERT_TRUE(history.status.IsOk()) << history.status.ToString();
  std::optional<int64_t> nMark = m_pConsumer->FindChannel("ROP")->nFurthestIndex;
  ASSERT_EQ(nMark, kLastIndex);
  m_pPeer->SetControl(R"({"growByTime": {"well": "W-12", "rowSeconds": 0.2}})");
  ASSERT_TRUE(m_pConsumer->StartStreaming(*nMark).IsOk());
  CCollected live =
      Collect(8s, [](const CCollected& c) { return c.mapSamples.count("ROP") && c.mapSamples.at("ROP").size() >= 3; });
  ASSERT_TRUE(live.status.IsOk()) << live.status.ToString();
  // The mark's row comes again from a store that starts inclusive: expected, so not counted as a
  // duplicate (that count tells the operator of a store sending rows twice).
  EXPECT_EQ(live.nDuplicates, 0);
  std::vector<CEtpSample> arrAll = history.mapSamples["ROP"];
  arrAll.insert(arrAll.end(), live.mapSamples["ROP"].begin(), live.mapSamples["ROP"].end());
  EXPECT_TRUE(StrictlyRising(arrAll));
  EXPECT_EQ(history.mapSamples["ROP"].size(), kFileRows);
}

TEST_F(EtpConsumerTest, RowsAgainAndOutOfOrderAreNeitherDoubledNorMisplaced) {
  StartPeer({"--fault", R"({"kind": "disorder"})"});
  OpenAndDescribe(6);  // two rows of three curves a message: many messages to disorder
  ASSERT_TRUE(m_pConsumer->StartStreaming(kFirstIndex - 1).IsOk());
  CCollected collected = Collect(10s, [](const CCollected& c) {
    return c.mapSamples.count("ROP") && c.mapSamples.at("ROP").size() >= kFileRows;
  });
  ASSERT_TRUE(collected.status.IsOk()) << collected.status.ToString();
  for (const std::string& strMnemonic : kMnemonics)
    EXPECT_EQ(collected.AsFile(strMnemonic), FileSamples(strMnemonic)) << strMnemonic;
  EXPECT_TRUE(collected.bBatchesInOrder);
  EXPECT_GT(collected.nDuplicates, 0);
  EXPECT_GT(collected.nReordered, 0);
}

TEST_F(EtpConsumerTest, DroppedConnectionEndsTheStreamAfterTheRowsBeforeIt) {
  StartPeer({"--fault", R"({"kind": "drop", "afterData": 3})"});
  OpenAndDescribe(3);  // one row a message
  ASSERT_TRUE(m_pConsumer->StartStreaming(kFirstIndex - 1).IsOk());
  // One long wait: the rows and the drop come in the same batch.
  CEtpBatch batch = m_pConsumer->Receive(8s);
  EXPECT_FALSE(batch.status.IsOk());
  EXPECT_EQ(batch.SampleCount(), 3 * kMnemonics.size());
  for (const CEtpChannelRows& rows : batch.arrRows) EXPECT_TRUE(StrictlyRising(rows.arrSamples));
}

TEST_F(EtpConsumerTest, RemovedCurveIsReportedAndTheOthersGoOn) {
  StartPeer({"--fault", R"({"kind": "remove", "afterData": 2, "mnemonic": "HKLD"})"});
  OpenAndDescribe(3);
  ASSERT_TRUE(m_pConsumer->StartStreaming(kFirstIndex - 1).IsOk());
  CCollected collected = Collect(10s, [](const CCollected& c) {
    return c.mapSamples.count("ROP") && c.mapSamples.at("ROP").size() >= kFileRows;
  });
  ASSERT_TRUE(collected.status.IsOk()) << collected.status.ToString();
  const CEtpChannel* pHkld = m_pConsumer->FindChannel("HKLD");
  ASSERT_NE(pHkld, nullptr);
  EXPECT_TRUE(pHkld->bRemoved);
  EXPECT_EQ(collected.arrRemoved, std::vector<int64_t>{pHkld->nChannelId});
  EXPECT_TRUE(collected.HasLine("removed curve HKLD")) << testing::PrintToString(collected.arrLines);
  EXPECT_LT(collected.mapSamples["HKLD"].size(), kFileRows);
  EXPECT_EQ(collected.AsFile("ROP"), FileSamples("ROP"));
  EXPECT_EQ(collected.AsFile("Bit Dist"), FileSamples("Bit Dist"));
}

TEST_F(EtpConsumerTest, ChangedRangeComesUpAsAReplacement) {
  StartPeer({"--fault", R"({"kind": "change", "afterData": 1, "mnemonic": "ROP", "fromRow": 0, "rows": 3,
                             "delta": 1000})"});
  OpenAndDescribe();
  ASSERT_TRUE(m_pConsumer->StartStreaming(kFirstIndex - 1).IsOk());
  CCollected collected = Collect(10s, [](const CCollected& c) { return !c.arrReplacements.empty(); });
  ASSERT_TRUE(collected.status.IsOk()) << collected.status.ToString();
  ASSERT_EQ(collected.arrReplacements.size(), 1u);
  const CEtpReplacement& change = collected.arrReplacements.front();
  EXPECT_EQ(change.strMnemonic, "ROP");
  EXPECT_EQ(change.nStartIndex, kFirstIndex);
  EXPECT_EQ(change.dStartMetres, 499.0);
  std::vector<CFileSample> arrExpected = FileSamples("ROP");
  arrExpected.resize(3);
  for (CFileSample& sample : arrExpected) sample.dValue += 1000;
  EXPECT_EQ(change.dEndMetres, arrExpected.back().dDepthMetres);
  std::vector<CFileSample> arrGot;
  for (const CEtpSample& s : change.arrSamples) arrGot.push_back({s.dDepthMetres, s.dValue});
  EXPECT_EQ(arrGot, arrExpected);
}

TEST_F(EtpConsumerTest, StatusChangeIsNotedAndStreamingGoesOn) {
  StartPeer({"--fault", R"({"kind": "status", "afterData": 1, "mnemonic": "ROP", "status": "Inactive"})"});
  OpenAndDescribe(3);
  ASSERT_TRUE(m_pConsumer->StartStreaming(kFirstIndex - 1).IsOk());
  CCollected collected = Collect(10s, [](const CCollected& c) {
    return c.mapSamples.count("ROP") && c.mapSamples.at("ROP").size() >= kFileRows;
  });
  ASSERT_TRUE(collected.status.IsOk()) << collected.status.ToString();
  EXPECT_EQ(m_pConsumer->FindChannel("ROP")->eStatus, EEtpChannelStatus::Inactive);
  EXPECT_TRUE(collected.HasLine("ROP is now inactive")) << testing::PrintToString(collected.arrLines);
  EXPECT_EQ(collected.AsFile("ROP"), FileSamples("ROP"));
}

TEST_F(EtpConsumerTest, OversizedMessageEndsTheStreamAsAnError) {
  StartPeer({"--fault", R"({"kind": "oversize", "afterData": 0, "bytes": 2097152})"});
  CWebSocketSettings settings = Settings();
  settings.nMaxMessageBytes = 1024 * 1024;
  ASSERT_TRUE(Open(settings).IsOk());
  m_pConsumer = std::make_unique<CEtpChannelConsumer>(*m_pConnection, CDepthUnit::MetresPerUnit);
  ASSERT_TRUE(m_pConsumer->Start(0, 0).IsOk());
  ASSERT_TRUE(m_pConsumer->Describe({{"W-12", "B-01", "f34a", "ROP"}}, 5s, m_arrDescribeLines).IsOk());
  ASSERT_TRUE(m_pConsumer->StartStreaming(kFirstIndex - 1).IsOk());
  CCollected collected = Collect(10s, [](const CCollected&) { return false; });
  EXPECT_FALSE(collected.status.IsOk());
}

}  // namespace
