// A depth index as an ETP store sends it (a scaled integer) must land on the very double the SOAP
// pass writes for the same decimal text, in metres by the same unit rule; and the parts of a
// channel URI that come from outside cannot break out of their parentheses.
#include "etp/etpscaledindex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/numberrules.h"
#include "etp/etpchanneluri.h"
#include "transfer/depthunit.h"

namespace {

struct CDepthCase {
  const char* pszName;
  const char* pszText;  // as a SOAP answer carries it
  const char* pszUom;
  int32_t nScale;
  int64_t nScaled;  // as the ETP store sends it
};

class EtpScaledDepth : public testing::TestWithParam<CDepthCase> {};

TEST_P(EtpScaledDepth, GivesTheSoapPassMetresBitForBit) {
  const CDepthCase& c = GetParam();
  std::optional<int64_t> nScaled = CEtpScaledIndex::FromText(c.pszText, c.nScale);
  ASSERT_TRUE(nScaled.has_value());
  EXPECT_EQ(*nScaled, c.nScaled);
  double dFactor = *CDepthUnit::MetresPerUnit(c.pszUom);
  // What the SOAP pass does with the row's index text: the store-number rule, times the factor.
  double dSoap = *CNumberRules::StoreNumber(c.pszText) * dFactor;
  double dEtp = *CEtpScaledIndex::InUnit(c.nScaled, c.nScale) * dFactor;
  EXPECT_EQ(std::memcmp(&dSoap, &dEtp, sizeof dSoap), 0) << dSoap << " vs " << dEtp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EtpScaledDepth,
    testing::Values(CDepthCase{"MetresOneDecimal", "2292.6", "m", 3, 2292600},
                    CDepthCase{"FeetHalf", "1000.5", "ft", 3, 1000500},
                    CDepthCase{"SurveyFeet", "-12.25", "ftUS", 4, -122500},
                    CDepthCase{"TwoDecimals", "509.01", "m", 3, 509010},
                    CDepthCase{"BelowOne", "0.07", "ft", 2, 7},
                    CDepthCase{"Whole", "499", "m", 0, 499},
                    CDepthCase{"ScaleSix", "3050.123456", "in", 6, 3050123456}),
    [](const testing::TestParamInfo<CDepthCase>& row) { return std::string(row.param.pszName); });

// The text decides the double, so the point must go in the right place for every scale and sign.
TEST(EtpScaledIndex, TextPlacesThePointOnTheDigits) {
  EXPECT_EQ(CEtpScaledIndex::Text(2292600, 3), "2292.600");
  EXPECT_EQ(CEtpScaledIndex::Text(5, 3), "0.005");
  EXPECT_EQ(CEtpScaledIndex::Text(-5, 1), "-0.5");
  EXPECT_EQ(CEtpScaledIndex::Text(12, -2), "1200");
  EXPECT_EQ(CEtpScaledIndex::Text(0, 3), "0.000");
  EXPECT_EQ(CEtpScaledIndex::Text(std::numeric_limits<int64_t>::min(), 0), "-9223372036854775808");
  EXPECT_EQ(CEtpScaledIndex::Text(1, 19), std::nullopt);
  EXPECT_EQ(CEtpScaledIndex::InUnit(1, -19), std::nullopt);
}

TEST(EtpScaledIndex, FromTextRefusesWhatTheScaleCannotCarry) {
  EXPECT_EQ(CEtpScaledIndex::FromText("2292.6", 0), std::nullopt);
  EXPECT_EQ(CEtpScaledIndex::FromText("2292.6000", 1), 22926);
  EXPECT_EQ(CEtpScaledIndex::FromText("1e3", 3), std::nullopt);
  EXPECT_EQ(CEtpScaledIndex::FromText("", 3), std::nullopt);
  EXPECT_EQ(CEtpScaledIndex::FromText("99999999999999999999", 0), std::nullopt);
  EXPECT_EQ(CEtpScaledIndex::FromText("-.5", 1), -5);
}

TEST(EtpChannelUri, OutsidePartsStayInsideTheirParentheses) {
  EXPECT_EQ(CEtpChannelUri::Of("W-12", "B-01", "f34a", "Bit Dist"),
            "eml://witsml14/well(W-12)/wellbore(B-01)/log(f34a)/logCurveInfo(Bit Dist)");
  EXPECT_EQ(CEtpChannelUri::Of("a)/log(x", "b", "c%2F", "m?#\\\n"),
            "eml://witsml14/well(a%29%2Flog%28x)/wellbore(b)/log(c%252F)/logCurveInfo(m%3F%23%5C%0A)");
}

}  // namespace
