/*
 * Splits the samples between dTop and dBottom into runs without gaps, for drawing. Segments walks
 * them once and ends a run at each null or infinite value. When thinning, samples pass through one
 * CBucket per pixel row of depth, which flushes its kept samples into the current run whenever the
 * bucket changes or the run ends.
 */
#include "ui/viewer/curvedecimator.h"

#include <algorithm>
#include <cmath>

namespace {

// Collects one bucket's samples (by index into the curve) and hands the kept ones over in depth
// order when the bucket ends.
struct CBucket {
  long nBucket = -1;
  size_t nFirst = 0, nMin = 0, nMax = 0, nLast = 0;
  bool bOpen = false;

  void Flush(const CStoredCurve& curve, CPlotSegment& segment) {
    if (!bOpen) return;
    // The four indices may coincide (a bucket of one sample holds the same index four times);
    // sorting restores depth order and the skip below drops repeats, so a bucket adds one to four
    // points.
    size_t arrKept[4] = {nFirst, nMin, nMax, nLast};
    std::sort(arrKept, arrKept + 4);
    size_t nPrevious = static_cast<size_t>(-1);
    for (size_t n : arrKept) {
      if (n == nPrevious) continue;
      segment.push_back({curve.arrValue[n], curve.arrDepth[n]});
      nPrevious = n;
    }
    bOpen = false;
  }
};

}  // namespace

std::vector<CPlotSegment> CCurveDecimator::Segments(const CStoredCurve& curve, double dTop, double dBottom,
                                                    int nPixels) {
  std::vector<CPlotSegment> arrSegments;
  const size_t nCount = std::min(curve.arrDepth.size(), curve.arrValue.size());
  // Depths must ascend; lower_bound and upper_bound keep samples lying exactly on dTop or dBottom.
  size_t nBegin = std::lower_bound(curve.arrDepth.begin(), curve.arrDepth.begin() + nCount, dTop) - curve.arrDepth.begin();
  size_t nEnd = std::upper_bound(curve.arrDepth.begin(), curve.arrDepth.begin() + nCount, dBottom) - curve.arrDepth.begin();
  if (nBegin >= nEnd) return arrSegments;
  size_t nBuckets = static_cast<size_t>(std::max(nPixels, 1));
  // Thinning needs more than two samples per bucket and a real range, so dPerBucket below is never
  // zero or negative when used.
  bool bThin = nEnd - nBegin > 2 * nBuckets && dBottom > dTop;
  double dPerBucket = (dBottom - dTop) / static_cast<double>(nBuckets);

  CPlotSegment segment;
  CBucket bucket;
  auto endSegment = [&] {
    bucket.Flush(curve, segment);
    if (!segment.empty()) arrSegments.push_back(std::move(segment));
    segment.clear();
  };
  for (size_t i = nBegin; i < nEnd; ++i) {
    double dValue = curve.arrValue[i];
    if (curve.info.IsNull(dValue) || std::isinf(dValue)) {
      // A null also closes the open bucket, so the next valid sample opens a fresh one even within
      // the same bucket.
      endSegment();
      continue;
    }
    if (!bThin) {
      segment.push_back({dValue, curve.arrDepth[i]});
      continue;
    }
    // The bottom sample lies on the last bucket's lower edge and belongs to it.
    long nBucket = std::min(static_cast<long>((curve.arrDepth[i] - dTop) / dPerBucket), static_cast<long>(nBuckets) - 1);
    // Example: dTop 1000, dBottom 1100 and 100 pixels give 1.0 per bucket; depth 1050.5 lands in
    // bucket 50 and depth 1100 in 99 after the clamp.
    if (!bucket.bOpen || nBucket != bucket.nBucket) {
      bucket.Flush(curve, segment);
      // The first sample fills all four slots; continue so it is not compared with itself.
      bucket = {nBucket, i, i, i, i, true};
      continue;
    }
    if (dValue < curve.arrValue[bucket.nMin]) bucket.nMin = i;
    if (dValue > curve.arrValue[bucket.nMax]) bucket.nMax = i;
    bucket.nLast = i;
  }
  endSegment();
  return arrSegments;
}
