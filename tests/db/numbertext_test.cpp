// CNumberText: rounding to the column's decimals, comma removal, normalisation after a fetch.
#include "db/numbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One rounding case: the value and decimals given to Init, the text it must show and the value it
// must then hold.
struct CValueCase {
  const char* szName;
  double dValue;
  int nDecimals;
  const char* szText;
  double dStored;
};

TEST(NumberTextTest, SetValueRoundsToTheDecimals) {
  // 2.6 with no decimals rounds up to "3", negative values keep their sign and are padded to the
  // decimals, and a negative decimal count acts as zero.
  const CValueCase arrCases[] = {
      {"PiToTwo", 3.14159, 2, "3.14", 3.14},
      {"WholeNumberColumnRoundsUp", 2.6, 0, "3", 3.0},
      {"DepthToTwo", 1234.567, 2, "1234.57", 1234.57},
      {"InclinationToSix", 12.3456789, 6, "12.345679", 12.345679},
      {"NegativeKeepsSignAndPads", -0.5, 2, "-0.50", -0.5},
      {"NullValuePadsToFive", -999.25, 5, "-999.25000", -999.25},
      {"NegativeDecimalsCountAsZero", 7.4, -3, "7", 7.0},
  };
  for (const CValueCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CNumberText number;
    // Init sets decimals and value together; the stored value is the rounded one, so 3.14159 with
    // 2 decimals holds 3.14.
    ASSERT_TRUE(number.Init(c.dValue, c.nDecimals));
    EXPECT_EQ(number.GetText(), c.szText);
    EXPECT_DOUBLE_EQ(number.GetValue(), c.dStored);
  }
}

TEST(NumberTextTest, FormatFollowsDecimals) {
  CNumberText number;
  // A default object has 0 decimals.
  EXPECT_EQ(number.GetFormat(), "%0.0lf");
  number.SetText("1.5");
  number.SetDecimals(6);
  EXPECT_EQ(number.GetFormat(), "%0.6lf");
  EXPECT_EQ(number.GetText(), "1.5") << "SetDecimals must not touch the text";
}

TEST(NumberTextTest, SetValueRefusesWhatCannotBeStoredAndKeepsTheOldText) {
  const double arrValues[] = {1e300, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
  for (double dValue : arrValues) {
    CNumberText number;
    ASSERT_TRUE(number.Init(5.0, 2));
    // 1e300, NaN and infinity are all refused, and the text and value stay as Init set them.
    EXPECT_FALSE(number.SetValue(dValue)) << dValue;
    EXPECT_EQ(number.GetText(), "5.00");
    EXPECT_EQ(number.GetValue(), 5.0);
  }
}

struct CTextCase {
  const char* szName;
  const char* szInput;
  const char* szText;
  double dValue;
};

// SetText keeps the text as given with its commas dropped, and reads the value from the leading
// number: leading blanks and a plus sign are accepted, and trailing letters are ignored.
TEST(NumberTextTest, SetTextDropsCommasAndParsesLikeTheScanFormat) {
  const CTextCase arrCases[] = {
      {"ThousandsComma", "1,234.5", "1234.5", 1234.5},
      {"LeadingBlanks", "  12.25", "  12.25", 12.25},
      {"PlusSign", "+5", "+5", 5.0},
      {"TrailingJunk", "7.5m", "7.5m", 7.5},
      {"NoNumberKeepsOldValue", "abc", "abc", 99.0},
      {"EmptyKeepsOldValue", "", "", 99.0},
  };
  for (const CTextCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CNumberText number;
    // A known old value, so the cases without a number can show that it is kept.
    ASSERT_TRUE(number.SetValue(99.0));
    number.SetText(c.szInput);
    EXPECT_EQ(number.GetText(), c.szText);
    EXPECT_DOUBLE_EQ(number.GetValue(), c.dValue);
  }
}

TEST(NumberTextTest, TextConstructionDoesNotParse) {
  // The text constructor stores only the text; value and decimals stay 0.
  CNumberText number("42.5");
  EXPECT_EQ(number.GetText(), "42.5");
  EXPECT_EQ(number.GetValue(), 0.0);
  EXPECT_EQ(number.GetDecimals(), 0);
}

struct CNormalizeCase {
  const char* szName;
  const char* szInput;
  const char* szText;
  double dValue;
};

// Normalize parses the text, then drops fraction zeros and a trailing dot and puts a 0 before a
// leading dot; "-.5" and texts with an exponent keep their form.
TEST(NumberTextTest, NormalizeDropsTrailingFractionZeros) {
  const CNormalizeCase arrCases[] = {
      {"TrailingZeros", "12.500", "12.5", 12.5},
      {"LeadingDot", ".50", "0.5", 0.5},
      {"WholeFraction", "100.00", "100", 100.0},
      {"NoDot", "100", "100", 100.0},
      {"NegativeLeadingDotUnchanged", "-.5", "-.5", -0.5},
      {"OnlyZeroFraction", ".000", "0", 0.0},
      {"ExponentUntouched", "1.0e+20", "1.0e+20", 1e20},
      {"Empty", "", "", 0.0},
  };
  for (const CNormalizeCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CNumberText number(c.szInput);
    number.Normalize();
    EXPECT_EQ(number.GetText(), c.szText);
    EXPECT_DOUBLE_EQ(number.GetValue(), c.dValue);
  }
}

TEST(NumberTextTest, ValueOrGivesTheDefaultOnlyForAnEmptyText) {
  CNumberText empty;
  // Only an empty text gives the default; "0" is a value.
  EXPECT_EQ(empty.ValueOr(-1.0), -1.0);
  CNumberText zero;
  zero.SetText("0");
  EXPECT_EQ(zero.ValueOr(-1.0), 0.0);
}

}  // namespace
