// Every number rule on one table: the window's fields (whole text only, blanks and tabs around),
// store texts (whole text only, any white space around, commas on request), database column
// texts (the number at the start, "%lf" style, fixed decimals out) and the settings file (the
// leading number or 0; integers wrapped to 32 bits over every digit). Each row names the rule,
// the text and what the rule gives, written as text ("none" for no value).
#include "common/numberrules.h"

#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace {

enum class ERule {
  FieldInteger,
  FieldNumber,
  FieldText,  // the row's text is the value to show, in full
  StoreNumber,
  StoreNumberCommas,
  StoreInteger,
  LeadingNumber,
  FixedText,  // the row's text is the value to print, in full, at nDecimals
  SettingNumber,
  SettingNumberCommas,
  SettingInteger,
};

const char* NameOf(ERule eRule) {
  switch (eRule) {
    case ERule::FieldInteger: return "FieldInteger";
    case ERule::FieldNumber: return "FieldNumber";
    case ERule::FieldText: return "FieldText";
    case ERule::StoreNumber: return "StoreNumber";
    case ERule::StoreNumberCommas: return "StoreNumber(commas removed)";
    case ERule::StoreInteger: return "StoreInteger";
    case ERule::LeadingNumber: return "LeadingNumber";
    case ERule::FixedText: return "FixedText";
    case ERule::SettingNumber: return "SettingNumber";
    case ERule::SettingNumberCommas: return "SettingNumber(commas removed)";
    case ERule::SettingInteger: return "SettingInteger";
  }
  return "?";
}

// Shortest text that reads back as the same double ("1234.5", "1e+20", "inf", "nan").
std::string Show(double dValue) {
  char szBuffer[64];
  std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, dValue);
  return std::string(szBuffer, result.ptr);
}
std::string Show(int nValue) { return std::to_string(nValue); }
std::string Show(long nValue) { return std::to_string(nValue); }
std::string Show(const std::string& strValue) { return strValue; }
template <typename T>
std::string Show(const std::optional<T>& value) {
  return value ? Show(*value) : std::string("none");
}

// The value a writer row prints: its text read back exactly ("0.30000000000000004" is 0.1 + 0.2).
double ValueOf(std::string_view strText) {
  double dValue = 0;
  std::from_chars(strText.data(), strText.data() + strText.size(), dValue);
  return dValue;
}

std::string Apply(ERule eRule, std::string_view strText, int nDecimals) {
  switch (eRule) {
    case ERule::FieldInteger: return Show(CNumberRules::FieldInteger(strText));
    case ERule::FieldNumber: return Show(CNumberRules::FieldNumber(strText));
    case ERule::FieldText: return CNumberRules::FieldText(ValueOf(strText));
    case ERule::StoreNumber: return Show(CNumberRules::StoreNumber(strText));
    case ERule::StoreNumberCommas: return Show(CNumberRules::StoreNumber(strText, true));
    case ERule::StoreInteger: return Show(CNumberRules::StoreInteger(strText));
    case ERule::LeadingNumber: return Show(CNumberRules::LeadingNumber(strText));
    case ERule::FixedText: return Show(CNumberRules::FixedText(ValueOf(strText), nDecimals));
    case ERule::SettingNumber: return Show(CNumberRules::SettingNumber(strText, false));
    case ERule::SettingNumberCommas: return Show(CNumberRules::SettingNumber(strText, true));
    case ERule::SettingInteger: return Show(CNumberRules::SettingInteger(strText));
  }
  return "?";
}

struct CRuleCase {
  ERule eRule;
  const char* szText;
  const char* szExpected;
  int nDecimals = 0;  // FixedText only
};

