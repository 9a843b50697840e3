// CCurveDecimator: turns a stored curve into the line segments a log track draws: each segment a
// run of samples without null values (a null sample, or NaN, ends one, so nulls show as gaps).
// A curve with more samples than twice the track's height in pixels is thinned per pixel bucket
// of depth: each bucket keeps its first, smallest, largest and last sample in depth order, so the
// drawn line keeps every spike while a million samples become a few thousand points. Plain
// functions, no Qt widgets; any thread.
#pragma once

#include <cstddef>
#include <vector>

#include "db/stored/storedcurve.h"

struct CPlotPoint {
  double dValue = 0.0;
  double dDepth = 0.0;
};

using CPlotSegment = std::vector<CPlotPoint>;

class CCurveDecimator {
 public:
  // The segments of curve for a track nPixels high showing dTop to dBottom. Samples outside
  // that range are left out. Without thinning every sample inside it is kept as stored.
  static std::vector<CPlotSegment> Segments(const CStoredCurve& curve, double dTop, double dBottom, int nPixels);
};
