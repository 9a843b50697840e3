// The plain rules behind the log tracks: rounded ticks and their labels, linear and logarithmic
// scales and the operator's scale text, the shared depth window that zoom, pan and a typed range
// move, and the cursor read-out's choice of sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui/viewer/curvereadout.h"
#include "ui/viewer/depthwindow.h"
#include "ui/viewer/niceticks.h"
#include "ui/viewer/scalechoice.h"
#include "ui/viewer/trackscale.h"

namespace {

// Joins the tick values with the set's single decimal count, so a row can compare its whole label
// list in one EXPECT_EQ; an empty tick set gives an empty list.
std::vector<std::string> Labels(const CTickSet& ticks) {
  std::vector<std::string> arrLabels;
  for (double dValue : ticks.arrValues) arrLabels.push_back(CNiceTicks::Label(dValue, ticks.nDecimals));
  return arrLabels;
}

// One row of the tick table: pszName becomes the test name through the lambda below, bLog picks
// Logarithmic over Linear, and arrLabels is the exact label list in order.
struct TickCase {
  const char* pszName;
  bool bLog;
  double dMin, dMax;
  int nMaxTicks;
  std::vector<std::string> arrLabels;
};

class NiceTicksTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(NiceTicksTest, Labels) {
  const TickCase& row = GetParam();
  // Both generators take the same range and tick cap. The rows show the cap is not a hard count:
  // "StepOfFive" asks for 6 and expects 7 labels, and "NegativeZeroIsZero" asks for 2 and expects
  // 3.
  CTickSet ticks = row.bLog ? CNiceTicks::Logarithmic(row.dMin, row.dMax, row.nMaxTicks)
                            : CNiceTicks::Linear(row.dMin, row.dMax, row.nMaxTicks);
  EXPECT_EQ(Labels(ticks), row.arrLabels);
}

// gtest requires each generated name to be unique and made only of letters, digits and
// underscores, so every pszName is one word.
INSTANTIATE_TEST_SUITE_P(
    Cases, NiceTicksTest,
    ::testing::Values(
        // The labels that ran together in narrow tracks ("1.99820.3938.78") came from unrounded
        // ends; rounded steps give short labels.
        TickCase{"OddRangeGetsRoundSteps", false, 1.998, 38.78, 4, {"10", "20", "30"}},
        TickCase{"StepOfTwo", false, 0, 150, 8, {"0", "20", "40", "60", "80", "100", "120", "140"}},
        TickCase{"StepOfFive", false, 1000, 1030, 6, {"1000", "1005", "1010", "1015", "1020", "1025", "1030"}},
        TickCase{"DecimalsFollowTheStep", false, 1.95, 2.95, 5, {"2.0", "2.2", "2.4", "2.6", "2.8"}},
        TickCase{"NoFloatingPointNoise", false, 0.1, 0.7, 6, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}},
        TickCase{"ReversedRangeTicksAscending", false, 0.45, -0.15, 3, {"0.0", "0.2", "0.4"}},
        TickCase{"NegativeZeroIsZero", false, -1, 1, 2, {"-1", "0", "1"}},
        TickCase{"SpanOfNothingHasNoTicks", false, 5, 5, 4, {}},
        TickCase{"LogDecadesWithTwoAndFive", true, 0.2, 200, 12, {"0.2", "0.5", "1", "2", "5", "10", "20", "50", "100", "200"}},
        TickCase{"LogManyDecadesOnlyDecades", true, 0.1, 10000, 6, {"0.1", "1", "10", "100", "1000", "10000"}},
        TickCase{"LogTooManyDecadesEveryOther", true, 0.001, 100000, 4, {"0.001", "0.1", "10", "1000", "100000"}},
        TickCase{"LogWithZeroEndHasNoTicks", true, 0, 100, 4, {}}),
    [](const ::testing::TestParamInfo<TickCase>& row) { return std::string(row.param.pszName); });

