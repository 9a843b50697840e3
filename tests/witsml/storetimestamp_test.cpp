// Store date-times: the local time of the text, offset ignored, never a half-read date.
#include "witsml/storetimestamp.h"

#include <gtest/gtest.h>

namespace {

struct CDateCase {
  const char* szName;
  const char* szText;
  bool bDate;
  CStoreTimestamp expected;
};

// The zone offset, Z and any fraction are dropped and never applied, so 08:15-07:00 stays 08:15.
// All six numbers and the T are required. The year is held in 16 bits, so 70000 wraps to 70000 -
// 65536 = 4464.
TEST(ParseStoreDateTimeTest, ReadsSixNumbersOrNothing) {
  const CDateCase arrCases[] = {
      {"NegativeOffsetNotApplied", "2014-03-07T08:15:00-07:00", true, {2014, 3, 7, 8, 15, 0, 0}},
      {"PositiveOffsetNotApplied", "2016-09-30T10:04:01+02:00", true, {2016, 9, 30, 10, 4, 1, 0}},
      {"FractionAndZuluDropped", "2001-10-31T08:15:00.000Z", true, {2001, 10, 31, 8, 15, 0, 0}},
      {"SevenFractionDigits", "2010-07-01T00:00:00.0000000+00:00", true, {2010, 7, 1, 0, 0, 0, 0}},
      {"NoZoneAtAll", "2001-10-31T08:15:59", true, {2001, 10, 31, 8, 15, 59, 0}},
      {"LeadingBlanksBeforeNumbers", " 2001- 1- 2T 3: 4: 5", true, {2001, 1, 2, 3, 4, 5, 0}},
      {"TruncatedTo16Bits", "70000-1-1T0:0:0", true, {static_cast<short>(70000 - 65536), 1, 1, 0, 0, 0, 0}},
      {"Empty", "", false, {}},
      {"DateOnly", "2014-03-07", false, {}},
      {"MissingSeconds", "2014-03-07T08:15", false, {}},
      {"SpaceInsteadOfT", "2014-03-07 08:15:00", false, {}},
      {"NotADate", "yesterday", false, {}},
      {"SignWithoutDigits", "2014-03-07T08:15:-", false, {}},
  };
  for (const CDateCase& c : arrCases) {
    std::optional<CStoreTimestamp> timestamp = ParseStoreDateTime(c.szText);
    // ASSERT ends the test on the first presence mismatch, so *timestamp is read only when a value
    // exists.
    ASSERT_EQ(timestamp.has_value(), c.bDate) << c.szName;
    if (c.bDate) {
      EXPECT_EQ(*timestamp, c.expected) << c.szName;
    }
  }
}

}  // namespace
