// The Avro binary codec: every value shape against the bytes python3-avro writes (encoding must
// match byte for byte, decoding must give the value back), the block forms only other writers
// use, and one row per way hostile or cut-short input must be refused, with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "etp/avrovalues.h"
#include "etp/etpdatatypes.h"
#include "goldenbytes.h"

namespace {

// One golden case: how our encoder writes the value (none for shapes it never writes) and a
// check of what the decoder reads from the golden bytes.
struct CValueCase {
  // Doubles as the golden-bytes name and the generated test name, so it must be unique across rows
  // and usable as a gtest name.
  const char* pszName;
  // Left empty for block forms the encoder never produces; the test then checks decoding only.
  std::function<void(CAvroEncoder&)> write;
  std::function<void(CAvroDecoder&)> readAndCheck;
};

template <class T>
CValueCase Same(const char* pszName, T value) {
  // Both lambdas capture their own copy of value, so the row outlives the call that built it.
  return {pszName, [value](CAvroEncoder& encoder) { AvroWrite(encoder, value); },
          [value](CAvroDecoder& decoder) {
            // Starts value-initialized so the comparison is against a known default, not stray
            // memory.
            T read{};
            AvroRead(decoder, read);
            EXPECT_EQ(read, value);
          }};
}

template <class T>
CValueCase ReadOnly(const char* pszName, T value) {
  CValueCase row = Same(pszName, value);
  // Clearing write makes the test skip the byte-for-byte encoder comparison for this row.
  row.write = nullptr;
  return row;
}

CEtpDataValue Value(CEtpDataValue::CItem item) { return CEtpDataValue{std::move(item)}; }

// The long rows sit on the one-byte zigzag edge: 63 becomes 126 and -64 becomes 127, which fit in
// 7 bits, while 64 becomes 128 and -65 becomes 129, which need a second byte. In the datavalue
// rows, in_place_index picks the variant alternative and CItem{} builds alternative 0.
std::vector<CValueCase> ValueCases() {
  using CItem = CEtpDataValue::CItem;
  return {
      Same<int64_t>("long_0", 0),
      Same<int64_t>("long_minus1", -1),
      Same<int64_t>("long_1", 1),
      Same<int64_t>("long_63", 63),
      Same<int64_t>("long_64", 64),
      Same<int64_t>("long_minus64", -64),
      Same<int64_t>("long_minus65", -65),
      Same<int64_t>("long_min", std::numeric_limits<int64_t>::min()),
      Same<int64_t>("long_max", std::numeric_limits<int64_t>::max()),
      Same<int32_t>("int_min", std::numeric_limits<int32_t>::min()),
      Same<int32_t>("int_max", std::numeric_limits<int32_t>::max()),
      Same<double>("double_third", 1.0 / 3.0),
      {"double_minus_zero", [](CAvroEncoder& encoder) { encoder.WriteDouble(-0.0); },
       [](CAvroDecoder& decoder) { EXPECT_TRUE(std::signbit(decoder.ReadDouble())); }},
      Same<float>("float_1_5", 1.5F),
      Same<bool>("boolean_true", true),
      Same<std::string>("string_utf8", "Grad \u00b0C"),
      Same<std::string>("string_empty", ""),
      Same<std::vector<uint8_t>>("bytes_binary", {0, 255, 128, 10}),
      {"fixed_4", [](CAvroEncoder& encoder) { encoder.WriteFixed(std::vector<uint8_t>{1, 2, 3, 4}); },
       [](CAvroDecoder& decoder) { EXPECT_EQ(decoder.ReadFixed(4), (std::vector<uint8_t>{1, 2, 3, 4})); }},
      Same<std::vector<int64_t>>("array_long_empty", {}),
      ReadOnly<std::vector<int64_t>>("array_long_blocks", {1, -2, 300, -(int64_t{1} << 40), int64_t{1} << 62}),
      ReadOnly<std::vector<int64_t>>("array_long_sized_blocks", {1, -2, 300, -(int64_t{1} << 40), int64_t{1} << 62}),
      ReadOnly<std::map<std::string, std::string>>("map_string_blocks", {{"a", "x"}, {"bb", ""}, {"c", "zz"}}),
      ReadOnly<std::map<std::string, std::string>>("map_string_sized_blocks", {{"a", "x"}, {"bb", ""}, {"c", "zz"}}),
      Same("datavalue_null", Value(CItem{})),
      Same("datavalue_double", Value(CItem{std::in_place_index<1>, -1234.5})),
      Same("datavalue_float", Value(CItem{std::in_place_index<2>, 0.25F})),
      Same("datavalue_int", Value(CItem{std::in_place_index<3>, -7})),
      Same("datavalue_long", Value(CItem{std::in_place_index<4>, int64_t{1} << 40})),
      Same("datavalue_string", Value(CItem{std::in_place_index<5>, "n/a"})),
      Same("datavalue_arrayofdouble", Value(CItem{std::in_place_index<6>, CEtpArrayOfDouble{{1.0, 2.5, -0.125}}})),
      Same("datavalue_boolean", Value(CItem{std::in_place_index<7>, true})),
      Same("datavalue_bytes", Value(CItem{std::in_place_index<8>, std::vector<uint8_t>{0, 1}})),
  };
}

class AvroGoldenValue : public testing::TestWithParam<CValueCase> {};

TEST_P(AvroGoldenValue, EncodesAsPythonAvroAndDecodesBack) {
  const std::vector<uint8_t> arrGolden = GoldenBytes(GetParam().pszName);
  // An empty result means no golden bytes were found for this name; without this assert, an
  // encoder writing nothing would pass.
  ASSERT_FALSE(arrGolden.empty());
  if (GetParam().write) {
    CAvroEncoder encoder;
    GetParam().write(encoder);
    // Skipped for read-only rows, whose golden bytes use block forms the encoder does not write.
    EXPECT_EQ(encoder.Bytes(), arrGolden);
  }
  CAvroDecoder decoder(arrGolden);
  GetParam().readAndCheck(decoder);
  // Finish also fails on bytes left unread, so a decoder that stops short of the golden input
  // fails here too.
  EXPECT_TRUE(decoder.Finish().IsOk()) << decoder.Status().ToString();
}

INSTANTIATE_TEST_SUITE_P(Golden, AvroGoldenValue, testing::ValuesIn(ValueCases()),
                         [](const testing::TestParamInfo<CValueCase>& row) { return row.param.pszName; });

// A shift or sign slip in the varint shows at the edges of each 7-bit group.
TEST(AvroLong, EveryBitEdgeComesBack) {
  // Each of the 64 bit positions gives five patterns; at nBit 7 these are 128, 127, 129 and the
  // two complements. At nBit 63 the power casts to the minimum int64, and its complement to the
  // maximum.
  for (int nBit = 0; nBit < 64; ++nBit) {
    const uint64_t nPower = uint64_t{1} << nBit;
    for (uint64_t nBits : {nPower, nPower - 1, nPower + 1, ~nPower, ~(nPower - 1)}) {
      const int64_t nValue = static_cast<int64_t>(nBits);
      CAvroEncoder encoder;
      encoder.WriteLong(nValue);
      // Guards the encoder against ever writing a varint longer than the decoder accepts.
      ASSERT_LE(encoder.Bytes().size(), CAvroDecoder::kMaxVarintBytes);
      CAvroDecoder decoder(encoder.Bytes());
      EXPECT_EQ(decoder.ReadLong(), nValue);
      EXPECT_TRUE(decoder.Finish().IsOk()) << nValue;
    }
  }
}

// A value several levels deep in arrays of itself, as a hostile peer could nest without end.
struct CNode {
  std::vector<CNode> arrChildren;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrChildren);
  }
};

