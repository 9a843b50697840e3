/*
 * Decides whether a curve sample counts as a null value.
 */
#include "db/stored/storedcurve.h"

#include <cmath>

bool CStoredCurveInfo::IsNull(double dValue) const {
  if (std::isnan(dValue)) return true;
  return bHasNullValue && std::fabs(dValue - dNullValue) <= kNullTolerance;
}