TEST(NumberRulesTest, EachRuleReadsAndWritesItsOwnTexts) {
  using enum ERule;
  const CRuleCase arrCases[] = {
      // The window's fields: a whole int, blanks and tabs around, nothing else.
      {FieldInteger, "5", "5"},
      {FieldInteger, " \t7 \t", "7"},
      {FieldInteger, "+3", "3"},
      {FieldInteger, "-4", "-4"},
      {FieldInteger, "2147483647", "2147483647"},
      {FieldInteger, "-2147483648", "-2147483648"},
      {FieldInteger, "2147483648", "none"},
      {FieldInteger, "99999999999", "none"},
      {FieldInteger, "", "none"},
      {FieldInteger, "   ", "none"},
      {FieldInteger, "+", "none"},
      {FieldInteger, "abc", "none"},
      {FieldInteger, "1.5", "none"},
      {FieldInteger, "1e3", "none"},
      {FieldInteger, "1,234", "none"},
      {FieldInteger, "12x", "none"},
      {FieldInteger, "1 2", "none"},
      {FieldInteger, "+-1", "none"},
      {FieldInteger, "++1", "none"},
      {FieldInteger, "\n5", "none"},
      // A finite decimal number, blanks and tabs around.
      {FieldNumber, "1.5", "1.5"},
      {FieldNumber, " -2 ", "-2"},
      {FieldNumber, "\t+2.25\t", "2.25"},
      {FieldNumber, "1e3", "1000"},
      {FieldNumber, "-1.5E-3", "-0.0015"},
      {FieldNumber, ".5", "0.5"},
      {FieldNumber, "1,5", "none"},
      {FieldNumber, "1,234.5", "none"},
      {FieldNumber, "1.5x", "none"},
      {FieldNumber, "1e", "none"},
      {FieldNumber, "", "none"},
      {FieldNumber, "-", "none"},
      {FieldNumber, "+-1", "none"},
      {FieldNumber, "inf", "none"},
      {FieldNumber, "-Infinity", "none"},
      {FieldNumber, "nan", "none"},
      {FieldNumber, "1e999", "none"},
      {FieldNumber, "0x10", "none"},
      {FieldNumber, "\r1.5", "none"},
      // Shown as "%.*g" at 15.
      {FieldText, "-1", "-1"},
      {FieldText, "20", "20"},
      {FieldText, "0.30000000000000004", "0.3"},
      {FieldText, "0.3333333333333333", "0.333333333333333"},
      {FieldText, "1234.56", "1234.56"},
      {FieldText, "1e20", "1e+20"},
      {FieldText, "0.00001", "1e-05"},

      // Store texts: the whole text one finite number, any white space around.
      {StoreNumber, " 12.5 ", "12.5"},
      {StoreNumber, "\r\n7\t", "7"},
      {StoreNumber, "+3", "3"},
      {StoreNumber, "5.0460284E-06", "5.0460284e-06"},
      {StoreNumber, "1,234.5", "none"},
      {StoreNumber, "", "none"},
      {StoreNumber, "  ", "none"},
      {StoreNumber, "DEPT", "none"},
      {StoreNumber, "2016-10-05T01:52:32.000Z", "none"},
      {StoreNumber, "12ft", "none"},
      {StoreNumber, "n/a", "none"},
      {StoreNumber, "+-1", "none"},
      {StoreNumber, "nan", "none"},
      {StoreNumber, "inf", "none"},
      {StoreNumber, "1e999", "none"},
      {StoreNumberCommas, "1,234.5", "1234.5"},
      {StoreNumberCommas, " -1,000 ", "-1000"},
      {StoreNumberCommas, ",", "none"},
      {StoreNumberCommas, "1,2x", "none"},
      // A store's Result code: a whole integer; white space before, blanks and tabs after.
      {StoreInteger, "1", "1"},
      {StoreInteger, "-401", "-401"},
      {StoreInteger, "+2", "2"},
      {StoreInteger, "\n\t 1 \t", "1"},
      {StoreInteger, "1\n", "none"},
      {StoreInteger, "", "none"},
      {StoreInteger, "-", "none"},
      {StoreInteger, "+-1", "none"},
      {StoreInteger, "1.4.1.1,1.3.1.1", "none"},
      {StoreInteger, "1e3", "none"},
      {StoreInteger, "12x", "none"},
      {StoreInteger, "99999999999999999999", "none"},

      // Database column texts: the number at the start, the rest ignored; commas are not removed.
      {LeadingNumber, "1234.5", "1234.5"},
      {LeadingNumber, "  12.25", "12.25"},
      {LeadingNumber, "\t\n\v\f\r 3", "3"},
      {LeadingNumber, "+5", "5"},
      {LeadingNumber, "-.5", "-0.5"},
      {LeadingNumber, "7.5m", "7.5"},
      {LeadingNumber, "1.0e+20", "1e+20"},
      {LeadingNumber, "1,234.5", "1"},
      {LeadingNumber, "", "none"},
      {LeadingNumber, "abc", "none"},
      {LeadingNumber, "+", "none"},
      {LeadingNumber, "+-1", "none"},
      {LeadingNumber, "- 1", "none"},
      {LeadingNumber, "1e999", "none"},
      {LeadingNumber, "inf", "inf"},
      {LeadingNumber, "-infinity", "-inf"},
      {LeadingNumber, "nan", "nan"},
      // Fixed decimals, rounded; nothing for what cannot be stored.
      {FixedText, "3.14159", "3.14", 2},
      {FixedText, "2.6", "3", 0},
      {FixedText, "1234.567", "1234.57", 2},
      {FixedText, "-0.5", "-0.50", 2},
      {FixedText, "-999.25", "-999.25000", 5},
      {FixedText, "7.4", "7", -3},
      {FixedText, "1e20", "100000000000000000000.0", 1},
      {FixedText, "1e300", "none", 2},
      {FixedText, "inf", "none", 2},
      {FixedText, "nan", "none", 2},

      // The settings file: blanks and tabs, then the number at the start, else 0.
      {SettingNumber, "20.00", "20"},
      {SettingNumber, " \t-2", "-2"},
      {SettingNumber, "+3", "3"},
      {SettingNumber, "12.5x", "12.5"},
      {SettingNumber, "1,5", "1"},
      {SettingNumber, "", "0"},
      {SettingNumber, "abc", "0"},
      {SettingNumber, "+-1", "0"},
      {SettingNumber, "++1", "0"},
      {SettingNumber, "\v5", "0"},
      {SettingNumber, "1e999", "0"},
      {SettingNumber, "inf", "inf"},
      {SettingNumberCommas, "1,234.50", "1234.5"},
      {SettingNumberCommas, "-1.00", "-1"},
      {SettingNumberCommas, ", 5", "5"},
      {SettingNumberCommas, "1,2,3", "123"},
      // Integers: sign, digits up to the first non-digit, 32-bit wrap over every digit.
      {SettingInteger, "42", "42"},
      {SettingInteger, "-7", "-7"},
      {SettingInteger, "+5", "5"},
      {SettingInteger, " 12", "12"},
      {SettingInteger, "12abc", "12"},
      {SettingInteger, "1.9", "1"},
      {SettingInteger, "1e3", "1"},
      {SettingInteger, "0x10", "0"},
      {SettingInteger, "", "0"},
      {SettingInteger, "abc", "0"},
      {SettingInteger, "-", "0"},
      {SettingInteger, "+-1", "0"},
      {SettingInteger, "2147483647", "2147483647"},
      {SettingInteger, "2147483648", "-2147483648"},
      {SettingInteger, "4294967295", "-1"},
      {SettingInteger, "4294967297", "1"},
      {SettingInteger, "42949672970", "10"},             // eleven digits: the last one still counts
      {SettingInteger, "429496729600000000003", "3"},    // 10^k * 2^32 + 3, far past any 64-bit value
      {SettingInteger, "-4294967298", "-2"},
  };
  for (const CRuleCase& c : arrCases) {
    SCOPED_TRACE(std::string(NameOf(c.eRule)) + " \"" + c.szText + "\"");
    EXPECT_EQ(Apply(c.eRule, c.szText, c.nDecimals), c.szExpected);
  }
}

}  // namespace