// One way input is refused: the bytes, how they are read, and words the reason must hold.
struct CHostileCase {
  const char* pszName;
  const char* pszHex;
  std::function<void(CAvroDecoder&)> read;
  const char* pszReason;
};

template <class T>
std::function<void(CAvroDecoder&)> As() {
  // The value read is discarded; only the decoder's status is checked afterwards.
  return [](CAvroDecoder& decoder) {
    T value{};
    AvroRead(decoder, value);
  };
}

// A CNode whose arrays nest nLevels deep: each level but the last holds one child.
std::string Nested(int nLevels) {
  // Nested(3) gives "02 02 00 00 00": two arrays each announce one child, the innermost array is
  // empty, and the two outer arrays then end with a zero count. Nested(1) is "00".
  std::string strHex;
  for (int i = 0; i + 1 < nLevels; ++i) strHex += "02";
  for (int i = 0; i < nLevels; ++i) strHex += "00";
  return strHex;
}

std::vector<CHostileCase> HostileCases() {
  // Static, so the c_str() stored in the NestedTooDeep row stays valid after this function
  // returns.
  static const std::string strDeep = Nested(CAvroDecoder::kMaxDepth + 1);
  // Counts and lengths are zigzag varints: "01" reads as -1, "0a" as 5, "12" as 9, and "13" as
  // -10. A negative block count means 10 items followed by a byte size, here "02", or 1.
  return {
      {"VarintLongerThanTenBytes", "ff ff ff ff ff ff ff ff ff 81 01", As<int64_t>(), "byte 0: varint longer than 10"},
      {"VarintBeyond64Bits", "ff ff ff ff ff ff ff ff ff 02", As<int64_t>(), "byte 0: varint beyond 64 bits"},
      {"VarintCutShort", "ff ff", As<int64_t>(), "varint runs past the end"},
      {"EmptyInput", "", As<int64_t>(), "varint runs past the end"},
      {"IntBeyond32Bits", "80 80 80 80 10", As<int32_t>(), "int 2147483648 beyond 32 bits"},
      {"IntBelow32Bits", "81 80 80 80 10", As<int32_t>(), "int -2147483649 beyond 32 bits"},
      {"DoubleCutShort", "00 00 00", As<double>(), "double of 8 byte(s) with 3 left"},
      {"FloatCutShort", "00", As<float>(), "float of 4 byte(s) with 1 left"},
      {"BooleanNeitherZeroNorOne", "02", As<bool>(), "boolean byte 2 is neither 0 nor 1"},
      {"StringLengthNegative", "01", As<std::string>(), "string length -1"},
      {"StringLongerThanLeft", "0a 41", As<std::string>(), "string length 5 with 1 byte(s) left"},
      {"BytesHugeLength", "fe ff ff ff ff ff ff ff ff 01 00", As<std::vector<uint8_t>>(), "bytes length"},
      {"ArrayCountHuge", "80 a8 d6 b9 07 02 04 06", As<std::vector<int64_t>>(),
       "block of 1000000000 item(s) cannot fit in 3 byte(s)"},
      {"ArrayOfDoublesCountOverBytes", "04 00 00 00 00 00 00 00 00 00", As<std::vector<double>>(),
       "block of 2 item(s) cannot fit in 9 byte(s)"},
      {"MapCountHuge", "fe ff ff ff 0f 02 61 00", As<std::map<std::string, std::string>>(), "cannot fit in 3 byte(s)"},
      {"BlockCountMostNegative", "ff ff ff ff ff ff ff ff ff 01 00", As<std::vector<int64_t>>(),
       "block count beyond 64 bits"},
      {"BlockSizeBeyondEnd", "01 c8 01 02 00", As<std::vector<int64_t>>(), "block size 100 with 2 byte(s) left"},
      {"BlockSizeNegative", "01 01 02 00", As<std::vector<int64_t>>(), "block size -1"},
      {"SizedBlockCountOverSize", "13 02 02 04 00", As<std::vector<int64_t>>(), "block of 10 item(s) cannot fit in 1"},
      {"SizedBlockHoldsOtherThanItsSize", "03 06 02 04 06 00", As<std::vector<int64_t>>(),
       "block announced to end at byte 5"},
      {"ArrayWithoutEnd", "04 02 04", As<std::vector<int64_t>>(), "varint runs past the end"},
      {"UnionBranchPastLast", "12", As<CEtpDataValue>(), "union branch 9 of 9"},
      {"UnionBranchNegative", "01", As<CEtpDataValue>(), "union branch -1 of 9"},
      {"OptionalBranchTwo", "04", As<std::optional<std::string>>(), "union branch 2 of 2"},
      {"EnumSymbolPastLast", "06", As<EEtpChannelStatus>(), "enum symbol 3 of 3"},
      {"EnumSymbolBeyond32Bits", "80 80 80 80 10", As<EEtpChannelStatus>(), "beyond 32 bits"},
      {"BytesLeftOver", "02 00", As<int64_t>(), "byte 1: 1 byte(s) left over"},
      {"NestedTooDeep", strDeep.c_str(), As<CNode>(), "nested deeper than 32"},
  };
}

