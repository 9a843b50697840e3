/*
 * Sorts a report list's rows by one column: every row is taken out, the rows are stable-sorted on
 * their cells in that column, then put back in the new order. Cells are cut to kMaxCellText
 * characters, then compared either as text without regard to case or by their leading integers.
 */
#include "ui/wellselect/sortlistctrl.h"

#include <QHeaderView>
#include <algorithm>
#include <limits>
#include <vector>

CSortListCtrl::CSortListCtrl(QWidget* pParent) : QTreeWidget(pParent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  // Sorting is this class's own; the header only reports clicks.
  setSortingEnabled(false);
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(false);
}

void CSortListCtrl::SortByColumn(int nColumn) {
  // Inverted before sorting, so after SetSortState(true, …) the first sort runs descending.
  m_bAscending = !m_bAscending;
  std::vector<QTreeWidgetItem*> arrRows;
  while (topLevelItemCount() > 0) arrRows.push_back(takeTopLevelItem(0));
  const bool bAscending = m_bAscending;
  const bool bNumeric = m_bNumeric;
  // Rows with equal cells keep the order they had before this sort.
  std::stable_sort(arrRows.begin(), arrRows.end(), [&](QTreeWidgetItem* pA, QTreeWidgetItem* pB) {
    int nOrder = CompareCells(pA->text(nColumn), pB->text(nColumn), bNumeric);
    return bAscending ? nOrder < 0 : nOrder > 0;
  });
  for (QTreeWidgetItem* pRow : arrRows) addTopLevelItem(pRow);
}

int CSortListCtrl::CompareCells(const QString& a, const QString& b, bool bNumeric) {
  QString strA = a.left(kMaxCellText);
  QString strB = b.left(kMaxCellText);
  if (!bNumeric) return CompareText(strA, strB);
  long long nA = LeadingInteger(strA);
  long long nB = LeadingInteger(strB);
  return nA < nB ? -1 : (nA > nB ? 1 : 0);
}

int CSortListCtrl::CompareText(const QString& a, const QString& b) {
  // Code points, not UTF-16 units, so a character outside the basic plane counts as one.
  QList<uint> arrA = a.toUcs4();
  QList<uint> arrB = b.toUcs4();
  qsizetype nCommon = std::min(arrA.size(), arrB.size());
  for (qsizetype i = 0; i < nCommon; ++i) {
    // "abc" against "ABD": the first two letters match in upper case, and C is less than D, so the
    // result is -1.
    uint cA = QChar::toUpper(arrA[i]);
    uint cB = QChar::toUpper(arrB[i]);
    if (cA != cB) return cA < cB ? -1 : 1;
  }
  // The common part matched, so the shorter text sorts first: "AB" before "ABC".
  if (arrA.size() == arrB.size()) return 0;
  return arrA.size() < arrB.size() ? -1 : 1;
}

long long CSortListCtrl::LeadingInteger(const QString& strText) {
  qsizetype i = 0;
  while (i < strText.size() && strText[i].isSpace()) ++i;
  bool bNegative = false;
  // "  -42x" skips the blanks, notes the minus sign and reads 42, which gives -42.
  if (i < strText.size() && (strText[i] == u'+' || strText[i] == u'-')) bNegative = strText[i++] == u'-';
  // Saturates instead of overflowing; cells of more than 18 digits all sort as the largest.
  constexpr long long kLimit = std::numeric_limits<long long>::max() / 10 - 10;
  long long nValue = 0;
  for (; i < strText.size() && strText[i] >= u'0' && strText[i] <= u'9'; ++i)
    if (nValue < kLimit) nValue = nValue * 10 + (strText[i].unicode() - u'0');
  // A cell with no digits yields 0, so it sorts together with "0".
  return bNegative ? -nValue : nValue;
}
