// The sortable list's comparison: case-insensitive text, leading integers in numeric mode, cells
// cut to 255 characters; and sorting by either column with the one shared direction flag.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "ui/wellselect/sortlistctrl.h"

namespace {

// nSign is the expected sign of CompareCells(strA, strB); the test also checks that swapping the
// two arguments flips it.
struct CCompareCase {
  const char* pszName;
  QString strA;
  QString strB;
  bool bNumeric;
  int nSign;  // -1, 0 or 1
};

// Reduces any comparison result to -1, 0 or 1, because CompareCells is only checked for its sign,
// not its magnitude.
int Sign(int n) { return (n > 0) - (n < 0); }

class SortCompareTest : public ::testing::TestWithParam<CCompareCase> {};

TEST_P(SortCompareTest, ComparesCells) {
  const CCompareCase& c = GetParam();
  EXPECT_EQ(Sign(CSortListCtrl::CompareCells(c.strA, c.strB, c.bNumeric)), c.nSign);
  EXPECT_EQ(Sign(CSortListCtrl::CompareCells(c.strB, c.strA, c.bNumeric)), -c.nSign);
}

// In numeric mode only a leading integer counts: "12abc" equals 12, and "abc" counts as 0. Blanks
// and a sign before the digits are read, so -5 sorts before +3. In text mode "9" follows "10". Two
// cells differing only after 255 characters compare equal.
INSTANTIATE_TEST_SUITE_P(
    Cells, SortCompareTest,
    ::testing::Values(CCompareCase{"CaseOnlyIsEqual", "alder", "ALDER", false, 0},
                      CCompareCase{"PrefixSortsFirst", "Ald", "alder", false, -1},
                      CCompareCase{"FirstDifferenceDecides", "Birch", "alder", false, 1},
                      CCompareCase{"AccentedLettersIgnoreCase", QString::fromUtf8("Ærø"), QString::fromUtf8("æRØ"),
                                   false, 0},
                      CCompareCase{"DigitsThenLettersEqualTheDigits", "12abc", "12", true, 0},
                      CCompareCase{"NoLeadingDigitsCountsAsZero", "abc", "0", true, 0},
                      CCompareCase{"NumbersNotText", "9", "10", true, -1},
                      CCompareCase{"TextNotNumbers", "9", "10", false, 1},
                      CCompareCase{"SignAndBlanks", "  -5", "+3", true, -1},
                      CCompareCase{"CutAt255Characters", QString(255, 'a') + "b", QString(255, 'A') + "c", false, 0}),
    [](const ::testing::TestParamInfo<CCompareCase>& row) { return std::string(row.param.pszName); });

// Returns one column's texts from top to bottom, in the list's current order.
std::vector<std::string> Column(CSortListCtrl& list, int nColumn) {
  std::vector<std::string> arrCells;
  for (int i = 0; i < list.topLevelItemCount(); ++i) arrCells.push_back(list.topLevelItem(i)->text(nColumn).toStdString());
  return arrCells;
}

// After SetSortState(true, true), the first SortByColumn leaves m_bAscending false and gives 10,
// 2, 1: numeric and descending. The second sort, on the other column in text mode, turns the same
// flag back to true and sorts case-insensitively: Alpha, beta, gamma.
TEST(SortListCtrlTest, EachSortTurnsTheOneFlagWhateverTheColumn) {
  CSortListCtrl list;
  list.setColumnCount(2);
  for (auto [pszKey, pszName] : {std::pair{"2", "beta"}, {"10", "Alpha"}, {"1", "gamma"}})
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{pszKey, pszName}));
  list.SetSortState(true, true);
  list.SortByColumn(0);
  EXPECT_FALSE(list.m_bAscending);
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"10", "2", "1"}));
  list.m_bNumeric = false;
  list.SortByColumn(1);
  EXPECT_TRUE(list.m_bAscending);
  EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
}

}  // namespace
