#include "ui/wellselect/welllistdlg.h"

#include <QEvent>
#include <algorithm>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>

#include "common/messageservice.h"
#include "common/profile.h"
#include "common/texts.h"
#include "db/stored/storedwellreader.h"
#include "ui/wellselect/sortlistctrl.h"

namespace {

constexpr int kUwiColumn = 0;
constexpr int kNameColumn = 1;
// The UWI column is never narrower than this (pixels), and wider when a UWI needs it.
constexpr int kMinUwiWidth = 150;

QString ToQt(const std::string& strText) { return QString::fromStdString(strText); }
std::string Cell(const QTreeWidgetItem* pRow, int nColumn) { return pRow->text(nColumn).toStdString(); }

void SetColumns(QTreeWidget* pList) {
  pList->setColumnCount(2);
  pList->setHeaderLabels({QStringLiteral("UWI"), QStringLiteral("Name")});
  // The name takes what the UWI leaves, so an empty or narrow list never scrolls sideways.
  pList->header()->setStretchLastSection(true);
  pList->setColumnWidth(kUwiColumn, kMinUwiWidth);
}

// UWIs are long and differ only at their end, so the whole UWI always shows; both lists get the
// same width, so that their columns line up.
void FitUwiColumns(QTreeWidget* pWells, QTreeWidget* pRecent) {
  int nWidth = kMinUwiWidth;
  for (QTreeWidget* pList : {pWells, pRecent}) {
    pList->resizeColumnToContents(kUwiColumn);
    nWidth = std::max(nWidth, pList->columnWidth(kUwiColumn));
  }
  for (QTreeWidget* pList : {pWells, pRecent}) pList->setColumnWidth(kUwiColumn, nWidth);
}

}  // namespace

CWellListDlg::CWellListDlg(CDynaDatabase* pDatabase, CProfile& profile, CMessageService& messages,
                           QWidget* pParent)
    : QDialog(pParent), m_pDatabase(pDatabase), m_profile(profile), m_messages(messages) {
  m_ui.setupUi(this);
  setWindowTitle(QString::fromLatin1(kText::kSelectWellCaption));
  connect(m_ui.m_btnOK, &QPushButton::clicked, this, &CWellListDlg::OnOK);
  connect(m_ui.m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_ui.m_listWells->header(), &QHeaderView::sectionClicked, this, &CWellListDlg::OnColumnClickWellList);
  // Clicks on empty space count as well, so the lists' mouse events are watched directly.
  m_ui.m_listWells->viewport()->installEventFilter(this);
  m_ui.m_listRecent->viewport()->installEventFilter(this);

  m_ui.m_listWells->clear();
  SetColumns(m_ui.m_listWells);
  FillWellList();
  // The list comes in ascending name order, so the first header click sorts descending.
  m_ui.m_listWells->SetSortState(true, false);
  SetColumns(m_ui.m_listRecent);
  LoadRecentList();
  FitUwiColumns(m_ui.m_listWells, m_ui.m_listRecent);
  m_ui.m_listWells->clearSelection();
  m_ui.m_listRecent->clearSelection();
}

CWellListDlg::~CWellListDlg() = default;

bool CWellListDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
  bool bWells = pWatched == m_ui.m_listWells->viewport();
  bool bRecent = pWatched == m_ui.m_listRecent->viewport();
  bool bLeft = (pEvent->type() == QEvent::MouseButtonRelease || pEvent->type() == QEvent::MouseButtonDblClick) &&
               static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton;
  if ((bWells || bRecent) && bLeft) {
    // The list has updated its selection on the press, so release and double click see it.
    if (pEvent->type() == QEvent::MouseButtonRelease) {
      bWells ? OnClickWellList() : OnClickRecentList();
    } else if (pEvent->type() == QEvent::MouseButtonDblClick) {
      bWells ? OnDblClkWellList() : OnDblClkRecentList();
      return true;
    }
  }
  return QDialog::eventFilter(pWatched, pEvent);
}

void CWellListDlg::InsertRow(QTreeWidget* pList, int nPosition, const std::string& strUWI,
                             const std::string& strName) {
  auto* pRow = new QTreeWidgetItem(QStringList{ToQt(strUWI), ToQt(strName)});
  // A name cut off by a narrow window is whole on hovering.
  pRow->setToolTip(kUwiColumn, ToQt(strUWI));
  pRow->setToolTip(kNameColumn, ToQt(strName));
  pList->insertTopLevelItem(std::min(nPosition, pList->topLevelItemCount()), pRow);
}

void CWellListDlg::FillWellList() {
  if (m_pDatabase == nullptr) return;  // nothing to open: the list stays empty
  CResult<std::vector<CStoredWellEntry>> wells = CStoredWellReader(*m_pDatabase).ListWells();
  if (!wells.IsOk()) {
    m_messages.Show(CMessage::Plain(wells.Status().ToString(), ""));
    return;
  }
  // In the query's order, ascending by name: an operator looks for a well from the top.
  for (const CStoredWellEntry& well : wells.Value())
    InsertRow(m_ui.m_listWells, m_ui.m_listWells->topLevelItemCount(), well.strUWI, well.strName);
}

bool CWellListDlg::SplitRecentEntry(const std::string& strValue, std::string& strUWI, std::string& strName) {
  size_t nDollar = strValue.find('$');
  if (strValue.empty() || nDollar == std::string::npos) return false;
  strUWI = strValue.substr(0, nDollar);
  strName = strValue.substr(nDollar + 1);
  return true;
}

