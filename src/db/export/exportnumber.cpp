#include "db/export/exportnumber.h"

#include <charconv>
#include <cmath>

namespace {

// Digits a double keeps for any decimal: a decimal of up to 15 significant digits survives the
// trip into a double and back, so the 16th and 17th digits of a stored value are noise.
constexpr int kSignificantDigits = 15;
// A value carries n decimals when it lies within this share of itself of an n-decimal number:
// far below any measurement's precision, far above the noise of a conversion or of a running sum.
constexpr double kDecimalsTolerance = 1e-12;
constexpr int kMostDecimals = 20;
// Room for the largest double written with every decimal a depth column may ask for.
constexpr size_t kTextRoom = 400;

}  // namespace

std::string ExportNumberText(double dValue) {
  char szText[kTextRoom];
  std::to_chars_result result =
      std::to_chars(szText, szText + sizeof szText, dValue, std::chars_format::general, kSignificantDigits);
  return std::string(szText, result.ptr);
}

int ExportDecimals(double dValue) {
  // Asked of every row of a depth column, so counted by scaling rather than through texts.
  if (!std::isfinite(dValue)) return 0;
  double dScale = 1.0;
  for (int n = 0; n < kMostDecimals; ++n, dScale *= 10.0) {
    double dScaled = dValue * dScale;
    if (std::fabs(dScaled - std::round(dScaled)) <= std::fabs(dScaled) * kDecimalsTolerance) return n;
  }
  return kMostDecimals;
}

std::string ExportFixedText(double dValue, int nDecimals) {
  char szText[kTextRoom];
  std::to_chars_result result = std::to_chars(szText, szText + sizeof szText, dValue, std::chars_format::fixed,
                                              nDecimals < 0 ? 0 : nDecimals);
  // Only a value and decimal count beyond the room fail; the short form is still the number.
  if (result.ec != std::errc()) return ExportNumberText(dValue);
  return std::string(szText, result.ptr);
}
