// CCurveReadout: what the cursor read-out says a curve holds at a depth: the value of the sample
// nearest to it, as long as that sample lies within the tolerance (the caller passes about a
// sample's step, so a stretch without samples reads as nothing rather than as a far neighbour).
// Plain functions; any thread.
#pragma once

#include <optional>

#include "db/stored/storedcurve.h"

struct CReadoutValue {
  bool bNull = false;  // the nearest sample holds the null value (or NaN)
  double dValue = 0.0;
  double dDepth = 0.0;  // the sample's own depth
};

class CCurveReadout {
 public:
  // Nullopt when no sample lies within dTolerance of dDepth. REQUIRES: curve depths ascending.
  static std::optional<CReadoutValue> ValueAt(const CStoredCurve& curve, double dDepth, double dTolerance);
};
