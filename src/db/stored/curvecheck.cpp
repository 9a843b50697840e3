/*
 * Works out the quality figures of one stored curve. Check counts samples, nulls, out-of-order and
 * repeated depths, takes the depth range, then uses MedianStep and Gaps for the spacing and the
 * stretches without values. Failures turns the counts into readable lines. Depth comparisons use
 * CXYBinary::kTolerance, so a rise smaller than it counts as a repeat, not a step.
 */
#include "db/stored/curvecheck.h"

#include <algorithm>

#include "db/xybinary.h"

namespace {

std::string Count(size_t n, const char* pszOne, const char* pszMany) {
  // Example: Count(1, "gap", "gaps") gives "1 gap", Count(3, ...) gives "3 gaps".
  return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
}

// The median of the rises between neighbouring samples; repeats and steps back are the order
// rules' business and would pull the median towards 0.
double MedianStep(const std::vector<double>& arrDepth) {
  std::vector<double> arrSteps;
  arrSteps.reserve(arrDepth.size());
  for (size_t i = 1; i < arrDepth.size(); ++i) {
    double dStep = arrDepth[i] - arrDepth[i - 1];
    if (dStep >= CXYBinary::kTolerance) arrSteps.push_back(dStep);
  }
  if (arrSteps.empty()) return 0.0;
  // For an even count this picks the lower middle. Example: steps {1, 2, 3, 4} give index (4 - 1)
  // / 2 = 1, so the median is 2.
  auto itMiddle = arrSteps.begin() + static_cast<std::ptrdiff_t>((arrSteps.size() - 1) / 2);
  std::nth_element(arrSteps.begin(), itMiddle, arrSteps.end());
  return *itMiddle;
}

// Stretches between neighbouring samples with values wider than nGapSteps steps. Half a step of
// slack: depths converted from other units are not exact multiples of the step.
std::vector<CCurveGap> Gaps(const CStoredCurve& curve, double dMedianStep, int nGapSteps) {
  std::vector<CCurveGap> arrGaps;
  // No usable step (fewer than two rising depths) means no gaps can be measured.
  if (dMedianStep <= 0.0) return arrGaps;
  // Example: a median step of 0.5 with nGapSteps 5 gives 2.75, so samples with values 3.0 apart
  // form a gap of 6 steps.
  double dWidest = (nGapSteps + 0.5) * dMedianStep;
  bool bHaveValue = false;
  double dLastValued = 0.0;
  for (size_t i = 0; i < curve.arrDepth.size(); ++i) {
    if (curve.info.IsNull(curve.arrValue[i])) continue;
    double dDepth = curve.arrDepth[i];
    if (bHaveValue && dDepth - dLastValued > dWidest)
      arrGaps.push_back({dLastValued, dDepth, (dDepth - dLastValued) / dMedianStep});
    // The deepest valued depth is kept, so a sample stored out of order does not pull the gap
    // start back up.
    dLastValued = bHaveValue ? std::max(dLastValued, dDepth) : dDepth;
    bHaveValue = true;
  }
  return arrGaps;
}

}  // namespace

CCurveQuality CCurveCheck::Check(const CStoredCurve& curve, int nGapSteps) {
  CCurveQuality quality;
  quality.strMnemonic = curve.info.strMnemonic;
  quality.nSamples = curve.arrDepth.size();
  quality.nNonFiniteDepths = curve.nNonFiniteDepths;
  if (quality.nSamples == 0) return quality;
  // Range comes from the smallest and largest depths, not the first and last, so out-of-order
  // curves still report their full extent.
  auto [itTop, itBottom] = std::minmax_element(curve.arrDepth.begin(), curve.arrDepth.end());
  quality.dTop = *itTop;
  quality.dBottom = *itBottom;
  for (size_t i = 0; i < quality.nSamples; ++i) {
    if (curve.info.IsNull(curve.arrValue[i])) ++quality.nNulls;
    if (i == 0) continue;
    double dRise = curve.arrDepth[i] - curve.arrDepth[i - 1];
    // A fall beyond tolerance is out of order; any change within tolerance either way is a repeat.
    if (dRise <= -CXYBinary::kTolerance) ++quality.nOutOfOrder;
    else if (dRise < CXYBinary::kTolerance) ++quality.nRepeated;
  }
  quality.dMedianStep = MedianStep(curve.arrDepth);
  quality.arrGaps = Gaps(curve, quality.dMedianStep, nGapSteps);
  return quality;
}

std::vector<std::string> CCurveQuality::Failures(EGapLine eGaps) const {
  std::vector<std::string> arrFailures;
  // The all-null check applies only when there are samples, because 0 == 0 would otherwise report
  // both lines.
  if (nSamples == 0) arrFailures.push_back("no samples");
  else if (nNulls == nSamples) arrFailures.push_back("every sample is null");
  if (!arrGaps.empty() && eGaps == EGapLine::Counted) arrFailures.push_back(Count(arrGaps.size(), "gap", "gaps"));
  if (nOutOfOrder > 0) arrFailures.push_back(Count(nOutOfOrder, "sample out of order", "samples out of order"));
  if (nRepeated > 0) arrFailures.push_back(Count(nRepeated, "sample repeats a depth", "samples repeat a depth"));
  if (nNonFiniteDepths > 0)
    arrFailures.push_back(Count(nNonFiniteDepths, "sample without a finite depth", "samples without a finite depth"));
  return arrFailures;
}
