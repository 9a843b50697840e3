// CLasWriter: a LAS 2.0 file of a well's curves: ~Version (VERS 2.0, WRAP NO), ~Well (the depth
// range and step, the null value, and the well's header columns from LV_WELL), ~Curve (DEPT in
// the depth units, then each curve with its unit and its description: the curve row's REMARK
// when it holds one, else the curve's name) and ~ASCII, one line per depth. Depths print with
// the decimals the column carries (CDepthColumn), values with up to 15 significant digits
// (ExportNumberText), STEP as an exact decimal or 0 when the rows are not evenly spaced.
//
// The file has one NULL value: the first curve's own null value (the curves' shared one when they
// agree, as the import writes them), else -999.25. Every empty cell (no sample at that depth, or
// the curve's null value there) is written as it. Mnemonics may not hold blanks, periods or
// colons in LAS, so those become "_" in a mnemonic (the curve's full name stays in the
// description); a unit ends at the first blank and keeps its periods ("ohm.m"), so only blanks
// and colons become "_" there. A mnemonic that repeats gets "_2", "_3" … Header texts lose line
// breaks. Plain functions.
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
  // A text usable as a LAS mnemonic.
  static std::string LasMnemonic(const std::string& strText);
  // A text usable as a LAS unit.
  static std::string LasUnit(const std::string& strText);
};
