// The data-quality rules of a stored curve, on small curves that each show one fault. No database.
#include "db/stored/curvecheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The null marker given to every curve built below; values equal to it count as nulls.
constexpr double kNull = -999.25;

// A curve of (depth, value) samples in the order given, null value -999.25.
CStoredCurve Curve(std::vector<std::pair<double, double>> arrSamples) {
  // Depths and values keep the order given, unsorted, so cases can build unordered or repeating
  // depths.
  CStoredCurve curve;
  curve.info.strMnemonic = "GR";
  curve.info.bHasNullValue = true;
  curve.info.dNullValue = kNull;
  for (auto [dX, dY] : arrSamples) {
    curve.arrDepth.push_back(dX);
    curve.arrValue.push_back(dY);
  }
  return curve;
}

// nRows samples from dFirst every dStep; the rows in arrNullRows hold the null value.
CStoredCurve Grid(double dFirst, double dStep, int nRows, std::vector<int> arrNullRows = {}) {
  std::vector<std::pair<double, double>> arrSamples;
  for (int i = 0; i < nRows; ++i) {
    bool bNull = std::find(arrNullRows.begin(), arrNullRows.end(), i) != arrNullRows.end();
    arrSamples.push_back({dFirst + dStep * i, bNull ? kNull : 50.0 + i});
  }
  return Curve(arrSamples);
}

// Only the left-out count changes; the arrays, and so nSamples, stay as they were.
CStoredCurve WithNonFinite(CStoredCurve curve, size_t nLeftOut) {
  curve.nNonFiniteDepths = nLeftOut;
  return curve;
}

// nGapSteps is the limit passed to Check; the rest are the figures and failure texts Check must
// give, gaps as (from, to) depths.
struct CheckCase {
  const char* pszName;
  CStoredCurve curve;
  int nGapSteps;
  double dMedianStep;
  size_t nNulls;
  std::vector<std::pair<double, double>> arrGaps;  // from, to
  std::vector<std::string> arrFailures;
};

// gtest calls this to print a parameter, so a failing case shows its name instead of raw bytes.
void PrintTo(const CheckCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class CurveCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CurveCheckTest, FiguresAndBrokenRules) {
  const CheckCase& c = GetParam();
  CCurveQuality quality = CCurveCheck::Check(c.curve, c.nGapSteps);
  EXPECT_EQ(quality.nSamples, c.curve.arrDepth.size());
  EXPECT_NEAR(quality.dMedianStep, c.dMedianStep, 1e-9);
  EXPECT_EQ(quality.nNulls, c.nNulls);
  std::vector<std::pair<double, double>> arrGaps;
  // Gaps are turned into pairs so that they compare as whole values with EXPECT_EQ.
  for (const CCurveGap& gap : quality.arrGaps) arrGaps.push_back({gap.dFrom, gap.dTo});
  EXPECT_EQ(arrGaps, c.arrGaps);
  EXPECT_EQ(quality.Failures(), c.arrFailures);
}

constexpr int kGap = CCurveCheck::kDefaultGapSteps;

// The cases bound the default limit: a span of 5 median steps is no gap (null rows 5 to 8 give 4
// to 9; converted depths 0.3048 to 6 times 0.3048), while 6.5 steps (3 to 9.5) and 7 steps (null
// rows 5 to 10 give 4 to 11) are gaps, each running from the last good depth to the next. With
// limit 2, nulls at rows 3 and 4 span 2 to 5, three steps, a gap. Depths 2, 2 and 2 + 1e-12 count
// as two repeats.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveCheckTest,
    ::testing::Values(
        CheckCase{"EvenAndCompletePasses", Grid(100, 0.5, 10), kGap, 0.5, 0, {}, {}},
        CheckCase{"ANullRunWiderThanTheLimitIsAGap", Grid(0, 1, 20, {5, 6, 7, 8, 9, 10}), kGap, 1, 6, {{4, 11}},
                  {"1 gap"}},
        CheckCase{"ANullRunOfFewerSamplesIsNoGap", Grid(0, 1, 20, {5, 6, 7, 8}), kGap, 1, 4, {}, {}},
        CheckCase{"MissingDepthsAreAGap",
                  Curve({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {9.5, 1}, {10.5, 1}, {11.5, 1}}), kGap, 1, 0, {{3, 9.5}},
                  {"1 gap"}},
        CheckCase{"ConvertedDepthsAtTheLimitAreNoGap",
                  Curve({{0.3048 * 0, 1}, {0.3048 * 1, 1}, {0.3048 * 6, 1}, {0.3048 * 7, 1}}), kGap, 0.3048, 0, {},
                  {}},
        CheckCase{"ATighterLimitListsShorterGaps", Grid(0, 1, 10, {3, 4}), 2, 1, 2, {{2, 5}}, {"1 gap"}},
        CheckCase{"SamplesOutOfOrder", Curve({{1, 1}, {2, 1}, {3, 1}, {2.5, 1}, {4, 1}}), kGap, 1, 0, {},
                  {"1 sample out of order"}},
        CheckCase{"SamplesRepeatingADepth", Curve({{1, 1}, {2, 1}, {2, 3}, {2 + 1e-12, 4}, {3, 1}}), kGap, 1, 0, {},
                  {"2 samples repeat a depth"}},
        CheckCase{"EverySampleNull", Grid(0, 1, 3, {0, 1, 2}), kGap, 1, 3, {}, {"every sample is null"}},
        CheckCase{"NoSamples", Curve({}), kGap, 0, 0, {}, {"no samples"}},
        CheckCase{"DepthsTheReaderLeftOut", WithNonFinite(Grid(0, 1, 3), 2), kGap, 1, 0, {},
                  {"2 samples without a finite depth"}},
        CheckCase{"NaNValuesCountAsNull",
                  Curve({{0, std::numeric_limits<double>::quiet_NaN()}, {1, 2}}), kGap, 1, 1, {}, {}}),
    [](const ::testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.pszName); });

TEST(CurveCheckTest, RangeAndNullShareOfAnUnorderedCurve) {
  // Check with one argument uses its default gap limit.
  CCurveQuality quality = CCurveCheck::Check(Curve({{5, 1}, {-2, kNull}, {9, 1}, {7, kNull}}));
  // Top and bottom are the least and greatest depths, not the first and last: -2 and 9 here; two
  // of four values are null, giving 0.5, and the drops 5 to -2 and 9 to 7 are the two samples out
  // of order.
  EXPECT_EQ(quality.dTop, -2);
  EXPECT_EQ(quality.dBottom, 9);
  EXPECT_DOUBLE_EQ(quality.NullShare(), 0.5);
  EXPECT_EQ(quality.nOutOfOrder, 2u);
}

}  // namespace
