// CCurveCheck: the data-quality rules for one stored curve, shared by quorvel-cli check and (later)
// the Stored Data window: how many samples, the share of null values, the depth range, the median
// step, the gaps in the data, and samples out of order, repeated or without a finite depth. A
// curve fails when a rule is broken (Failures()); the figures are for the reader. Reads the curve
// it is handed and keeps nothing of it. Plain functions and values; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "db/stored/storedcurve.h"

// A stretch of depth without a value: the depths of the samples with values on either side.
struct CCurveGap {
  double dFrom = 0.0;
  double dTo = 0.0;
  double dSteps = 0.0;  // its width in median steps
};

struct CCurveQuality {
  std::string strMnemonic;
  size_t nSamples = 0;  // with a finite depth
  size_t nNulls = 0;    // samples holding the null value (or NaN)
  double dTop = 0.0;    // shallowest and deepest sample; 0 without samples
  double dBottom = 0.0;
  double dMedianStep = 0.0;  // of the rises from one sample to the next; 0 with fewer than two depths
  std::vector<CCurveGap> arrGaps;
  size_t nOutOfOrder = 0;       // samples shallower than the one stored before them
  size_t nRepeated = 0;         // samples at the depth of the one before them (the block's tolerance)
  size_t nNonFiniteDepths = 0;  // left out by the reader: NaN or infinite depths

  double NullShare() const { return nSamples == 0 ? 0.0 : static_cast<double>(nNulls) / static_cast<double>(nSamples); }
  // One line per broken rule ("2 samples out of order"); empty when the curve passes. A reader
  // that lists the gaps one by one asks without the line that counts them.
  enum class EGapLine { Counted, Left };
  std::vector<std::string> Failures(EGapLine eGaps = EGapLine::Counted) const;
};

class CCurveCheck {
 public:
  // A gap is listed when two neighbouring samples with values lie more than this many median
  // steps apart (so this many samples or more are missing or null between them).
  static constexpr int kDefaultGapSteps = 5;

  // The curve's figures, in its stored order (a sorted block's order is ascending depth).
  static CCurveQuality Check(const CStoredCurve& curve, int nGapSteps = kDefaultGapSteps);
};
