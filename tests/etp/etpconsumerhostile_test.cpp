// What the consumer does with messages no honest store sends: the WebSocket test peer (wspeer.py,
// /echo) sends back whatever the test sends it, so every message below reaches the consumer
// through the real transport as if the store had sent it: a channel table with a feet index,
// values of a channel nobody described, an index-less item, values that are no number, a frame
// that is no message, data answering nothing asked, and a refusal in the middle of the stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include "childprocess.h"
#include "common/numberrules.h"
#include "etp/etpchannelconsumer.h"
#include "etp/etpconnection.h"
#include "etp/websocketclient.h"
#include "tempdir.h"
#include "testcertificates.h"
#include "transfer/depthunit.h"

namespace {

using namespace std::chrono_literals;

class EtpConsumerHostileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string strState = m_dir.File("peer");
    CChildOptions options;
    options.strStdoutFile = options.strStderrFile = m_dir.File("peer.log");
    std::vector<std::string> arrArgs = {"/usr/bin/python3", std::string(QUORVEL_SOURCE_DIR) + "/tests/etp/wspeer.py",
                                        "--state-dir", strState};
    std::vector<std::string> arrCertArgs = TestCertificateArgs();
    arrArgs.insert(arrArgs.end(), arrCertArgs.begin(), arrCertArgs.end());
    ASSERT_TRUE(m_peer.Start(arrArgs, options));
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(strState + "/ready.json") && std::chrono::steady_clock::now() < deadline &&
           !m_peer.HasExited())
      std::this_thread::sleep_for(50ms);
    std::string strJson = ReadWholeFile(strState + "/ready.json");
    size_t nAt = strJson.find("\"port\"");
    ASSERT_NE(nAt, std::string::npos) << ReadWholeFile(m_dir.File("peer.log"));
    int nPort = std::atoi(strJson.c_str() + strJson.find(':', nAt) + 1);
    CWebSocketSettings settings;
    settings.strCaBundle = strState + "/ca.pem";
    settings.nConnectTimeoutSeconds = 10;
    m_pSocket = std::make_unique<CWebSocketClient>(settings);
    CStatus status = m_pSocket->Connect("wss://localhost:" + std::to_string(nPort) + "/echo");
    ASSERT_TRUE(status.IsOk()) << status.ToString();
    m_pConnection = std::make_unique<CEtpConnection>(*m_pSocket);
  }
  void TearDown() override { m_peer.Stop(); }

  static CEtpDataItem Item(int64_t nChannelId, std::vector<int64_t> arrIndexes, CEtpDataValue::CItem value) {
    CEtpDataItem item;
    item.nChannelId = nChannelId;
    item.arrIndexes = std::move(arrIndexes);
    item.value.item = std::move(value);
    return item;
  }
  static CEtpChannelMetadataRecord Channel(int64_t nId, const std::string& strMnemonic, const std::string& strIndexUom,
                                           EEtpIndexDirection eDirection) {
    CEtpChannelMetadataRecord record;
    record.nChannelId = nId;
    record.strChannelName = strMnemonic;
    record.strChannelUri = "eml://witsml14/well(w)/wellbore(b)/log(l)/logCurveInfo(" + strMnemonic + ")";
    record.strUom = "m/h";
    CEtpIndexMetadataRecord index;
    index.eIndexType = EEtpChannelIndexType::Depth;
    index.strUom = strIndexUom;
    index.eDirection = eDirection;
    index.nScale = 3;
    record.arrIndexes.push_back(index);
    return record;
  }
  static bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  CTempDir m_dir;
  CChildProcess m_peer;
  std::unique_ptr<CWebSocketClient> m_pSocket;
  std::unique_ptr<CEtpConnection> m_pConnection;
};