class AvroHostileInput : public testing::TestWithParam<CHostileCase> {};

TEST_P(AvroHostileInput, IsRefusedWithItsReason) {
  // Empty hex gives no bytes, which the EmptyInput row relies on.
  const std::vector<uint8_t> arrBytes = HexBytes(GetParam().pszHex);
  CAvroDecoder decoder(arrBytes);
  GetParam().read(decoder);
  // Faults inside the read are kept and surface here, together with any bytes left over.
  const CStatus status = decoder.Finish();
  ASSERT_FALSE(status.IsOk());
  // Every refusal is attributed to the "Avro" context, whatever the reason.
  EXPECT_EQ(status.Context(), "Avro");
  // Matches by substring, so a row's reason may be just the stable part of the message.
  EXPECT_NE(status.Message().find(GetParam().pszReason), std::string::npos) << status.Message();
}

INSTANTIATE_TEST_SUITE_P(Table, AvroHostileInput, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<CHostileCase>& row) { return row.param.pszName; });

// The depth bound refuses only what is past it: as deep as allowed still reads, and the
// decoder's depth comes back down as each level ends.
TEST(AvroNesting, AsDeepAsAllowedStillReads) {
  // Two trees at the full depth, back to back. The second read would exceed the bound if the depth
  // did not drop back to zero after the first.
  const std::vector<uint8_t> arrBytes = HexBytes(Nested(CAvroDecoder::kMaxDepth) + Nested(CAvroDecoder::kMaxDepth));
  CAvroDecoder decoder(arrBytes);
  CNode first;
  CNode second;
  AvroRead(decoder, first);
  AvroRead(decoder, second);
  EXPECT_TRUE(decoder.Finish().IsOk()) << decoder.Status().ToString();
  int nLevels = 0;
  // Counts the child links down the first-child chain; a tree of kMaxDepth levels has kMaxDepth -
  // 1 of them.
  for (const CNode* pNode = &second; !pNode->arrChildren.empty(); pNode = &pNode->arrChildren[0]) ++nLevels;
  EXPECT_EQ(nLevels, CAvroDecoder::kMaxDepth - 1);
}

// After the first fault every read gives a zero value and the reason stays the first one.
TEST(AvroStickyError, FirstFaultIsKept) {
  // "02" is the long 1. "0a 41" announces a string of 5 bytes starting at byte 1, but only "41 06"
  // remains after the length.
  const std::vector<uint8_t> arrBytes = HexBytes("02 0a 41 06");
  CAvroDecoder decoder(arrBytes);
  EXPECT_EQ(decoder.ReadLong(), 1);
  // A failed string read gives an empty string.
  EXPECT_EQ(decoder.ReadString(), "");
  // "06" would read as 3, but after the first fault every read returns zero.
  EXPECT_EQ(decoder.ReadLong(), 0);
  // The message keeps the string fault's position and counts, not anything from the later read.
  EXPECT_EQ(decoder.Status().Message(), "byte 1: string length 5 with 2 byte(s) left");
}

}  // namespace
