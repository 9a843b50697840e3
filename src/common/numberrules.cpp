#include "common/numberrules.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "common/textutil.h"

namespace {

constexpr int kFieldPrecision = 15;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

template <typename TPred>
std::string_view SkipLeading(std::string_view strText, TPred isSkipped) {
  while (!strText.empty() && isSkipped(strText.front())) strText.remove_prefix(1);
  return strText;
}

// from_chars takes no "+" sign; every rule here takes one directly before the number. False when
// what follows it cannot be a number without a sign ("+", "+-1", "++1").
bool DropPlus(std::string_view& strText) {
  if (strText.empty() || strText.front() != '+') return true;
  strText.remove_prefix(1);
  return !strText.empty() && strText.front() != '-' && strText.front() != '+';
}

// The number at the very start of strText (no white space skipped); with bWhole the number must
// also be all of it.
template <typename T>
std::optional<T> ReadNumber(std::string_view strText, bool bWhole) {
  if (!DropPlus(strText)) return std::nullopt;
  T value{};
  const char* pEnd = strText.data() + strText.size();
  std::from_chars_result result = std::from_chars(strText.data(), pEnd, value);
  if (result.ec != std::errc() || (bWhole && result.ptr != pEnd)) return std::nullopt;
  return value;
}

std::optional<double> Finite(std::optional<double> value) {
  if (value && !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> CNumberRules::FieldInteger(std::string_view strText) {
  return ReadNumber<int>(TrimBlanksAndTabs(strText), true);
}

std::optional<double> CNumberRules::FieldNumber(std::string_view strText) {
  return Finite(ReadNumber<double>(TrimBlanksAndTabs(strText), true));
}

std::string CNumberRules::FieldText(double dValue) {
  char szBuffer[64];
  // to_chars in general form with a precision is printf's "%.*g" without the locale.
  std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, dValue,
                                              std::chars_format::general, kFieldPrecision);
  if (result.ec != std::errc()) return {};
  return std::string(szBuffer, result.ptr);
}

std::optional<double> CNumberRules::StoreNumber(std::string_view strText, bool bRemoveCommas) {
  strText = TrimWhitespace(strText);
  if (!bRemoveCommas) return Finite(ReadNumber<double>(strText, true));
  return Finite(ReadNumber<double>(RemoveCommas(strText), true));
}

std::optional<long> CNumberRules::StoreInteger(std::string_view strText) {
  strText = SkipLeading(strText, IsSpaceAscii);
  while (!strText.empty() && IsBlankOrTab(strText.back())) strText.remove_suffix(1);
  return ReadNumber<long>(strText, true);
}

std::optional<double> CNumberRules::LeadingNumber(std::string_view strText) {
  return ReadNumber<double>(SkipLeading(strText, IsSpaceAscii), false);
}

std::optional<std::string> CNumberRules::FixedText(double dValue, int nDecimals) {
  if (!std::isfinite(dValue)) return std::nullopt;
  // to_chars prints exactly like the "%0.<n>lf" format in the C locale, so a process running in a
  // locale with a decimal comma still writes SQL-ready numbers.
  char szBuffer[kMaxFixedText];
  std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, dValue,
                                              std::chars_format::fixed, nDecimals < 0 ? 0 : nDecimals);
  if (result.ec != std::errc()) return std::nullopt;
  return std::string(szBuffer, result.ptr);
}

std::string CNumberRules::RemoveCommas(std::string_view strText) {
  std::string strOut;
  strOut.reserve(strText.size());
  for (char c : strText)
    if (c != ',') strOut += c;
  return strOut;
}

double CNumberRules::SettingNumber(std::string_view strText, bool bRemoveCommas) {
  std::string strNumber = bRemoveCommas ? RemoveCommas(strText) : std::string(strText);
  return ReadNumber<double>(SkipLeading(strNumber, IsBlankOrTab), false).value_or(0.0);
}

int CNumberRules::SettingInteger(std::string_view strText) {
  strText = SkipLeading(strText, IsSpaceAscii);
  bool bNegative = false;
  if (!strText.empty() && (strText.front() == '-' || strText.front() == '+')) {
    bNegative = strText.front() == '-';
    strText.remove_prefix(1);
  }
  // Every digit counts, in 32-bit unsigned arithmetic: "42949672970" is 10 after wrapping.
  uint32_t nValue = 0;
  for (; !strText.empty() && strText.front() >= '0' && strText.front() <= '9'; strText.remove_prefix(1))
    nValue = nValue * 10u + static_cast<uint32_t>(strText.front() - '0');
  if (bNegative) nValue = 0u - nValue;
  return static_cast<int>(nValue);  // wraps as the platform's does
}
