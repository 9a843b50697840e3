#include "db/export/curvetable.h"

#include <cmath>
#include <limits>

#include "db/xybinary.h"

CCurveTable CCurveTable::Merge(const std::vector<CStoredCurve>& arrCurves) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  CCurveTable table;
  size_t nCurves = arrCurves.size();
  table.m_arrColumns.resize(nCurves);
  for (const CStoredCurve& curve : arrCurves) table.m_arrCurves.push_back(curve.info);

  // A k-way merge: each row takes the smallest depth among the curves' next samples, and every
  // curve whose next sample is within tolerance of it fills its cell from that sample.
  std::vector<size_t> arrNext(nCurves, 0);
  for (;;) {
    bool bAny = false;
    double dDepth = 0.0;
    for (size_t c = 0; c < nCurves; ++c) {
      // A depth that is not a finite number is no row (the reading layer leaves such samples
      // out already); compared with it, no depth would ever be reached and the merge not end.
      const std::vector<double>& arrDepth = arrCurves[c].arrDepth;
      while (arrNext[c] < arrDepth.size() && !std::isfinite(arrDepth[arrNext[c]])) ++arrNext[c];
      if (arrNext[c] >= arrCurves[c].arrDepth.size()) continue;
      double d = arrCurves[c].arrDepth[arrNext[c]];
      if (!bAny || d < dDepth) dDepth = d;
      bAny = true;
    }
    if (!bAny) break;
    table.m_arrDepth.push_back(dDepth);
    for (size_t c = 0; c < nCurves; ++c) {
      const CStoredCurve& curve = arrCurves[c];
      double dCell = kNaN;
      // Samples closer than the tolerance are one depth; a curve holding two of them (a block
      // written outside the sorted insert) gives its first and skips the other.
      bool bTaken = false;
      while (arrNext[c] < curve.arrDepth.size() && curve.arrDepth[arrNext[c]] - dDepth < CXYBinary::kTolerance) {
        if (!bTaken) {
          double dValue = curve.arrValue[arrNext[c]];
          if (!curve.info.IsNull(dValue)) dCell = dValue;
          bTaken = true;
        }
        ++arrNext[c];
      }
      table.m_arrColumns[c].push_back(dCell);
    }
  }
  return table;
}