TEST(NiceTicksRoundingTest, AutomaticRangesRoundOutToTheStep) {
  EXPECT_EQ(CNiceTicks::RoundOut(1.998, 38.78, 4), std::make_pair(0.0, 40.0));
  EXPECT_EQ(CNiceTicks::RoundOut(2.31, 2.64, 4), std::make_pair(2.3, 2.7));
  EXPECT_EQ(CNiceTicks::RoundOut(-0.12, 0.41, 4), std::make_pair(-0.2, 0.6));
  EXPECT_EQ(CNiceTicks::RoundOut(50, 50, 4), std::make_pair(40.0, 60.0)) << "one value gets room around it";
  EXPECT_EQ(CNiceTicks::RoundOut(0, 0, 4), std::make_pair(-1.0, 1.0));
  EXPECT_EQ(CNiceTicks::DecadesAround(0.3, 870), std::make_pair(0.1, 1000.0));
  EXPECT_EQ(CNiceTicks::DecadesAround(20, 30), std::make_pair(10.0, 100.0));
  EXPECT_EQ(CNiceTicks::DecadesAround(10, 10), std::make_pair(10.0, 100.0));
}

// Fraction gives a value's 0..1 place across the track, and Value inverts it. On 0..150, 75 is
// halfway and 0.2 gives 30. A reversed range puts its left value at 0. The range 0.2..2000 spans
// four decades, so 2 lands at 0.25 and 200 at 0.75, while 0 and negatives give NaN.
TEST(TrackScaleTest, LinearReversedAndLogarithmicPositions) {
  CTrackScale linear = CTrackScale::Linear(0, 150);
  EXPECT_DOUBLE_EQ(linear.Fraction(75), 0.5);
  EXPECT_DOUBLE_EQ(linear.Value(0.2), 30);
  CTrackScale reversed = CTrackScale::Linear(0.45, -0.15);
  EXPECT_DOUBLE_EQ(reversed.Fraction(0.45), 0.0);
  EXPECT_DOUBLE_EQ(reversed.Fraction(-0.15), 1.0);
  CTrackScale log = CTrackScale::Logarithmic(0.2, 2000);
  EXPECT_NEAR(log.Fraction(2), 0.25, 1e-12) << "each decade a quarter of four";
  EXPECT_NEAR(log.Fraction(200), 0.75, 1e-12);
  EXPECT_NEAR(log.Value(0.5), 20, 1e-9);
  EXPECT_TRUE(std::isnan(log.Fraction(0))) << "no place for 0 on a logarithmic scale";
  EXPECT_TRUE(std::isnan(log.Fraction(-3)));
}

// The brace rows give the choice in order as automatic, logarithmic, left and right. pszReason is
// only looked for as a substring of the status message.
struct ScaleTextCase {
  const char* pszName;
  const char* pszText;
  bool bOk;
  CScaleChoice choice;  // when bOk
  const char* pszReason;  // when not: part of the message
};

class ScaleChoiceTest : public ::testing::TestWithParam<ScaleTextCase> {};

TEST_P(ScaleChoiceTest, Parse) {
  const ScaleTextCase& row = GetParam();
  CResult<CScaleChoice> choice = CScaleChoice::Parse(row.pszText);
  // ASSERT stops the row before Value() is read from a failed result; the streamed status shows
  // why.
  ASSERT_EQ(choice.IsOk(), row.bOk) << choice.Status().ToString();
  if (!row.bOk) {
    EXPECT_NE(choice.Status().Message().find(row.pszReason), std::string::npos) << choice.Status().ToString();
    return;
  }
  EXPECT_EQ(choice.Value(), row.choice);
  // What the field shows back reads as the same choice.
  CResult<CScaleChoice> again = CScaleChoice::Parse(choice.Value().Text());
  ASSERT_TRUE(again.IsOk());
  EXPECT_EQ(again.Value(), row.choice);
}

