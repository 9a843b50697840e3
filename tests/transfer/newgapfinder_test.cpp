// The gaps new samples open: within one pass, across passes of a row or two, never for rows a
// pass asks again from behind the mark, and along an upward log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/newgapfinder.h"

namespace {

constexpr double kNull = -999.25;

// Samples at nFrom..nTo metres (step nStep), null where bNull says.
std::vector<CXYSample> Samples(int nFrom, int nTo, int nStep, bool bNull = false) {
  std::vector<CXYSample> arrSamples;
  for (int n = nFrom; nStep > 0 ? n <= nTo : n >= nTo; n += nStep) arrSamples.push_back({double(n), bNull ? kNull : 1.0});
  return arrSamples;
}

std::vector<CXYSample> Join(std::vector<std::vector<CXYSample>> arrParts) {
  std::vector<CXYSample> arrAll;
  for (const auto& arrPart : arrParts) arrAll.insert(arrAll.end(), arrPart.begin(), arrPart.end());
  return arrAll;
}

struct CGapCase {
  const char* szName;
  std::vector<std::vector<CXYSample>> arrPasses;  // the samples of one curve, pass by pass
  bool bDecreasing;
  std::vector<std::pair<double, double>> arrGaps;  // all the passes' gaps, in order
};

const CGapCase kCases[] = {
    {"NoGapInEvenRows", {Samples(100, 150, 1)}, false, {}},
    {"FiveStepsAreNoGapSixAre", {Join({Samples(100, 110, 1), Samples(115, 120, 1), Samples(126, 130, 1)})}, false,
     {{120, 126}}},
    {"NullRowsWithinAPass", {Join({Samples(100, 110, 1), Samples(111, 120, 1, true), Samples(121, 125, 1)})}, false,
     {{110, 121}}},
    // A live well: a few rows per pass, the tool off for many passes, then values again.
    {"NullPassesThenValues",
     {Samples(100, 104, 1), Samples(105, 105, 1, true), Samples(106, 106, 1, true), Samples(107, 109, 1, true),
      Samples(110, 111, 1, true), Samples(112, 112, 1)},
     false,
     {{104, 112}}},
    // Each pass asks again from a lag behind the mark: those rows were seen and open no gap.
    {"RowsAskedAgainFromTheLag", {Samples(100, 120, 1), Samples(100, 125, 1), Samples(110, 126, 1)}, false, {}},
    {"UpwardLog", {Join({Samples(200, 190, -1), Samples(183, 180, -1)}), Samples(179, 170, -1)}, true, {{190, 183}}},
    // A capped store's short answer: two of its three rows straddle the gap.
    {"AGapInsideAShortAnswer", {Samples(100, 110, 1), Join({Samples(111, 111, 1), Samples(118, 119, 1)})}, false,
     {{111, 118}}},
    {"OneRowPassesKeepTheStepSeenBefore", {Samples(100, 110, 1), Samples(111, 111, 1), Samples(120, 120, 1)}, false,
     {{111, 120}}},
};

class NewGapFinderTest : public ::testing::TestWithParam<CGapCase> {};

TEST_P(NewGapFinderTest, FindsTheGapsTheWrittenSamplesOpen) {
  const CGapCase& c = GetParam();
  CNewGapFinder finder;
  std::vector<std::pair<double, double>> arrFound;
  for (const auto& arrPass : c.arrPasses)
    for (const CNewGap& gap : finder.Take("W1", "GR", arrPass, kNull, c.bDecreasing)) {
      EXPECT_EQ(gap.strMnemonic, "GR");
      arrFound.emplace_back(gap.dFrom, gap.dTo);
    }
  EXPECT_EQ(arrFound, c.arrGaps);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewGapFinderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CGapCase>& row) { return std::string(row.param.szName); });

// Each database well and curve keeps its own last value: a curve with values does not close
// another's gap.
TEST(NewGapFinderCurvesTest, CurvesAndWellsKeepTheirOwnState) {
  CNewGapFinder finder;
  EXPECT_TRUE(finder.Take("W1", "GR", Samples(100, 110, 1), kNull, false).empty());
  EXPECT_TRUE(finder.Take("W2", "GR", Samples(200, 210, 1), kNull, false).empty());
  EXPECT_TRUE(finder.Take("W1", "RHOB", Samples(150, 160, 1), kNull, false).empty());
  std::vector<CNewGap> arrGaps = finder.Take("W1", "GR", Samples(120, 125, 1), kNull, false);
  ASSERT_EQ(arrGaps.size(), 1u);
  EXPECT_EQ(arrGaps[0].dFrom, 110);
  EXPECT_EQ(arrGaps[0].dSteps, 10);
}

}  // namespace
