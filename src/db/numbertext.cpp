/*
 * Holds a number as text plus the double read from it, and a decimal count with its printf format.
 * Value-to-text and text-to-value conversions both go through CNumberRules. Every change of text
 * ends in Parse, so the value follows the text whenever a number can be read from it.
 */
#include "db/numbertext.h"

#include <optional>
#include <utility>

namespace {

// With 2 decimals this gives "%0.2lf".
std::string BuildFormat(int nDecimals) { return "%0." + std::to_string(nDecimals) + "lf"; }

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
  std::optional<std::string> strText = CNumberRules::FixedText(dValue, m_nDecimals);
  // When FixedText gives nothing, both the text and the value stay as they were.
  if (!strText) return false;
  m_strText = std::move(*strText);
  Parse();
  return true;
}

void CNumberText::SetText(std::string_view strText) {
  m_strText = CNumberRules::RemoveCommas(strText);
  Parse();
}

void CNumberText::Parse() {
  if (std::optional<double> dValue = CNumberRules::LeadingNumber(m_strText)) m_dValue = *dValue;
}

double CNumberText::ValueOr(double dDefault) const { return m_strText.empty() ? dDefault : m_dValue; }

void CNumberText::Normalize() {
  size_t nDot = m_strText.find('.');
  // Stripping zeros from "1.0e10" would change the number; databases print large values so.
  bool bExponent = m_strText.find_first_of("eE") != std::string::npos;
  // ".50" first gains a leading 0. Then the trailing zeros and any bare dot go: "0.00" becomes
  // "0." and then "0".
  if (nDot != std::string::npos && !bExponent) {
    if (nDot == 0) m_strText.insert(0, "0");
    size_t nLast = m_strText.find_last_not_of('0');
    m_strText.erase(nLast + 1);
    if (!m_strText.empty() && m_strText.back() == '.') m_strText.pop_back();
  }
  Parse();
}
