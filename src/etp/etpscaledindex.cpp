/*
 * Converts between scaled integers and decimal text entirely on digit strings, so no
 * floating-point rounding enters either way. InUnit reaches a double only by passing Text's output
 * to the shared store-number rule. Text places the decimal point by counting digits, and FromText
 * rebuilds the integer digit by digit with overflow checks.
 */
#include "etp/etpscaledindex.h"

#include <cctype>
#include <limits>

#include "common/numberrules.h"
#include "common/textutil.h"

std::optional<std::string> CEtpScaledIndex::Text(int64_t nIndex, int32_t nScale) {
  // Both signs of scale are accepted here, unlike FromText, which takes only 0 through kMaxScale.
  if (nScale < -kMaxScale || nScale > kMaxScale) return std::nullopt;
  bool bNegative = nIndex < 0;
  // The magnitude as unsigned digits, so the smallest int64 has one too.
  uint64_t nMagnitude = bNegative ? 0 - static_cast<uint64_t>(nIndex) : static_cast<uint64_t>(nIndex);
  // Built by appending only: GCC 12 sees overlaps that cannot happen in insert().
  std::string strMagnitude = std::to_string(nMagnitude);
  std::string strOut = bNegative ? "-" : "";
  // A zero or negative scale means trailing zeros: (12, -2) gives "12" plus two zeros, while a
  // zero index stays "0" rather than "000".
  if (nScale <= 0) {
    strOut += strMagnitude;
    if (nMagnitude != 0) strOut.append(static_cast<size_t>(-nScale), '0');
    return strOut;
  }
  auto nFraction = static_cast<size_t>(nScale);
  // nWhole counts the digits left of the point. With no more digits than the scale it is 0, so (5,
  // 3) takes the branch below: "0.", two pad zeros, then "5" give "0.005".
  size_t nWhole = strMagnitude.size() > nFraction ? strMagnitude.size() - nFraction : 0;
  if (nWhole == 0) {
    strOut += "0.";
    strOut.append(nFraction - strMagnitude.size(), '0');
    strOut += strMagnitude;
  } else {
    strOut.append(strMagnitude, 0, nWhole);
    strOut += '.';
    strOut.append(strMagnitude, nWhole, std::string::npos);
  }
  return strOut;
}

std::optional<double> CEtpScaledIndex::InUnit(int64_t nIndex, int32_t nScale) {
  std::optional<std::string> strText = Text(nIndex, nScale);
  if (!strText) return std::nullopt;
  return CNumberRules::StoreNumber(*strText);
}

std::optional<int64_t> CEtpScaledIndex::FromText(std::string_view strText, int32_t nScale) {
  if (nScale < 0 || nScale > kMaxScale) return std::nullopt;
  std::string_view str = TrimWhitespace(strText);
  bool bNegative = false;
  // Only a single leading sign is taken; whitespace inside the number, a second sign or a second
  // point fails in the loop.
  if (!str.empty() && (str[0] == '-' || str[0] == '+')) {
    bNegative = str[0] == '-';
    str.remove_prefix(1);
  }
  std::string strWhole, strFraction;
  bool bPoint = false;
  for (char c : str) {
    if (c == '.' && !bPoint) {
      bPoint = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      (bPoint ? strFraction : strWhole) += c;
    } else {
      return std::nullopt;
    }
  }
  // This rejects "", "-" and "."; "5." and ".5" still count as numbers.
  if (strWhole.empty() && strFraction.empty()) return std::nullopt;
  // Digits past the scale must be zeros: a depth the scale cannot carry is not rounded silently.
  while (strFraction.size() > static_cast<size_t>(nScale)) {
    if (strFraction.back() != '0') return std::nullopt;
    strFraction.pop_back();
  }
  // This pads to exactly nScale fraction digits, so "2292.6" at scale 3 becomes "2292" followed by
  // "600".
  strFraction.append(static_cast<size_t>(nScale) - strFraction.size(), '0');
  std::string strDigits = strWhole + strFraction;
  size_t nFirst = strDigits.find_first_not_of('0');
  // All zeros, "-0.0" included, give 0.
  if (nFirst == std::string::npos) return 0;
  strDigits.erase(0, nFirst);
  // More than 19 significant digits cannot fit in uint64. The loop then guards 19-digit values
  // against wrapping, and the check after it refuses a magnitude above the largest int64.
  if (strDigits.size() > 19) return std::nullopt;
  uint64_t nValue = 0;
  for (char c : strDigits) {
    uint64_t nDigit = static_cast<uint64_t>(c - '0');
    if (nValue > (std::numeric_limits<uint64_t>::max() - nDigit) / 10) return std::nullopt;
    nValue = nValue * 10 + nDigit;
  }
  if (nValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  auto n = static_cast<int64_t>(nValue);
  return bNegative ? -n : n;
}
