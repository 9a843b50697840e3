/*
 * Finds the sample nearest to a depth by binary search over the ascending depths and reports it
 * only when it lies within the tolerance.
 */
#include "ui/viewer/curvereadout.h"

#include <algorithm>
#include <cmath>

std::optional<CReadoutValue> CCurveReadout::ValueAt(const CStoredCurve& curve, double dDepth, double dTolerance) {
  const std::vector<double>& arrDepth = curve.arrDepth;
  size_t nCount = std::min(arrDepth.size(), curve.arrValue.size());
  if (nCount == 0) return std::nullopt;
  size_t nAfter = static_cast<size_t>(std::lower_bound(arrDepth.begin(), arrDepth.begin() + nCount, dDepth) -
                                      arrDepth.begin());
  size_t nNearest = nAfter;
  // Example: depths 10 and 20, dDepth 15: nAfter is 1, both gaps are 5, so the tie goes to the
  // shallower sample at 10.
  if (nAfter == nCount || (nAfter > 0 && dDepth - arrDepth[nAfter - 1] <= arrDepth[nAfter] - dDepth))
    nNearest = nAfter - 1;
  if (std::fabs(arrDepth[nNearest] - dDepth) > dTolerance) return std::nullopt;
  double dValue = curve.arrValue[nNearest];
  return CReadoutValue{curve.info.IsNull(dValue) || std::isnan(dValue), dValue, arrDepth[nNearest]};
}
