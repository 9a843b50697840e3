/*
 * Implements index arithmetic that depends on direction: reading the header text, the rounded
 * start of a data request set back by the lag, and the next representable index along the growth.
 */
#include "transfer/logdirection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/numberrules.h"
#include "common/textutil.h"

CLogDirection CLogDirection::FromText(std::string_view strDirection) {
  return CLogDirection(EqualsNoCase(TrimWhitespace(strDirection), "decreasing"));
}

std::string CLogDirection::StartBehind(double dFrom, double dLag) const {
  if (m_bDecreasing) return CNumberRules::FixedText(std::ceil(dFrom + dLag), 0).value_or("0");
  // For an increasing log from 105.3 with lag 10 the start is floor(95.3) = 95, from 4 with lag 10
  // it is 0, and from -1 it stays -1.
  double dStart = dFrom > 0 ? std::max(dFrom - dLag, 0.0) : dFrom;
  return CNumberRules::FixedText(std::floor(dStart), 0).value_or("0");
}

std::string CLogDirection::JustPast(double dIndex) const {
  double dNext = std::nextafter(dIndex, m_bDecreasing ? -std::numeric_limits<double>::infinity()
                                                      : std::numeric_limits<double>::infinity());
  char szBuffer[64];
  std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, dNext);
  return result.ec == std::errc() ? std::string(szBuffer, result.ptr) : std::string();
}
