// The ETP 1.1 messages: each one a consumer sends or reads, header and body, against the frame
// python3-avro writes from the schema file (the same table by name in tools/etp/goldenbytes.py);
// every cut-short frame refused with a reason; the header read alone tells which body follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "etp/etpmessage.h"
#include "goldenbytes.h"

namespace {

using CItem = CEtpDataValue::CItem;

// Channel URIs shared by the cases: GR and ROP name curves of the log whose URI DepthIndex gives
// as its index URI, and ChannelDescribe asks for both.
const std::string kUriGr = "eml://witsml14/well(W-1)/wellbore(B-1)/log(L-1)/logCurveInfo(GR)";
const std::string kUriRop = "eml://witsml14/well(W-1)/wellbore(B-1)/log(L-1)/logCurveInfo(ROP)";
const std::string kUriLog = "eml://witsml14/well(W-1)/wellbore(B-1)/log(L-1)";

// The braces fill CEtpMessageHeader by position, so the arguments follow its member order:
// protocol, message type, correlation id, message id, then flags, which every case but
// ChannelMetadata leaves at zero.
CEtpMessageHeader Header(int32_t nProtocol, int32_t nType, int64_t nCorrelationId, int64_t nMessageId,
                         int32_t nFlags = 0) {
  return {nProtocol, nType, nCorrelationId, nMessageId, nFlags};
}

CEtpSupportedProtocol Producer() {
  return {1, CEtpVersion{1, 1, 0, 0}, "producer", {}};
}

// Sets the mnemonic and URI that TimeIndex leaves unset, while TimeIndex sets the datum,
// description and custom data this one leaves unset, so between them each field is encoded both
// filled and empty.
CEtpIndexMetadataRecord DepthIndex() {
  CEtpIndexMetadataRecord index;
  index.eIndexType = EEtpChannelIndexType::Depth;
  index.strUom = "m";
  index.eDirection = EEtpIndexDirection::Increasing;
  index.strMnemonic = "DEPT";
  index.strUri = kUriLog;
  index.nScale = 3;
  return index;
}

CEtpIndexMetadataRecord TimeIndex() {
  CEtpIndexMetadataRecord index;
  index.eIndexType = EEtpChannelIndexType::Time;
  index.strUom = "s";
  index.strDepthDatum = "KB";
  index.eDirection = EEtpIndexDirection::Decreasing;
  index.strDescription = "rig clock";
  // std::in_place_index picks the DataValue branch by number rather than by overload resolution on
  // the literal, so the 1 lands in branch 3, the int branch as Items uses it.
  index.mapCustomData = {{"epoch", {CItem{std::in_place_index<5>, "1970-01-01T00:00:00Z"}}},
                         {"step", {CItem{std::in_place_index<3>, 1}}}};
  index.strTimeDatum = "UTC";
  return index;
}

// GR fills almost every member, with a start index, custom data and a domain object, while ROP has
// two indexes, an end index instead of a start index, a closed status and a content type.
CEtpChannelMetadata Metadata() {
  CEtpChannelMetadataRecord gr;
  gr.strChannelUri = kUriGr;
  gr.nChannelId = 1;
  gr.arrIndexes = {DepthIndex()};
  gr.strChannelName = "GR";
  gr.strDataType = "double";
  gr.strUom = "gAPI";
  gr.nStartIndex = 1000;
  gr.strDescription = "Gamma ray";
  gr.eStatus = EEtpChannelStatus::Active;
  gr.strSource = "MWD";
  gr.strMeasureClass = "api gamma ray";
  gr.strUuid = "5b1c3f1e-0000-4000-8000-000000000001";
  // The "nulls" entry holds a default DataValue, so the map carries the null branch next to a
  // string.
  gr.mapCustomData = {{"note", {CItem{std::in_place_index<5>, "x"}}}, {"nulls", {}}};
  // CEtpResource is filled by member position, so these values must follow its declaration order.
  CEtpResource resource{kUriGr,  "application/x-witsml+xml;version=1.4.1.1;type=logCurveInfo",
                        "GR",    true,
                        {{"k", "v"}}, "DataObject",
                        -1,      std::nullopt,
                        1700000000000000, false};
  const std::string strXml = "<logCurveInfo/>";
  gr.domainObject = CEtpDataObject{resource, "", std::vector<uint8_t>(strXml.begin(), strXml.end())};

  CEtpChannelMetadataRecord rop;
  rop.strChannelUri = kUriRop;
  rop.nChannelId = 2;
  rop.arrIndexes = {TimeIndex(), DepthIndex()};
  rop.strChannelName = "ROP";
  rop.strDataType = "float";
  rop.strUom = "m/h";
  rop.nEndIndex = 5000;
  rop.eStatus = EEtpChannelStatus::Closed;
  rop.strContentType = "text/plain";
  return {{gr, rop}};
}

// Indexes come first and the channel id second, following the member order of CEtpDataItem that
// the braces fill; attributes default to none.
CEtpDataItem Item(std::vector<int64_t> arrIndexes, int64_t nChannelId, CItem value,
                  std::vector<CEtpDataAttribute> arrAttributes = {}) {
  return {std::move(arrIndexes), nChannelId, {std::move(value)}, std::move(arrAttributes)};
}

// One item of every DataValue branch.
std::vector<CEtpDataItem> Items() {
  // Besides covering each branch, the values reach the edges of their encodings: no index, a
  // negative and a zero index, the largest int, the smallest long, an empty string, an empty array
  // and a 0xff byte; the second item also has two indexes and two attributes.
  return {
      Item({1000500}, 1, CItem{std::in_place_index<1>, 42.5}),
      Item({1001000, 17}, 2, CItem{std::in_place_index<2>, -0.5F},
           {{1, {CItem{std::in_place_index<5>, "good"}}}, {2, {CItem{std::in_place_index<3>, 3}}}}),
      Item({}, 3, CItem{}),
      Item({-1}, 4, CItem{std::in_place_index<3>, std::numeric_limits<int32_t>::max()}),
      Item({0}, 5, CItem{std::in_place_index<4>, std::numeric_limits<int64_t>::min()}),
      Item({1}, 6, CItem{std::in_place_index<5>, ""}),
      Item({2}, 7, CItem{std::in_place_index<6>, CEtpArrayOfDouble{}}),
      Item({3}, 8, CItem{std::in_place_index<7>, false}),
      Item({4}, 9, CItem{std::in_place_index<8>, std::vector<uint8_t>{0xff}}),
  };
}

// The name is both the key looked up in the golden table and the suffix of the generated test
// name.
struct CMessageCase {
  const char* pszName;
  CEtpMessage message;
};

// Ids let answers point at their requests: OpenSession correlates with RequestSession's message id
// 1, and ChannelMetadata and ProtocolException with the ChannelDescribe sent as message 4; message
// ids of 2^40 and 2^62 make the header's long take several varint bytes.
std::vector<CMessageCase> MessageCases() {
  CEtpSupportedProtocol offered = Producer();
  // Capabilities go on a copy so the second Producer() in OpenSession stays empty and the list
  // holds one entry of each kind.
  offered.mapProtocolCapabilities = {{"MaxDataItems", {CItem{std::in_place_index<4>, int64_t{10000}}}},
                                     {"MaxMessageRate", {CItem{std::in_place_index<3>, 1000}}}};
  // Built once so ChannelData sends all items and ChannelDataChange reuses the first two.
  const std::vector<CEtpDataItem> arrItems = Items();
  // The two _null cases send CloseSession and ChannelRemove with their text left out, so each is
  // checked with and without it.
  return {
      {"msg_request_session",
       {Header(0, 1, 0, 1),
        CEtpRequestSession{
            "Quorvel", "2016.0.1.2", {Producer()}, {"application/x-witsml+xml;version=1.4.1.1;type=log"}}}},
      {"msg_open_session",
       {Header(0, 2, 1, 2), CEtpOpenSession{"Store", "1.0", "abc-123", {offered, Producer()}, {}}}},
      {"msg_close_session", {Header(0, 5, 0, 9), CEtpCloseSession{"shutting down"}}},
      {"msg_close_session_null", {Header(0, 5, 0, 10), CEtpCloseSession{}}},
      // A refusal within ChannelStreaming names that protocol in its header.
      {"msg_protocol_exception", {Header(1, 1000, 4, int64_t{1} << 40), CEtpProtocolException{5, "Invalid argument"}}},
      {"msg_acknowledge", {Header(0, 1001, 7, 8), CEtpAcknowledge{}}},
      {"msg_start", {Header(1, 0, 0, 3), CEtpStart{1000, 10000}}},
      {"msg_channel_describe", {Header(1, 1, 0, 4), CEtpChannelDescribe{{kUriGr, kUriRop}}}},
      {"msg_channel_metadata",
       {Header(1, 2, 4, 11, CEtpMessageHeader::kFlagMultiPart | CEtpMessageHeader::kFlagFinalPart), Metadata()}},
      {"msg_channel_data", {Header(1, 3, 0, int64_t{1} << 62), CEtpChannelData{arrItems}}},
      {"msg_channel_streaming_start",
       {Header(1, 4, 0, 5),
        CEtpChannelStreamingStart{{{1, {}, false},
                                   {2, {decltype(CEtpStreamingStartIndex::item){std::in_place_index<1>, 100}}, true},
                                   {3,
                                    {decltype(CEtpStreamingStartIndex::item){std::in_place_index<2>, int64_t{1000500}}},
                                    false}}}}},
      {"msg_channel_streaming_stop", {Header(1, 5, 0, 6), CEtpChannelStreamingStop{{1, 2, 3}}}},
      {"msg_channel_range_request",
       {Header(1, 9, 0, 7), CEtpChannelRangeRequest{{{{1, 2}, 1000, 2000}, {{3}, -5, 5}}}}},
      {"msg_channel_data_change",
       {Header(1, 6, 0, 12), CEtpChannelDataChange{1, 1000, 2000, {arrItems[0], arrItems[1]}}}},
      {"msg_channel_status_change", {Header(1, 10, 0, 13), CEtpChannelStatusChange{2, EEtpChannelStatus::Inactive}}},
      {"msg_channel_remove", {Header(1, 8, 0, 14), CEtpChannelRemove{3, "curve deleted"}}},
      {"msg_channel_remove_null", {Header(1, 8, 0, 15), CEtpChannelRemove{3, std::nullopt}}},
  };
}

class EtpGoldenMessage : public testing::TestWithParam<CMessageCase> {};

// Encoding must reproduce python3-avro's bytes exactly, and decoding them must give back the same
// message; the body index is compared first so a wrong branch shows up on its own.
TEST_P(EtpGoldenMessage, EncodesAsPythonAvroAndDecodesBack) {
  // GoldenBytes adds its own failure and returns an empty vector when the table or case is
  // missing, so this assertion stops the test instead of comparing against nothing.
  const std::vector<uint8_t> arrGolden = GoldenBytes(GetParam().pszName);
  ASSERT_FALSE(arrGolden.empty());
  EXPECT_EQ(EncodeEtpMessage(GetParam().message), arrGolden);
  CResult<CEtpMessage> decoded = DecodeEtpMessage(arrGolden);
  ASSERT_TRUE(decoded.IsOk()) << decoded.Status().ToString();
  EXPECT_EQ(decoded.Value().body.index(), GetParam().message.body.index());
  EXPECT_TRUE(decoded.Value() == GetParam().message);
}

// A frame cut anywhere is refused, never read as a shorter message, and the reason says where.
TEST_P(EtpGoldenMessage, EveryCutShortFrameIsRefused) {
  const std::vector<uint8_t> arrGolden = GoldenBytes(GetParam().pszName);
  ASSERT_FALSE(arrGolden.empty());
  const std::string strBodyContext = "ETP " + std::string(EtpBodyName(GetParam().message.body.index()));
  // Every length from zero up to one byte short of the frame is tried; the cut may fall in the
  // header or the body, so either context is accepted, and the message must name a byte position.
  for (size_t nLength = 0; nLength < arrGolden.size(); ++nLength) {
    CResult<CEtpMessage> decoded = DecodeEtpMessage(std::span(arrGolden.data(), nLength));
    ASSERT_FALSE(decoded.IsOk()) << "cut at " << nLength;
    const std::string& strContext = decoded.Status().Context();
    EXPECT_TRUE(strContext == "ETP message header" || strContext == strBodyContext) << strContext;
    EXPECT_NE(decoded.Status().Message().find("byte "), std::string::npos) << decoded.Status().Message();
  }
}

// A byte after the body is a frame we do not understand, not a message to take.
TEST_P(EtpGoldenMessage, ByteAfterTheBodyIsRefused) {
  std::vector<uint8_t> arrFrame = GoldenBytes(GetParam().pszName);
  ASSERT_FALSE(arrFrame.empty());
  // One zero byte is enough: the body ends before the frame does, and the decoder must refuse
  // rather than ignore the tail.
  arrFrame.push_back(0);
  CResult<CEtpMessage> decoded = DecodeEtpMessage(arrFrame);
  ASSERT_FALSE(decoded.IsOk());
  EXPECT_NE(decoded.Status().Message().find("left over"), std::string::npos) << decoded.Status().Message();
}

INSTANTIATE_TEST_SUITE_P(Golden, EtpGoldenMessage, testing::ValuesIn(MessageCases()),
                         [](const testing::TestParamInfo<CMessageCase>& row) { return row.param.pszName; });

// Every message read here carries the protocol and message type the schema file gives it.
template <size_t... Is>
void CheckSchemaNumbers(std::index_sequence<Is...>) {
  // Each schema name has a "numbers:" entry in the golden table holding two Avro longs, protocol
  // then message type; Finish checks nothing follows them.
  auto check = [](const char* pszName, int32_t nProtocol, int32_t nMessageType) {
    const std::vector<uint8_t> arrNumbers = GoldenBytes(std::string("numbers:") + pszName);
    CAvroDecoder decoder(arrNumbers);
    EXPECT_EQ(decoder.ReadLong(), nProtocol) << pszName;
    EXPECT_EQ(decoder.ReadLong(), nMessageType) << pszName;
    EXPECT_TRUE(decoder.Finish().IsOk()) << pszName << ": " << decoder.Status().ToString();
  };
  (check(std::variant_alternative_t<Is + 1, CEtpMessageBody>::kSchemaName,
         std::variant_alternative_t<Is + 1, CEtpMessageBody>::kProtocol,
         std::variant_alternative_t<Is + 1, CEtpMessageBody>::kMessageType),
   ...);
}

TEST(EtpSchema, MessageNumbersAreTheSchemaFiles) {
  // Alternative 0 of CEtpMessageBody is the unknown body, which has no schema numbers, so the
  // sequence runs over size minus one and the fold shifts each index by one.
  CheckSchemaNumbers(std::make_index_sequence<std::variant_size_v<CEtpMessageBody> - 1>{});
}

// The header alone names the body; ProtocolException and Acknowledge on any protocol.
TEST(EtpDispatch, HeaderNamesTheBody) {
  struct CRow {
    int32_t nProtocol;
    int32_t nType;
    const char* pszName;
  };
  // An empty name is what EtpBodyName gives for a pair with no body here, whether the type is
  // unused, the protocol is not read, or the number is negative.
  const CRow rows[] = {
      {0, 1, "Energistics.Protocol.Core.RequestSession"},
      {0, 2, "Energistics.Protocol.Core.OpenSession"},
      {0, 5, "Energistics.Protocol.Core.CloseSession"},
      {0, 1000, "Energistics.Protocol.Core.ProtocolException"},
      {1, 1000, "Energistics.Protocol.Core.ProtocolException"},
      {3, 1001, "Energistics.Protocol.Core.Acknowledge"},
      {1, 0, "Energistics.Protocol.ChannelStreaming.Start"},
      {1, 1, "Energistics.Protocol.ChannelStreaming.ChannelDescribe"},
      {1, 2, "Energistics.Protocol.ChannelStreaming.ChannelMetadata"},
      {1, 3, "Energistics.Protocol.ChannelStreaming.ChannelData"},
      {1, 4, "Energistics.Protocol.ChannelStreaming.ChannelStreamingStart"},
      {1, 5, "Energistics.Protocol.ChannelStreaming.ChannelStreamingStop"},
      {1, 6, "Energistics.Protocol.ChannelStreaming.ChannelDataChange"},
      {1, 8, "Energistics.Protocol.ChannelStreaming.ChannelRemove"},
      {1, 9, "Energistics.Protocol.ChannelStreaming.ChannelRangeRequest"},
      {1, 10, "Energistics.Protocol.ChannelStreaming.ChannelStatusChange"},
      {0, 0, ""},   // no such Core message
      {1, 7, ""},   // no such ChannelStreaming message in 1.1
      {2, 3, ""},   // ChannelDataFrame: not read here
      {-1, 1, ""},
  };
  for (const CRow& row : rows) {
    EXPECT_EQ(EtpBodyName(EtpBodyIndex(row.nProtocol, row.nType)), row.pszName)
        << row.nProtocol << "/" << row.nType;
  }
}

TEST(EtpDispatch, FrameSplitsAtTheEndOfTheHeader) {
  const std::vector<uint8_t> arrGolden = GoldenBytes("msg_channel_status_change");
  ASSERT_FALSE(arrGolden.empty());
  // ReadEtpFrame decodes only the header, picks the body index from its protocol and type, and
  // leaves the body as the remaining unread bytes.
  CResult<CEtpFrame> frame = ReadEtpFrame(arrGolden);
  ASSERT_TRUE(frame.IsOk()) << frame.Status().ToString();
  EXPECT_EQ(frame.Value().header, Header(1, 10, 0, 13));
  EXPECT_EQ(EtpBodyName(frame.Value().nBodyIndex), CEtpChannelStatusChange::kSchemaName);
  EXPECT_EQ(std::vector<uint8_t>(frame.Value().body.begin(), frame.Value().body.end()), HexBytes("04 02"));
}

// A message of a protocol not read here keeps its body as sent, so it can be refused by name.
TEST(EtpDispatch, UnknownBodyIsKeptAsSent) {
  // A hand-built frame: a header for protocol 3, type 1, which no body here answers to, then one
  // Avro string.
  CAvroEncoder encoder;
  AvroWrite(encoder, Header(3, 1, 0, 21));
  encoder.WriteString("eml://witsml14");  // Discovery's GetResources
  const std::vector<uint8_t> arrFrame = encoder.Bytes();
  CResult<CEtpMessage> decoded = DecodeEtpMessage(arrFrame);
  ASSERT_TRUE(decoded.IsOk()) << decoded.Status().ToString();
  ASSERT_EQ(decoded.Value().body.index(), 0U);
  EXPECT_EQ(std::get<CEtpUnknownBody>(decoded.Value().body).arrBytes, HexBytes("1c 656d6c3a2f2f776974736d6c3134"));
  // Re-encoding writes the header and then the kept bytes unchanged, so the frame comes back byte
  // for byte.
  EXPECT_EQ(EncodeEtpMessage(decoded.Value()), arrFrame);
}

// Hostile frames that are whole as Avro goes but not as a message.
TEST(EtpHostileFrame, CountsAndBranchesBeyondTheBytesAreRefused) {
  struct CRow {
    const char* pszName;
    const char* pszHex;
    const char* pszContext;
    const char* pszReason;
  };
  // Each frame has all its bytes, yet a count, branch or length in it claims more than it holds;
  // the context names where the decoder stood and the reason is matched as a substring.
  const CRow rows[] = {
      {"HeaderCutShort", "02 06 00", "ETP message header", "byte 3: varint runs past the end"},
      {"HeaderProtocolBeyond32Bits", "80 80 80 80 10 06 00 00 00", "ETP message header", "byte 0: int 2147483648"},
      {"ChannelDataCountHuge", "02 06 00 02 00 80 a8 d6 b9 07 02 04 06",
       "ETP Energistics.Protocol.ChannelStreaming.ChannelData", "byte 5: block of 1000000000 item(s) cannot fit"},
      {"DataValueBranchPastLast", "02 06 00 02 00  02 02 02 00 02 12 00 00",
       "ETP Energistics.Protocol.ChannelStreaming.ChannelData", "byte 10: union branch 9 of 9"},
      {"StatusPastLast", "02 14 00 1a 00 04 06", "ETP Energistics.Protocol.ChannelStreaming.ChannelStatusChange",
       "byte 6: enum symbol 3 of 3"},
      {"DescribeUriLongerThanFrame", "02 02 00 08 00 02 fe ff ff ff 0f 41",
       "ETP Energistics.Protocol.ChannelStreaming.ChannelDescribe",
       "byte 6: string length 2147483647 with 1 byte(s) left"},
  };
  for (const CRow& row : rows) {
    CResult<CEtpMessage> decoded = DecodeEtpMessage(HexBytes(row.pszHex));
    ASSERT_FALSE(decoded.IsOk()) << row.pszName;
    EXPECT_EQ(decoded.Status().Context(), row.pszContext) << row.pszName;
    EXPECT_NE(decoded.Status().Message().find(row.pszReason), std::string::npos)
        << row.pszName << ": " << decoded.Status().Message();
  }
}

}  // namespace
