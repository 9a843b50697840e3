// CSortListCtrl: a report list (rows of texts in columns) that sorts its rows by one column on
// request. One direction flag serves every column and is inverted before each sort, so
// successive sorts alternate whatever column they use; texts compare without regard to case,
// or as leading integers when the numeric flag is set. Owned by its parent window. UI thread only.
#pragma once

#include <QString>
#include <QTreeWidget>

class CSortListCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  // Cells are compared on their first kMaxCellText characters only.
  static constexpr int kMaxCellText = 255;

  explicit CSortListCtrl(QWidget* pParent = nullptr);

  // Direction of the last sort; inverted before every sort.
  bool m_bAscending = true;
  // Compare cells as integers instead of as text.
  bool m_bNumeric = false;

  void SetSortState(bool bAscending, bool bNumeric) {
    m_bAscending = bAscending;
    m_bNumeric = bNumeric;
  }
  // Inverts the direction flag and sorts the rows by nColumn in the new direction.
  void SortByColumn(int nColumn);

  // <0, 0 or >0 as cell a sorts before, with or after cell b in ascending order.
  static int CompareCells(const QString& a, const QString& b, bool bNumeric);
  // Letters compared in upper case, character by character; a prefix sorts first.
  static int CompareText(const QString& a, const QString& b);
  // The leading integer of a text: blanks skipped, an optional sign, the digits after it; 0 when
  // there are none.
  static long long LeadingInteger(const QString& strText);
};
