// CCurveTable: several curves of one well merged on depth, the shape both exports write: one row
// per depth that any curve has a sample at (depths closer than the sample block's tolerance are
// one row), one column per curve. A cell is NaN when the curve has no sample at that depth or
// its sample is the curve's null value. Owns its copies of the curve infos and values. Plain value.
#pragma once

#include <vector>

#include "db/stored/storedcurve.h"

class CCurveTable {
 public:
  // Merges the curves (each in ascending depth, as stored). Curves keep their given order.
  static CCurveTable Merge(const std::vector<CStoredCurve>& arrCurves);

  const std::vector<CStoredCurveInfo>& Curves() const { return m_arrCurves; }
  const std::vector<double>& Depths() const { return m_arrDepth; }
  // m_arrColumns[curve][row]
  const std::vector<double>& Column(size_t nCurve) const { return m_arrColumns[nCurve]; }
  size_t RowCount() const { return m_arrDepth.size(); }

 private:
  std::vector<CStoredCurveInfo> m_arrCurves;
  std::vector<double> m_arrDepth;
  std::vector<std::vector<double>> m_arrColumns;
};