void CWellListDlg::LoadRecentList() {
  std::string strUWI;
  std::string strName;
  for (int n = 1; n <= kRecentKeys; ++n) {
    std::string strValue = m_profile.GetProfileString(kRecentSection, "MRU" + std::to_string(n), "");
    if (SplitRecentEntry(strValue, strUWI, strName)) InsertRow(m_ui.m_listRecent, n - 1, strUWI, strName);
  }
  // The last choice goes on top even when it is also one of the numbered entries.
  std::string strLast = m_profile.GetProfileString(kRecentSection, kLastRecentKey, "");
  if (SplitRecentEntry(strLast, strUWI, strName)) InsertRow(m_ui.m_listRecent, 0, strUWI, strName);
}

void CWellListDlg::SaveRecentList() {
  QTreeWidget* pRecent = m_ui.m_listRecent;
  CStatus status;
  for (int i = 0; i < pRecent->topLevelItemCount() && i < kRecentKeys && status.IsOk(); ++i) {
    QTreeWidgetItem* pRow = pRecent->topLevelItem(i);
    status = m_profile.WriteProfileString(kRecentSection, "MRU" + std::to_string(i + 1),
                                          Cell(pRow, kUwiColumn) + "$" + Cell(pRow, kNameColumn));
  }
  if (QTreeWidgetItem* pSelected = FirstSelectedRow(pRecent); pSelected != nullptr && status.IsOk())
    status = m_profile.WriteProfileString(kRecentSection, kLastRecentKey,
                                          Cell(pSelected, kUwiColumn) + "$" + Cell(pSelected, kNameColumn));
  if (!status.IsOk())
    m_messages.Show(CMessage::App(kText::kRecentWellsNotSaved + status.ToString(), EMessageIcon::Warning));
}

QTreeWidgetItem* CWellListDlg::FirstSelectedRow(QTreeWidget* pList) {
  for (int i = 0; i < pList->topLevelItemCount(); ++i)
    if (pList->topLevelItem(i)->isSelected()) return pList->topLevelItem(i);
  return nullptr;
}

void CWellListDlg::TakeClick(QTreeWidget* pClicked, QTreeWidget* pOther) {
  m_strChosenUWI.clear();
  if (QTreeWidgetItem* pRow = FirstSelectedRow(pClicked)) {
    m_strChosenUWI = Cell(pRow, kUwiColumn);
    m_strChosenName = Cell(pRow, kNameColumn);
  }
  // Normally only one list holds a selection.
  if (QTreeWidgetItem* pRow = FirstSelectedRow(pOther)) pRow->setSelected(false);
}

void CWellListDlg::OnClickWellList() { TakeClick(m_ui.m_listWells, m_ui.m_listRecent); }
void CWellListDlg::OnClickRecentList() { TakeClick(m_ui.m_listRecent, m_ui.m_listWells); }

void CWellListDlg::OnDblClkWellList() {
  OnClickWellList();
  accept();
}

void CWellListDlg::OnDblClkRecentList() {
  OnClickRecentList();
  accept();
}

void CWellListDlg::OnColumnClickWellList(int nColumn) { m_ui.m_listWells->SortByColumn(nColumn); }

bool CWellListDlg::WellExists(const std::string& strUWI) {
  if (m_pDatabase == nullptr) return false;  // nothing can be opened, so no row is found
  CResult<bool> exists = CStoredWellReader(*m_pDatabase).HasWell(strUWI);
  if (!exists.IsOk()) {
    // The operator is told, and the choice stands: a database that cannot answer should not
    // keep the operator from starting.
    m_messages.Show(CMessage::Plain(exists.Status().ToString(), kText::kDbErrorCaption, EMessageIcon::Error));
    return true;
  }
  return exists.Value();
}

void CWellListDlg::OnOK() {
  std::string strUWI;
  std::string strName;
  QTreeWidgetItem* pTaken = FirstSelectedRow(m_ui.m_listWells);
  if (pTaken == nullptr) pTaken = FirstSelectedRow(m_ui.m_listRecent);
  if (pTaken != nullptr) {
    strUWI = Cell(pTaken, kUwiColumn);
    strName = Cell(pTaken, kNameColumn);
  }

  // The choice goes back on top below, so its old recent rows go (empty rows too when nothing
  // was taken).
  QTreeWidget* pRecent = m_ui.m_listRecent;
  for (int i = 0; i < pRecent->topLevelItemCount();) {
    QTreeWidgetItem* pRow = pRecent->topLevelItem(i);
    if (CSortListCtrl::CompareText(pRow->text(kNameColumn), ToQt(strName)) == 0 &&
        CSortListCtrl::CompareText(pRow->text(kUwiColumn), ToQt(strUWI)) == 0)
      delete pRecent->takeTopLevelItem(i);
    else
      ++i;
  }

  if (strName.empty()) {
    m_messages.Show(CMessage::Plain(kText::kPleaseSelectWell, kText::kOpenWellErrorCaption, EMessageIcon::Error));
    return;
  }
  if (!WellExists(strUWI)) {
    m_messages.Show(CMessage::Plain(kText::kUwiDoesNotExist, kText::kOldUwiCaption, EMessageIcon::Error));
    return;
  }
  m_strChosenUWI = strUWI;
  m_strChosenName = strName;
  InsertRow(pRecent, 0, strUWI, strName);
  SaveRecentList();
  accept();
}
