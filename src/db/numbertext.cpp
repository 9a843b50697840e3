#include "db/numbertext.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

std::string BuildFormat(int nDecimals) { return "%0." + std::to_string(nDecimals) + "lf"; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

CNumberText::CNumberText() : m_strFormat(BuildFormat(0)) {}

CNumberText::CNumberText(std::string strText)
    : m_strText(std::move(strText)), m_strFormat(BuildFormat(0)) {}

bool CNumberText::Init(double dValue, int nDecimals) {
  SetDecimals(nDecimals);
  return SetValue(dValue);
}

void CNumberText::SetDecimals(int nDecimals) {
  m_nDecimals = nDecimals < 0 ? 0 : nDecimals;
  m_strFormat = BuildFormat(m_nDecimals);
}

bool CNumberText::SetValue(double dValue) {
  if (!std::isfinite(dValue)) return false;
  // to_chars prints exactly like the "%0.<n>lf" format in the C locale, so a process running in a
  // locale with a decimal comma still writes SQL-ready numbers.
  char szBuffer[kMaxValueText];
  std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof(szBuffer), dValue,
                                              std::chars_format::fixed, m_nDecimals);
  if (result.ec != std::errc()) return false;
  m_strText.assign(szBuffer, result.ptr);
  Parse();
  return true;
}

void CNumberText::SetText(std::string_view strText) {
  m_strText.clear();
  for (char c : strText)
    if (c != ',') m_strText += c;
  Parse();
}

void CNumberText::Parse() {
  const char* pBegin = m_strText.data();
  const char* pEnd = pBegin + m_strText.size();
  while (pBegin != pEnd && IsBlank(*pBegin)) ++pBegin;
  // from_chars takes no "+" sign, the scan format does.
  if (pBegin != pEnd && *pBegin == '+' && pBegin + 1 != pEnd && pBegin[1] != '-' && pBegin[1] != '+')
    ++pBegin;
  double dValue = 0.0;
  std::from_chars_result result = std::from_chars(pBegin, pEnd, dValue);
  if (result.ec == std::errc()) m_dValue = dValue;
}

double CNumberText::ValueOr(double dDefault) const { return m_strText.empty() ? dDefault : m_dValue; }

void CNumberText::Normalize() {
  size_t nDot = m_strText.find('.');
  // Stripping zeros from "1.0e10" would change the number; databases print large values so.
  bool bExponent = m_strText.find_first_of("eE") != std::string::npos;
  if (nDot != std::string::npos && !bExponent) {
    if (nDot == 0) m_strText.insert(0, "0");
    size_t nLast = m_strText.find_last_not_of('0');
    m_strText.erase(nLast + 1);
    if (!m_strText.empty() && m_strText.back() == '.') m_strText.pop_back();
  }
  Parse();
}
