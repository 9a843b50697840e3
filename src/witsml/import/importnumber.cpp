/*
 * Parses a store text as exactly one finite number: it trims the text, optionally strips commas,
 * and hands the rest to std::from_chars, which must use all of it.
 */
#include "witsml/import/importnumber.h"

#include <charconv>
#include <cmath>
#include <string>

#include "common/textutil.h"

std::optional<double> ParseWholeNumber(std::string_view strText, bool bRemoveCommas) {
  std::string strNumber;
  strNumber.reserve(strText.size());
  for (char c : TrimWhitespace(strText))
    if (!(bRemoveCommas && c == ',')) strNumber += c;
  const char* pBegin = strNumber.data();
  const char* pEnd = pBegin + strNumber.size();
  // from_chars takes no "+" sign; stores may write one.
  if (pBegin != pEnd && *pBegin == '+') {
    ++pBegin;
    if (pBegin != pEnd && (*pBegin == '+' || *pBegin == '-')) return std::nullopt;
  }
  if (pBegin == pEnd) return std::nullopt;
  double dValue = 0.0;
  std::from_chars_result result = std::from_chars(pBegin, pEnd, dValue);
  // "12 m" stops short of the end and fails. "inf" and "nan", which from_chars accepts, fail the
  // finite test.
  if (result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(dValue)) return std::nullopt;
  return dValue;
}