TEST_F(EtpConsumerHostileTest, HostileMessagesAreReportLinesAndTheRefusalEndsTheStreamAfterTheRows) {
  CEtpChannelConsumer consumer(*m_pConnection, CDepthUnit::MetresPerUnit);
  // The describe below goes out as message 3; its answer, in two parts (messages 1 and 2 here), is
  // already on its way back, with a channel whose index is a time and one whose unit is no length.
  CEtpChannelMetadata part1;
  part1.arrChannels = {Channel(1, "ROP", "ft", EEtpIndexDirection::Increasing)};
  CEtpChannelMetadata part2;
  part2.arrChannels = {Channel(2, "GR", "m", EEtpIndexDirection::Decreasing), Channel(3, "BAD", "degC",
                                                                                      EEtpIndexDirection::Increasing)};
  part2.arrChannels.push_back(Channel(4, "TIME", "s", EEtpIndexDirection::Increasing));
  part2.arrChannels.back().arrIndexes.front().eIndexType = EEtpChannelIndexType::Time;
  ASSERT_TRUE(m_pConnection->Send(part1, 3, CEtpMessageHeader::kFlagMultiPart).IsOk());
  ASSERT_TRUE(
      m_pConnection->Send(part2, 3, CEtpMessageHeader::kFlagMultiPart | CEtpMessageHeader::kFlagFinalPart).IsOk());
  std::vector<std::string> arrLines;
  CStatus status = consumer.Describe({{"w", "b", "l", "ROP"}, {"w", "b", "l", "GR"}}, 5s, arrLines);
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  EXPECT_EQ(consumer.Channels().size(), 2u);  // BAD and TIME refused with a line each
  EXPECT_EQ(std::count_if(arrLines.begin(), arrLines.end(),
                          [](const std::string& s) { return s.find("not streamed") != std::string::npos ||
                                                            s.find("only depth logs") != std::string::npos; }),
            2);

  CEtpChannelData data;
  data.arrData = {Item(1, {1000500}, 12.5),
                  Item(99, {1000600}, 1.0),                       // nobody described channel 99
                  Item(1, {}, 1.0),                               // no index
                  Item(1, {1000700}, std::string("abc")),         // no number
                  Item(1, {1000800}, std::string(" 7.25 ")),      // a number as text, as a SOAP field
                  Item(1, {1000900}, std::numeric_limits<double>::quiet_NaN()),
                  Item(1, {1001000}, std::monostate()),           // null: no sample, no complaint
                  Item(1, {1000500}, 99.0),                       // again: dropped
                  Item(2, {2000000}, 1.0), Item(2, {2000500}, 2.0)};  // decreasing channel, out of order
  ASSERT_TRUE(m_pConnection->Send(data).IsOk());
  ASSERT_TRUE(m_pSocket->Send("\x02").IsOk());                 // a header cut short
  ASSERT_TRUE(m_pSocket->Send(std::string("\x06\x02\x00\x02\x00zz", 7)).IsOk());  // a message of a protocol not spoken here
  ASSERT_TRUE(m_pConnection->Send(CEtpChannelData{{Item(1, {1002000}, 5.0)}}, 4242).IsOk());  // answers nothing
  ASSERT_TRUE(m_pConnection->Send(CEtpChannelRemove{77, std::nullopt}).IsOk());
  ASSERT_TRUE(m_pConnection->Send(CEtpProtocolException{14, "limit exceeded"}).IsOk());

  CEtpBatch batch = consumer.Receive(5s);
  ASSERT_FALSE(batch.status.IsOk());
  EXPECT_NE(batch.status.Message().find("limit exceeded (code 14)"), std::string::npos) << batch.status.ToString();
  ASSERT_EQ(batch.arrRows.size(), 2u);
  const CEtpChannelRows& rop = batch.arrRows[0].nChannelId == 1 ? batch.arrRows[0] : batch.arrRows[1];
  const CEtpChannelRows& gr = batch.arrRows[0].nChannelId == 1 ? batch.arrRows[1] : batch.arrRows[0];
  ASSERT_EQ(rop.arrSamples.size(), 2u);
  // 1000.5 ft as the SOAP pass writes it: the text's number times the foot.
  EXPECT_TRUE(Same(rop.arrSamples[0].dDepthMetres, *CNumberRules::StoreNumber("1000.5") * 0.3048));
  EXPECT_EQ(rop.arrSamples[0].dValue, 12.5);
  EXPECT_EQ(rop.arrSamples[1].dValue, 7.25);
  ASSERT_EQ(gr.arrSamples.size(), 2u);
  EXPECT_EQ(gr.arrSamples[0].nIndex, 2000500);  // decreasing: the deeper index first
  EXPECT_EQ(batch.nDuplicates, 1);
  EXPECT_EQ(batch.nSkippedValues, 2);
  EXPECT_EQ(batch.nReordered, 1);
  auto has = [&](const char* pszPart) {
    return std::any_of(batch.arrLines.begin(), batch.arrLines.end(),
                       [&](const std::string& s) { return s.find(pszPart) != std::string::npos; });
  };
  EXPECT_TRUE(has("unknown channel 99"));
  EXPECT_TRUE(has("without an index"));
  EXPECT_TRUE(has("could not be read"));
  EXPECT_TRUE(has("message 3/1 was not expected"));
  EXPECT_TRUE(has("answering nothing asked"));
  EXPECT_TRUE(has("removal of unknown channel 77"));
}

}  // namespace
