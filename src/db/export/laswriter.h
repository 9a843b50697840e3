// CLasWriter: a LAS 2.0 file of a well's curves: ~Version (VERS 2.0, WRAP NO), ~Well (the depth
// range and step, the null value, and the well's header columns from LV_WELL), ~Curve (DEPT in
// the depth units, then each curve with its unit) and ~ASCII, one line per depth. Numbers are
// written so that they read back as the stored doubles.
//
// The file has one NULL value: the first curve's own null value (the curves' shared one when they
// agree, as the import writes them), else -999.25. Every empty cell (no sample at that depth, or the curve's
// null value there) is written as it. Mnemonics and units may not hold blanks, periods or
// colons in LAS, so those become "_" (the curve's full name stays in the description), and a
// mnemonic that repeats gets "_2", "_3" … Header texts lose line breaks. Plain functions.
#pragma once

#include <string>

#include "db/export/curvetable.h"
#include "db/stored/storedwellheader.h"

class CLasWriter {
 public:
  static constexpr double kDefaultNull = -999.25;

  static std::string Text(const CStoredWellHeader& header, const CCurveTable& table);
  // The NULL value the file uses for these curves (see above).
  static double FileNullValue(const CCurveTable& table);
  // The regular spacing of the depths, or 0 when they are not evenly spaced (LAS: STEP 0).
  static double DepthStep(const std::vector<double>& arrDepth);
  // A text usable as a LAS mnemonic or unit.
  static std::string LasWord(const std::string& strText);
};
