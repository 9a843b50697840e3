// CWellListDlg: the Select Well window. It lists the geology database's wells (in name order,
// sortable by a click on a column header) and, under a caption of their own, the most recently
// chosen wells from the settings file; the whole UWI always shows. It checks that the chosen UWI
// still exists, remembers the choice among the recent wells and hands the UWI back to its caller. Cancel changes nothing. Borrows the database connection (may be null), the
// settings service and the message service, which must outlive it. Its form is
// res/welllistdlg.ui. Runs modally through the dialog runner; UI thread only.
#pragma once

#include <QDialog>
#include <string>

#include "ui_welllistdlg.h"

class CDynaDatabase;
class CMessageService;
class CProfile;
class QTreeWidget;
class QTreeWidgetItem;

class CWellListDlg : public QDialog {
  Q_OBJECT

 public:
  // The settings section of the recent wells and how many numbered keys it has.
  static constexpr char kRecentSection[] = "WITS MRU";
  static constexpr char kLastRecentKey[] = "Last MRU";
  static constexpr int kRecentKeys = 10;

  // Fills both lists at once. A database error while filling is shown; the rows read before it
  // stay. Without a connection the database list stays empty.
  CWellListDlg(CDynaDatabase* pDatabase, CProfile& profile, CMessageService& messages,
               QWidget* pParent = nullptr);
  ~CWellListDlg() override;

  // The result once the window was accepted (both empty when nothing was chosen).
  const std::string& GetChosenUWI() const { return m_strChosenUWI; }
  const std::string& GetChosenName() const { return m_strChosenName; }

  // Handlers, public so that tests reach them as the operator does. A click takes the first
  // selected row of the clicked list as the choice and clears the other list's first selected
  // row; a double click does the same and accepts at once, without the existence check and
  // without touching the recent wells.
  void OnClickWellList();
  void OnClickRecentList();
  void OnDblClkWellList();
  void OnDblClkRecentList();
  // Header click on the database list: sorts by that column in the other direction.
  void OnColumnClickWellList(int nColumn);
  // OK: takes the selection, drops it from the recent list, checks that the UWI exists and then
  // accepts and saves the recent wells. Stays open with a message when nothing usable is
  // selected or the UWI is gone.
  void OnOK();

  // "UWI$name" split at its first "$"; false when the value is empty or has no "$".
  static bool SplitRecentEntry(const std::string& strValue, std::string& strUWI, std::string& strName);

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  void FillWellList();
  void LoadRecentList();
  void SaveRecentList();
  void TakeClick(QTreeWidget* pClicked, QTreeWidget* pOther);
  // Whether the UWI has a row in LV_WELL; a database error is shown and counts as found.
  bool WellExists(const std::string& strUWI);
  static QTreeWidgetItem* FirstSelectedRow(QTreeWidget* pList);
  static void InsertRow(QTreeWidget* pList, int nPosition, const std::string& strUWI,
                        const std::string& strName);

  Ui::CWellListDlg m_ui;
  CDynaDatabase* m_pDatabase;
  CProfile& m_profile;
  CMessageService& m_messages;
  std::string m_strChosenUWI;
  std::string m_strChosenName;
};
