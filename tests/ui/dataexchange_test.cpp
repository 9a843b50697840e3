// The field texts the window accepts and shows: whole numbers and numbers with blanks around
// them, never a locale's decimal comma, never trailing junk; numbers shown as "%.*g" at 15.
#include "ui/dataexchange.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// ParseInteger accepts an optional sign with blanks or tabs around the number. Anything else
// inside the text gives nullopt rather than a clipped or partial value, as does a value beyond
// int, such as 99999999999.
TEST(DataExchangeTest, ParseInteger) {
  const struct {
    const char* szName;
    const char* szText;
    std::optional<int> expected;
  } arrCases[] = {
      {"Plain", "5", 5},
      {"BlanksAndTabsAround", " \t7 \t", 7},
      {"LeadingPlus", "+3", 3},
      {"Negative", "-4", -4},
      {"Empty", "", std::nullopt},
      {"OnlyBlanks", "   ", std::nullopt},
      {"Letters", "abc", std::nullopt},
      {"Fraction", "1.5", std::nullopt},
      {"TrailingJunk", "12x", std::nullopt},
      {"InnerBlank", "1 2", std::nullopt},
      {"TwoSigns", "+-1", std::nullopt},
      {"TooLargeForInt", "99999999999", std::nullopt},
  };
  for (const auto& row : arrCases) {
    SCOPED_TRACE(row.szName);
    EXPECT_EQ(CDataExchange::ParseInteger(row.szText), row.expected);
  }
}

// ParseNumber accepts only a point as the decimal mark, so "1,5" fails. A leading dot and an
// exponent are accepted. "inf", "nan" and hexadecimal text are refused, even though strtod accepts
// all three.
TEST(DataExchangeTest, ParseNumber) {
  const struct {
    const char* szName;
    const char* szText;
    std::optional<double> expected;
  } arrCases[] = {
      {"Decimal", "1.5", 1.5},
      {"NegativeWithBlanks", " -2 ", -2.0},
      {"Exponent", "1e3", 1000.0},
      {"NoLeadingDigit", ".5", 0.5},
      {"LeadingPlus", "+2.25", 2.25},
      {"DecimalComma", "1,5", std::nullopt},
      {"TrailingJunk", "1.5x", std::nullopt},
      {"Empty", "", std::nullopt},
      {"Infinity", "inf", std::nullopt},
      {"NotANumber", "nan", std::nullopt},
      {"HexIsNotANumber", "0x10", std::nullopt},
  };
  for (const auto& row : arrCases) {
    SCOPED_TRACE(row.szName);
    EXPECT_EQ(CDataExchange::ParseNumber(row.szText), row.expected);
  }
}

// Numbers are shown with up to 15 significant digits. So 0.1 + 0.2, which is 0.30000000000000004
// in binary, shows as "0.3", and 1/3 stops after 15 threes. Whole values drop their decimals. %g
// switches to exponent form for values below 1e-4 or at least 1e15, which gives "1e-05" and
// "1e+20".
TEST(DataExchangeTest, FormatNumber) {
  const struct {
    const char* szName;
    double dValue;
    const char* szExpected;
  } arrCases[] = {
      {"MinusOneWithoutDecimals", -1.0, "-1"},
      {"TwentyWithoutDecimals", 20.0, "20"},
      {"BinaryNoiseHidden", 0.1 + 0.2, "0.3"},
      {"ThirdCutAtFifteenDigits", 1.0 / 3.0, "0.333333333333333"},
      {"TwoDecimalMark", 1234.56, "1234.56"},
      {"LargeUsesExponent", 1e20, "1e+20"},
      {"SmallUsesExponent", 0.00001, "1e-05"},
  };
  for (const auto& row : arrCases) {
    SCOPED_TRACE(row.szName);
    EXPECT_EQ(CDataExchange::FormatNumber(row.dValue), row.szExpected);
  }
}

}  // namespace