// Case and surrounding spaces are ignored, and empty text means automatic linear. "log" alone is
// automatic logarithmic. Two numbers fix the ends in typed order, so left may exceed right.
// Refused: a non-number, a lone value, auto with values, equal ends, and a log end at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleChoiceTest,
    ::testing::Values(ScaleTextCase{"Empty", "", true, {true, false, 0, 0}, ""},
                      ScaleTextCase{"Auto", " AUTO ", true, {true, false, 0, 0}, ""},
                      ScaleTextCase{"Log", "log", true, {true, true, 0, 0}, ""},
                      ScaleTextCase{"Fixed", "0 150", true, {false, false, 0, 150}, ""},
                      ScaleTextCase{"FixedReversed", "0.45 -0.15", true, {false, false, 0.45, -0.15}, ""},
                      ScaleTextCase{"FixedLog", "log 0.2 2000", true, {false, true, 0.2, 2000}, ""},
                      ScaleTextCase{"NotANumber", "0 lots", false, {}, "\"lots\" is not a number"},
                      ScaleTextCase{"OneValue", "150", false, {}, "left and a right value"},
                      ScaleTextCase{"AutoWithValues", "auto 0 150", false, {}, "left and a right value"},
                      ScaleTextCase{"EqualEnds", "5 5", false, {}, "the same"},
                      ScaleTextCase{"LogAtZero", "log 0 100", false, {}, "above 0"}),
    [](const ::testing::TestParamInfo<ScaleTextCase>& row) { return std::string(row.param.pszName); });

// Case and the separators '.', '-', '_' and space are ignored, but "ohm", "mohm.m" and empty stay
// linear. Since "mohm.m" contains "ohm.m", the match is more than a substring search.
TEST(ScaleChoiceUnitTest, ResistivityUnitsStartLogarithmic) {
  for (const char* pszUnit : {"ohm.m", "OHMM", "ohm-m", "Ohm_m", "ohm m"})
    EXPECT_TRUE(CScaleChoice::ForUnit(pszUnit).bLogarithmic) << pszUnit;
  for (const char* pszUnit : {"API", "ohm", "mohm.m", "g/cm3", ""})
    EXPECT_FALSE(CScaleChoice::ForUnit(pszUnit).bLogarithmic) << pszUnit;
}

// The third argument is the smallest value above 0, per the message below. Automatic linear rounds
// 1.998..38.78 to 0..40. Automatic log ignores the negative minimum and spans decades around
// 0.3..870, giving 0.1..1000. With no positive value it falls back to 1..10. A fixed choice keeps
// its typed ends whatever the data range.
TEST(ScaleChoiceUnitTest, ResolveRoundsAutomaticScalesAndKeepsFixedOnes) {
  CTrackScale automatic = CScaleChoice{}.Resolve(1.998, 38.78, 1.998, 4);
  EXPECT_EQ(automatic.Left(), 0.0);
  EXPECT_EQ(automatic.Right(), 40.0);
  CTrackScale log = CScaleChoice{true, true, 0, 0}.Resolve(-5, 870, 0.3, 4);
  EXPECT_TRUE(log.IsLogarithmic());
  EXPECT_EQ(log.Left(), 0.1) << "from the smallest value above 0";
  EXPECT_EQ(log.Right(), 1000.0);
  CScaleChoice logarithmic{true, true, 0, 0};
  EXPECT_EQ(logarithmic.Resolve(-5, 0, 0, 4).Left(), 1.0) << "no positive value: 1 to 10";
  CTrackScale fixed = CScaleChoice{false, false, 0.45, -0.15}.Resolve(0, 1, 0, 4);
  EXPECT_EQ(fixed.Left(), 0.45);
  EXPECT_EQ(fixed.Right(), -0.15);
}

// ZoomAt scales the span by the factor about the given depth, keeping that depth at the same
// fraction of the window. Starting from 1000..2000, 1250 sits a quarter down. Halving the span to
// 500 puts the top at 1250 - 0.25*500 = 1125 and the bottom at 1625. Zooming near an end (1010)
// must not push the top above the extent. A factor of 100 stops at the whole extent, and 200
// halvings stop at kMinSpan.
TEST(DepthWindowTest, ZoomKeepsTheDepthUnderTheCursorAndStaysInTheExtent) {
  CDepthWindow window;
  window.SetExtent(1000, 2000);
  EXPECT_TRUE(window.ShowsAll());
  window.ZoomAt(1250, 0.5);
  EXPECT_DOUBLE_EQ(window.Top(), 1125);
  EXPECT_DOUBLE_EQ(window.Bottom(), 1625);
  EXPECT_DOUBLE_EQ(window.Fraction(1250), 0.25) << "the cursor's depth stays at its row";
  window.ZoomAt(1010, 0.5);
  EXPECT_GE(window.Top(), 1000.0);
  window.ZoomAt(1500, 100.0);
  EXPECT_TRUE(window.ShowsAll()) << "zooming out stops at the whole extent";
  for (int i = 0; i < 200; ++i) window.ZoomAt(1500, 0.5);
  EXPECT_NEAR(window.Span(), CDepthWindow::kMinSpan, 1e-9);
}

