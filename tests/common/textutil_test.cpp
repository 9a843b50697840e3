// The shared text rules at their edges: case folds ASCII letters only, a prefix longer than the
// text never matches, and each trim removes its own set of characters and no other.
#include "common/textutil.h"

#include <gtest/gtest.h>

namespace {

struct CPrefixCase {
  const char* szName;
  std::string_view strText;
  std::string_view strPrefix;
  bool bStarts;
};

TEST(TextUtilTest, StartsWithNoCase) {
  const CPrefixCase arrCases[] = {
      {"SameCase", "Lithovar Demo", "Lithovar", true},
      {"OtherCase", "LITHOVAR demo", "lithovar D", true},
      {"EmptyPrefix", "x", "", true},
      {"PrefixLongerThanText", "Lit", "Lith", false},
      {"DifferentLetter", "Lithovar", "Lithe", false},
      {"NonAsciiNotFolded", "\xc3\x84x", "\xc3\xa4", false},
  };
  for (const CPrefixCase& c : arrCases) EXPECT_EQ(StartsWithNoCase(c.strText, c.strPrefix), c.bStarts) << c.szName;
}

struct CTrimCase {
  const char* szName;
  std::string_view strText;
  std::string_view strWhitespace;  // TrimWhitespace
  std::string_view strBlanks;      // TrimBlanksAndTabs
};

TEST(TextUtilTest, TrimsRemoveTheirOwnSet) {
  const CTrimCase arrCases[] = {
      {"BlanksAndTabs", " \t a b \t ", "a b", "a b"},
      {"LineBreaksAreContentForBlankTrim", "\r\n a \n", "a", "\r\n a \n"},
      {"VerticalTabAndFormFeed", "\v\fa\f", "a", "\v\fa\f"},
      {"OnlyWhitespace", " \t\r\n", "", "\r\n"},
      {"Empty", "", "", ""},
  };
  for (const CTrimCase& c : arrCases) {
    EXPECT_EQ(TrimWhitespace(c.strText), c.strWhitespace) << c.szName;
    EXPECT_EQ(TrimBlanksAndTabs(c.strText), c.strBlanks) << c.szName;
  }
  for (char c : std::string_view(" \t\r\n\v\f")) EXPECT_TRUE(IsSpaceAscii(c)) << int(c);
  for (char c : std::string_view("a\x1f\x7f\xa0")) EXPECT_FALSE(IsSpaceAscii(c)) << int(c);
}

}  // namespace
