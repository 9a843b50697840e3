// What the Stored Data window draws, as plain data: curves thinned per pixel bucket with gaps at
// null values, and trajectories projected to a vertical section and a plan view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui/viewer/curvedecimator.h"
#include "ui/viewer/trajectoryprojection.h"

namespace {

// A quiet NaN used as a sample value; the cases expect it to break a curve into segments just as
// the declared null value does.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a curve whose depths start at 100 m and rise by dStep per sample, with -999.25 declared
// as its null value. For example, three values at the default step get depths 100, 101 and 102,
// which is why the expected strings in the cases read "1@100", "2@101", "3@102".
CStoredCurve Curve(std::vector<double> arrValues, double dStep = 1.0) {
  CStoredCurve curve;
  curve.info.bHasNullValue = true;
  curve.info.dNullValue = -999.25;
  for (size_t i = 0; i < arrValues.size(); ++i) {
    curve.arrDepth.push_back(100.0 + static_cast<double>(i) * dStep);
    curve.arrValue.push_back(arrValues[i]);
  }
  return curve;
}

// Segments as "value@depth" lists.
std::vector<std::vector<std::string>> Texts(const std::vector<CPlotSegment>& arrSegments) {
  // Each point is cut to an int for both value and depth, so the cases use whole values and depths
  // to compare exactly; one inner list per segment means an empty segment would show up as an
  // empty list.
  std::vector<std::vector<std::string>> arrTexts;
  for (const CPlotSegment& segment : arrSegments) {
    arrTexts.emplace_back();
    for (const CPlotPoint& point : segment)
      arrTexts.back().push_back(std::to_string(static_cast<int>(point.dValue)) + "@" +
                                std::to_string(static_cast<int>(point.dDepth)));
  }
  return arrTexts;
}

// One row of the table: the stored values, the depth range from dTop to dBottom, the pixel count,
// and the segments expected in Texts form; pszName becomes the test's name.
struct DecimateCase {
  const char* pszName;
  std::vector<double> arrValues;
  double dTop, dBottom;
  int nPixels;
  std::vector<std::vector<std::string>> arrSegments;
};

class CurveDecimatorTest : public ::testing::TestWithParam<DecimateCase> {};

TEST_P(CurveDecimatorTest, Segments) {
  const DecimateCase& row = GetParam();
  EXPECT_EQ(Texts(CCurveDecimator::Segments(Curve(row.arrValues), row.dTop, row.dBottom, row.nPixels)),
            row.arrSegments);
}

// In the bucket case the first bucket holds the samples at 100..105 (5,9,1,7,3,6), so first 5, max
// 9, min 1 and last 6 are kept in depth order; the second holds 106..111 (2,8,4,0,5,5), giving 2,
// 8, 0 and 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveDecimatorTest,
    ::testing::Values(
        DecimateCase{"FewSamplesAreKeptAsStored", {1, 2, 3}, 100, 102, 10, {{"1@100", "2@101", "3@102"}}},
        DecimateCase{"NullsAndNaNSplitTheLine",
                     {1, -999.25, 3, 4, kNaN, kNaN, 7},
                     100, 106, 10, {{"1@100"}, {"3@102", "4@103"}, {"7@106"}}},
        DecimateCase{"LeadingAndTrailingNullsLeaveNoEmptySegment", {-999.25, 2, -999.25}, 100, 102, 10, {{"2@101"}}},
        DecimateCase{"SamplesOutsideTheRangeAreLeftOut", {1, 2, 3, 4}, 101, 102, 10, {{"2@101", "3@102"}}},
        DecimateCase{"EachBucketKeepsFirstMinMaxLastInDepthOrder",
                     // 2 pixels over 100..111: buckets of 5.5 m, 6 samples each
                     {5, 9, 1, 7, 3, 6, 2, 8, 4, 0, 5, 5},
                     100, 111, 2, {{"5@100", "9@101", "1@102", "6@105", "2@106", "8@107", "0@109", "5@111"}}},
        DecimateCase{"ANullInsideABucketStillSplits",
                     {5, 9, 1, -999.25, 3, 6, 2, 8, 4, 0, 5, 5},
                     100, 111, 2, {{"5@100", "9@101", "1@102"}, {"3@104", "6@105", "2@106", "8@107", "0@109", "5@111"}}},
        DecimateCase{"NoSamples", {}, 100, 200, 10, {}}),
    [](const ::testing::TestParamInfo<DecimateCase>& row) { return std::string(row.param.pszName); });

// A million samples 0.001 m apart cover 100..1099.999, so each of the 800 pixels holds 1250
// samples; the sine's period is about 628 samples, so every bucket has distinct extremes, hence
// the lower bound of two points per pixel.
TEST(CurveDecimatorBoundTest, AMillionSamplesBecomeAtMostFourPointsPerPixel) {
  std::vector<double> arrValues(1000000);
  for (size_t i = 0; i < arrValues.size(); ++i) arrValues[i] = std::sin(static_cast<double>(i) * 0.01);
  CStoredCurve curve = Curve(arrValues, 0.001);
  std::vector<CPlotSegment> arrSegments = CCurveDecimator::Segments(curve, 100.0, 100.0 + 999.999, 800);
  // The curve has no nulls or NaNs, so one unbroken segment is expected.
  ASSERT_EQ(arrSegments.size(), 1u);
  EXPECT_LE(arrSegments[0].size(), 4u * 801u);
  EXPECT_GE(arrSegments[0].size(), 2u * 800u);
}

// The bottom hole at north -30, east -30 gives azimuth 225°. The station at east 10 projects to
// 10·sin 225° = -10·√0.5. The bottom projects to 30·√0.5 + 30·√0.5 = 30·√2. The NaN-TVD station is
// dropped, so only three section points remain.
TEST(TrajectoryProjectionTest, SectionFollowsTheClosureAzimuthAndPlanIsEastNorth) {
  auto station = [](double dTVD, double dNorth, double dEast) {
    CSurveyStation s;
    s.dTVD = dTVD;
    s.dNorth = dNorth;
    s.dEast = dEast;
    return s;
  };
  // Bottom hole due south-west: azimuth 225°; a station east of the line projects to its share.
  CTrajectoryViews views =
      CTrajectoryProjection::Project({station(0, 0, 0), station(100, 0, 10), station(kNaN, 1, 1), station(200, -30, -30)});
  EXPECT_NEAR(views.dSectionAzimuth, 225.0, 1e-9);
  ASSERT_EQ(views.arrSection.size(), 3u) << "a station without TVD is left out";
  EXPECT_NEAR(views.arrSection[1].dValue, -10 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(views.arrSection[2].dValue, 30 * std::sqrt(2.0), 1e-9);
  EXPECT_EQ(views.arrSection[2].dDepth, 200.0);
  // In the plan view, dValue carries east and dDepth carries north.
  EXPECT_EQ(views.arrPlan[1].dValue, 10.0);
  EXPECT_EQ(views.arrPlan[2].dDepth, -30.0);

  // A well straight down has no horizontal closure; the test expects azimuth 0 and zero section
  // offsets rather than an undefined angle.
  CTrajectoryViews vertical = CTrajectoryProjection::Project({station(0, 0, 0), station(100, 0, 0)});
  EXPECT_EQ(vertical.dSectionAzimuth, 0.0);
  EXPECT_EQ(vertical.arrSection[1].dValue, 0.0);
  EXPECT_TRUE(CTrajectoryProjection::Project({}).arrSection.empty());
}

}  // namespace