// Pan shifts both ends by the same amount, so the span stays 100. An overshoot in either direction
// stops flush against that end of the 1000..2000 extent.
TEST(DepthWindowTest, PanStopsAtTheEnds) {
  CDepthWindow window;
  window.SetExtent(1000, 2000);
  ASSERT_TRUE(window.Show(1200, 1300).IsOk());
  window.Pan(50);
  EXPECT_DOUBLE_EQ(window.Top(), 1250);
  window.Pan(5000);
  EXPECT_DOUBLE_EQ(window.Bottom(), 2000);
  EXPECT_DOUBLE_EQ(window.Span(), 100);
  window.Pan(-5000);
  EXPECT_DOUBLE_EQ(window.Top(), 1000);
}

// Show keeps exact typed depths and clips a range that only partly overlaps the extent. It refuses
// reversed, empty, wholly outside and NaN ranges, and the loop checks each refusal leaves
// 1000..1200 as it was.
TEST(DepthWindowTest, TypedRanges) {
  CDepthWindow window;
  window.SetExtent(1000, 2000);
  ASSERT_TRUE(window.Show(1100.5, 1101.25).IsOk());
  EXPECT_EQ(window.Top(), 1100.5);
  EXPECT_EQ(window.Bottom(), 1101.25);
  ASSERT_TRUE(window.Show(500, 1200).IsOk());
  EXPECT_EQ(window.Top(), 1000) << "clipped to the data";
  EXPECT_EQ(window.Bottom(), 1200);

  struct {
    double dTop, dBottom;
    const char* pszReason;
  } arrRefused[] = {{1300, 1200, "top must be above"},
                    {1200, 1200, "top must be above"},
                    {2500, 2600, "between 1000 and 2000"},
                    {std::numeric_limits<double>::quiet_NaN(), 1200, "top must be above"}};
  for (const auto& row : arrRefused) {
    CStatus status = window.Show(row.dTop, row.dBottom);
    ASSERT_FALSE(status.IsOk()) << row.dTop;
    EXPECT_NE(status.Message().find(row.pszReason), std::string::npos) << status.ToString();
    EXPECT_EQ(window.Top(), 1000) << "a refused range changes nothing";
    EXPECT_EQ(window.Bottom(), 1200);
  }
  // A one-depth extent is widened so the window has a span; only the top, one unit above, is
  // checked.
  window.SetExtent(1500, 1500);
  EXPECT_EQ(window.Top(), 1499) << "one depth gets room";
}

TEST(CurveReadoutTest, NearestSampleWithinTheTolerance) {
  CStoredCurve curve;
  curve.info.bHasNullValue = true;
  curve.info.dNullValue = -999.25;
  curve.arrDepth = {100.0, 100.5, 101.0, 104.0};
  curve.arrValue = {1.0, -999.25, 3.0, 4.0};
  struct {
    double dDepth;
    std::optional<double> dValue;  // nullopt: no sample; NaN: a null sample
  } arrCases[] = {{100.1, 1.0}, {100.4, std::numeric_limits<double>::quiet_NaN()}, {100.9, 3.0}, {101.2, 3.0},
                  {102.5, std::nullopt},  // in the stretch without samples
                  {99.0, std::nullopt},   {104.3, 4.0}};
  for (const auto& row : arrCases) {
    std::optional<CReadoutValue> value = CCurveReadout::ValueAt(curve, row.dDepth, 0.4);
    ASSERT_EQ(value.has_value(), row.dValue.has_value()) << row.dDepth;
    if (!value) continue;
    // A NaN in the table only marks an expected null, so dValue is compared only for non-null
    // read-outs.
    EXPECT_EQ(value->bNull, std::isnan(*row.dValue)) << row.dDepth;
    if (!value->bNull) {
      EXPECT_EQ(value->dValue, *row.dValue) << row.dDepth;
    }
  }
  EXPECT_FALSE(CCurveReadout::ValueAt(CStoredCurve{}, 100, 1).has_value());
}

}  // namespace
