// CStoredCurveInfo and CStoredCurve: one digital curve of a database well as the reading layer
// hands it out. The info is what a list of curves shows (from the curve's header row and its
// DIGITS block); the curve adds the samples as doubles in stored order (ascending depth). A
// sample whose value is the curve's null value, or not a number, is a gap. Plain values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CStoredCurveInfo {
  std::string strMnemonic;  // the curve's ID column
  std::string strUnits;
  std::string strDepthUnits;
  // The row's REMARK: a description of the curve where the database keeps one, else empty.
  std::string strRemark;
  bool bHasNullValue = false;  // NULL_VALUE is not empty
  double dNullValue = 0.0;
  size_t nSampleCount = 0;
  double dTopDepth = 0.0;     // first and last sample depth; 0 without samples
  double dBottomDepth = 0.0;

  // The null value is stored with five decimals, so a sample counts as null when it lies within
  // half a unit of the fifth decimal of it (a null of -999.123456 is stored as -999.12346 and
  // still matches the samples that carry -999.123456). NaN samples are always null.
  static constexpr double kNullTolerance = 0.5e-5;
  bool IsNull(double dValue) const;
};

struct CStoredCurve {
  CStoredCurveInfo info;
  std::vector<double> arrDepth;  // finite numbers only
  std::vector<double> arrValue;  // same length as arrDepth
  // Samples of the stored block left out because their depth is NaN or infinite (a corrupt or
  // hostile block); info.nSampleCount counts the samples kept.
  size_t nNonFiniteDepths = 0;
};
