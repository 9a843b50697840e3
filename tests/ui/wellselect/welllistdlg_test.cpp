// The Select Well window on real databases through unixODBC (SQLite and PostgreSQL, private ODBC
// files), headless: the database list in name order, the shared sort direction, the
// recent wells in the settings file, the click, double-click and OK rules, the existence check.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/profile.h"
#include "common/texts.h"
#include "dbtestenv.h"
#include "db/dynadatabase.h"
#include "recordingmessageservice.h"
#include "scripteddialogrunner.h"
#include "tempdir.h"
#include "ui/wellselect/sortlistctrl.h"
#include "ui/wellselect/welllistdlg.h"

namespace {

// These UWIs ascend in the same order as the names Alder, Birch and Cedar, so one expected order
// serves a sort by either column.
constexpr char kAlder[] = "100/01-01-001-01W5/00";
constexpr char kBirch[] = "100/02-11-002-03W5/00";
constexpr char kCedar[] = "100/07-21-003-04W5/00";
// The settings section that holds the recent wells: keys MRU1, MRU2, and so on, plus "Last MRU".
constexpr char kSection[] = "WITS MRU";

// Rows of a list as "UWI|Name".
std::vector<std::string> Rows(QTreeWidget* pList) {
  std::vector<std::string> arrRows;
  for (int i = 0; i < pList->topLevelItemCount(); ++i)
    arrRows.push_back(pList->topLevelItem(i)->text(0).toStdString() + "|" +
                      pList->topLevelItem(i)->text(1).toStdString());
  return arrRows;
}
std::vector<std::string> Names(QTreeWidget* pList) {
  std::vector<std::string> arrNames;
  for (int i = 0; i < pList->topLevelItemCount(); ++i) arrNames.push_back(pList->topLevelItem(i)->text(1).toStdString());
  return arrNames;
}
// The form a recent well takes in the settings file: UWI, '$', name.
std::string Entry(const std::string& strUWI, const std::string& strName) { return strUWI + "$" + strName; }

// Every test runs once per ODBC driver named in the instantiation at the end of the file.
class WellListDlgTest : public ::testing::TestWithParam<EDriver> {
 protected:
  // The table is emptied and the wells inserted out of name order (Birch first), so any name order
  // seen later comes from the dialog, not from insertion order. A failing ASSERT here stops the
  // test before its body runs.
  void SetUp() override {
    m_pDatabase = CDbTestEnvironment::Connect(GetParam());
    ASSERT_TRUE(m_pDatabase);
    ASSERT_TRUE(m_pDatabase->ExecuteSQL("DELETE FROM LV_WELL").IsOk());
    for (auto [pszUWI, pszName] : {std::pair{kBirch, "Birch"}, {kAlder, "Alder"}, {kCedar, "Cedar"}})
      ASSERT_TRUE(m_pDatabase->ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES (?, ?)",
                                          {CSqlParam::Text(pszUWI), CSqlParam::Text(pszName)})
                      .IsOk());
  }
  std::unique_ptr<CWellListDlg> Open(CDynaDatabase* pDatabase) {
    return std::make_unique<CWellListDlg>(pDatabase, m_profile, m_messages);
  }
  // Both lookups go by object name, so renaming a dialog child breaks these tests.
  static QTreeWidget* WellList(CWellListDlg& dlg) { return dlg.findChild<QTreeWidget*>("m_listWells"); }
  static QTreeWidget* RecentList(CWellListDlg& dlg) { return dlg.findChild<QTreeWidget*>("m_listRecent"); }
  static void SelectRow(QTreeWidget* pList, int nRow) {
    pList->clearSelection();
    pList->topLevelItem(nRow)->setSelected(true);
  }
  // Gives "" when no settings file exists, so a test can check that nothing was written at all.
  std::string Ini() const { return std::filesystem::exists(m_profile.Path()) ? ReadWholeFile(m_profile.Path()) : ""; }
  std::string Key(const std::string& strKey) const { return m_profile.GetProfileString(kSection, strKey, "<none>"); }

  CTempDir m_dir;
  // The settings file lives in the per-test temporary directory, so every test starts with no
  // recent wells.
  CProfile m_profile{m_dir.File("LITHOVAR32.INI")};
  CRecordingMessageService m_messages;
  std::unique_ptr<CDynaDatabase> m_pDatabase;
};

TEST_P(WellListDlgTest, OpensWithTheWellsInNameOrderAndNothingSelected) {
  auto pDlg = Open(m_pDatabase.get());
  EXPECT_EQ(pDlg->windowTitle().toStdString(), kText::kSelectWellCaption);
  QTreeWidget* pWells = WellList(*pDlg);
  EXPECT_EQ(Names(pWells), (std::vector<std::string>{"Alder", "Birch", "Cedar"}));
  EXPECT_EQ(Rows(pWells)[0], std::string(kAlder) + "|Alder");
  EXPECT_TRUE(pWells->selectedItems().isEmpty());
  EXPECT_EQ(pWells->headerItem()->text(0), "UWI");
  EXPECT_EQ(pWells->headerItem()->text(1), "Name");
  EXPECT_EQ(pWells->selectionMode(), QAbstractItemView::SingleSelection);
  // The well list allows one selected row, while the recent list allows extended selection.
  EXPECT_EQ(RecentList(*pDlg)->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(m_messages.Shown().empty());
}

// Shown at its own size: each list under a caption that tells recent wells from all wells, every
// UWI whole (the longest too), and no scroll bar on a list with room to spare or none at all.
TEST_P(WellListDlgTest, ShownListsHaveCaptionsWholeUwisAndNoNeedlessScrollBars) {
  // A fourth well whose UWI is far longer than the others, to check that column 0 is wide enough
  // for it.
  const std::string strLongUWI = "100/07-21-003-04W5/00-LONG-SUFFIX-0042";
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES (?, ?)",
                                      {CSqlParam::Text(strLongUWI), CSqlParam::Text("Dogwood")})
                  .IsOk());
  auto pDlg = Open(m_pDatabase.get());
  pDlg->show();
  // Waits until the window is actually on screen, so the geometry and scroll-bar visibility
  // checked below are real.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pDlg.get()));
  const std::pair<QTreeWidget*, const char*> arrLists[] = {{RecentList(*pDlg), "Recently chosen wells"},
                                                          {WellList(*pDlg), "All wells in the database"}};
  for (const auto& [pList, szCaption] : arrLists) {
    SCOPED_TRACE(szCaption);
    auto* pLabel = qobject_cast<QLabel*>(
        pDlg->findChild<QLabel*>(pList == RecentList(*pDlg) ? "m_labelRecent" : "m_labelWells"));
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->buddy(), pList);
    // The '&' marking the caption's shortcut letter is removed before the caption text is
    // compared.
    EXPECT_TRUE(pLabel->text().remove('&').startsWith(szCaption)) << pLabel->text().toStdString();
    EXPECT_LT(pLabel->geometry().bottom(), pList->geometry().top()) << "the caption stands above its list";
    EXPECT_FALSE(pList->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(pList->verticalScrollBar()->isVisible());
  }
  EXPECT_EQ(RecentList(*pDlg)->topLevelItemCount(), 0);
  QTreeWidget* pWells = WellList(*pDlg);
  // The pixel width of the longest UWI in the list's own font; column 0 must be at least that wide
  // and never narrower than 150.
  int nNeeded = pWells->fontMetrics().horizontalAdvance(QString::fromStdString(strLongUWI));
  EXPECT_GE(pWells->columnWidth(0), nNeeded) << "the longest UWI is not cut off";
  EXPECT_GE(pWells->columnWidth(0), 150);
}

// The first click on the Name column sorts descending, and the second sorts ascending again.
TEST_P(WellListDlgTest, OneDirectionFlagServesEveryColumn) {
  auto pDlg = Open(m_pDatabase.get());
  QTreeWidget* pWells = WellList(*pDlg);
  pDlg->OnColumnClickWellList(1);
  EXPECT_EQ(Names(pWells), (std::vector<std::string>{"Cedar", "Birch", "Alder"})) << "first click: descending";
  pDlg->OnColumnClickWellList(1);
  EXPECT_EQ(Names(pWells), (std::vector<std::string>{"Alder", "Birch", "Cedar"}));

  // In a fresh dialog the UWI click turns the shared flag to descending (Cedar, Birch, Alder), so
  // the next click, on Name, sorts ascending.
  auto pFresh = Open(m_pDatabase.get());
  pFresh->OnColumnClickWellList(0);
  EXPECT_EQ(Names(WellList(*pFresh)), (std::vector<std::string>{"Cedar", "Birch", "Alder"}));
  pFresh->OnColumnClickWellList(1);
  EXPECT_EQ(Names(WellList(*pFresh)), (std::vector<std::string>{"Alder", "Birch", "Cedar"}))
      << "the name column sorts ascending because the UWI click already turned the flag";
}

// The section has a gap (no MRU2), an entry without '$' (MRU4, skipped), and one with several '$'
// (MRU5, split at the first into "9" and "Name $with$ dollars"). "Last MRU" goes on top even
// though the same well is also MRU3, so Birch is listed twice.
TEST_P(WellListDlgTest, RecentWellsKeepTheirKeyOrderWithLastMruOnTop) {
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU1", Entry(kAlder, "Alder")).IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU3", Entry(kBirch, "Birch")).IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU4", "no dollar here").IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU5", "9$Name $with$ dollars").IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "Last MRU", Entry(kBirch, "Birch")).IsOk());
  auto pDlg = Open(m_pDatabase.get());
  EXPECT_EQ(Rows(RecentList(*pDlg)), (std::vector<std::string>{std::string(kBirch) + "|Birch",
                                                                std::string(kAlder) + "|Alder",
                                                                std::string(kBirch) + "|Birch",
                                                                "9|Name $with$ dollars"}));
}

// The queued script runs inside the modal loop: it picks the third recent row (Cedar), calls the
// click handler, presses OK and returns the dialog's result.
TEST_P(WellListDlgTest, ChoosingTheThirdRecentWellMovesItToTheTopOfTheFile) {
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU1", Entry(kAlder, "Alder")).IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU2", Entry(kBirch, "Birch")).IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU3", Entry(kCedar, "Cedar")).IsOk());
  auto pDlg = Open(m_pDatabase.get());
  CScriptedDialogRunner runner;
  runner.Queue([](QDialog& dialog) {
    auto& dlg = static_cast<CWellListDlg&>(dialog);
    SelectRow(RecentList(dlg), 2);
    dlg.OnClickRecentList();
    dlg.findChild<QPushButton*>("m_btnOK")->click();
    return dlg.result();
  });
  EXPECT_EQ(runner.RunModal(*pDlg), QDialog::Accepted);
  EXPECT_EQ(pDlg->GetChosenUWI(), kCedar);
  EXPECT_EQ(pDlg->GetChosenName(), "Cedar");
  // Cedar moves to MRU1, and Alder and Birch shift down one place while keeping their order.
  EXPECT_EQ(Key("MRU1"), Entry(kCedar, "Cedar"));
  EXPECT_EQ(Key("MRU2"), Entry(kAlder, "Alder"));
  EXPECT_EQ(Key("MRU3"), Entry(kBirch, "Birch"));
  EXPECT_EQ(Key("Last MRU"), "<none>") << "no recent row is still selected";
  EXPECT_TRUE(m_messages.Shown().empty());
}

// Choosing Birch from the well list pushes U1 to U9 down into MRU2 to MRU10, and U10 falls out of
// the file. The screen still shows eleven rows: Birch plus the ten recent wells.
TEST_P(WellListDlgTest, OnlyTenRecentWellsAreWritten) {
  for (int n = 1; n <= 10; ++n)
    ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU" + std::to_string(n),
                                             Entry("U" + std::to_string(n), "Well " + std::to_string(n)))
                    .IsOk());
  auto pDlg = Open(m_pDatabase.get());
  SelectRow(WellList(*pDlg), 1);  // Birch
  pDlg->OnClickWellList();
  pDlg->OnOK();
  EXPECT_EQ(pDlg->result(), QDialog::Accepted);
  EXPECT_EQ(RecentList(*pDlg)->topLevelItemCount(), 11);
  EXPECT_EQ(Key("MRU1"), Entry(kBirch, "Birch"));
  EXPECT_EQ(Key("MRU10"), Entry("U9", "Well 9"));
  EXPECT_EQ(Key("MRU11"), "<none>");
}

// Cedar is deleted after the dialog has loaded it, so its row is still shown. A double click
// accepts the row without an existence check and creates no settings file.
TEST_P(WellListDlgTest, DoubleClickAcceptsAGoneUwiWithoutCheckingOrWriting) {
  auto pDlg = Open(m_pDatabase.get());
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("DELETE FROM LV_WELL WHERE WELL_NAME = 'Cedar'").IsOk());
  SelectRow(WellList(*pDlg), 2);
  pDlg->OnDblClkWellList();
  EXPECT_EQ(pDlg->result(), QDialog::Accepted);
  EXPECT_EQ(pDlg->GetChosenUWI(), kCedar);
  EXPECT_EQ(Ini(), "");
  EXPECT_TRUE(m_messages.Shown().empty());
}

// MRU1 names a UWI missing from LV_WELL. OK shows one error and leaves the dialog open, and the
// row is taken off the recent list while the settings file stays as it was.
TEST_P(WellListDlgTest, AUwiNoLongerInTheDatabaseIsRefusedAndTheDialogStaysOpen) {
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU1", Entry("999/gone", "Gone")).IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU2", Entry(kAlder, "Alder")).IsOk());
  const std::string strBefore = Ini();
  auto pDlg = Open(m_pDatabase.get());
  SelectRow(RecentList(*pDlg), 0);
  pDlg->OnClickRecentList();
  pDlg->OnOK();
  ASSERT_EQ(m_messages.Shown().size(), 1u);
  EXPECT_EQ(m_messages.Shown()[0].strText, kText::kUwiDoesNotExist);
  EXPECT_EQ(m_messages.Shown()[0].strCaption, kText::kOldUwiCaption);
  EXPECT_EQ(m_messages.Shown()[0].eIcon, EMessageIcon::Error);
  EXPECT_NE(pDlg->result(), QDialog::Accepted);
  EXPECT_EQ(Rows(RecentList(*pDlg)), std::vector<std::string>{std::string(kAlder) + "|Alder"})
      << "the row is gone from the screen";
  EXPECT_EQ(Ini(), strBefore) << "but not from the file";
}

TEST_P(WellListDlgTest, OkWithNothingSelectedAsksForAWell) {
  auto pDlg = Open(m_pDatabase.get());
  pDlg->OnOK();
  ASSERT_EQ(m_messages.Shown().size(), 1u);
  EXPECT_EQ(m_messages.Shown()[0].strText, kText::kPleaseSelectWell);
  EXPECT_EQ(m_messages.Shown()[0].strCaption, kText::kOpenWellErrorCaption);
  EXPECT_NE(pDlg->result(), QDialog::Accepted);
}

// A row is chosen but Cancel is pressed; the file must match its earlier contents exactly.
TEST_P(WellListDlgTest, CancelWritesNothing) {
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU1", Entry(kAlder, "Alder")).IsOk());
  const std::string strBefore = Ini();
  auto pDlg = Open(m_pDatabase.get());
  SelectRow(WellList(*pDlg), 0);
  pDlg->OnClickWellList();
  pDlg->findChild<QPushButton*>("m_btnCancel")->click();
  EXPECT_EQ(pDlg->result(), QDialog::Rejected);
  EXPECT_EQ(Ini(), strBefore);
}

// Clicking in one list takes its row and clears the other list's selection. A double click with
// nothing selected still accepts, with an empty UWI.
TEST_P(WellListDlgTest, ClickTakesTheClickedListAndClearsTheOther) {
  ASSERT_TRUE(m_profile.WriteProfileString(kSection, "MRU1", Entry(kAlder, "Alder")).IsOk());
  auto pDlg = Open(m_pDatabase.get());
  SelectRow(RecentList(*pDlg), 0);
  pDlg->OnClickRecentList();
  EXPECT_EQ(pDlg->GetChosenUWI(), kAlder);
  SelectRow(WellList(*pDlg), 1);
  pDlg->OnClickWellList();
  EXPECT_EQ(pDlg->GetChosenUWI(), kBirch);
  EXPECT_TRUE(RecentList(*pDlg)->selectedItems().isEmpty());
  WellList(*pDlg)->clearSelection();
  pDlg->OnDblClkWellList();  // double click on empty space
  EXPECT_EQ(pDlg->result(), QDialog::Accepted);
  EXPECT_EQ(pDlg->GetChosenUWI(), "");
}

// No click handler runs here, so OK works from the selection alone. Closing the database makes the
// existence check fail; the database error is shown, yet the dialog accepts Alder and writes it as
// MRU1.
TEST_P(WellListDlgTest, ADatabaseErrorDuringTheCheckIsShownAndTheChoiceStands) {
  auto pDlg = Open(m_pDatabase.get());
  SelectRow(WellList(*pDlg), 0);  // Alder
  m_pDatabase->Close();
  pDlg->OnOK();
  ASSERT_EQ(m_messages.Shown().size(), 1u);
  EXPECT_EQ(m_messages.Shown()[0].strCaption, kText::kDbErrorCaption);
  EXPECT_EQ(pDlg->result(), QDialog::Accepted);
  EXPECT_EQ(pDlg->GetChosenUWI(), kAlder);
  EXPECT_EQ(Key("MRU1"), Entry(kAlder, "Alder"));
}

TEST_P(WellListDlgTest, MouseClicksOnTheShownWindowReachTheHandlers) {
  auto pDlg = Open(m_pDatabase.get());
  pDlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pDlg.get()));
  QTreeWidget* pWells = WellList(*pDlg);
  QHeaderView* pHeader = pWells->header();
  // Ten pixels inside the Name header section, at half the header's height.
  QPoint nameHeader(pHeader->sectionViewportPosition(1) + 10, pHeader->height() / 2);
  // Two real clicks on the Name header: the first sorts descending and the second ascending, back
  // to Alder, Birch, Cedar.
  QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, nameHeader);
  QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, nameHeader);
  EXPECT_EQ(Names(pWells), (std::vector<std::string>{"Alder", "Birch", "Cedar"}));
  QPoint birch = pWells->visualItemRect(pWells->topLevelItem(1)).center();
  QTest::mouseClick(pWells->viewport(), Qt::LeftButton, {}, birch);
  EXPECT_EQ(pDlg->GetChosenUWI(), kBirch);
  // A double click through the viewport reaches the same handler as OnDblClkWellList: it accepts
  // and writes no settings file.
  QTest::mouseDClick(pWells->viewport(), Qt::LeftButton, {}, birch);
  EXPECT_EQ(pDlg->result(), QDialog::Accepted);
  EXPECT_EQ(Ini(), "") << "a double click writes nothing";
}

// Test names get the driver's name as a suffix, one copy of each test per driver.
INSTANTIATE_TEST_SUITE_P(Drivers, WellListDlgTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& row) { return DriverName(row.param); });

TEST(WellListDlgPlainTest, WithoutADatabaseTheListIsEmptyAndTheRecentWellsShow) {
  CTempDir dir;
  CProfile profile(dir.File("LITHOVAR32.INI"));
  ASSERT_TRUE(profile.WriteProfileString(kSection, "MRU1", Entry(kAlder, "Alder")).IsOk());
  CRecordingMessageService messages;
  // A null database is accepted: the well list stays empty, the recent wells are still read and no
  // message is shown.
  CWellListDlg dlg(nullptr, profile, messages);
  EXPECT_EQ(dlg.findChild<QTreeWidget*>("m_listWells")->topLevelItemCount(), 0);
  EXPECT_EQ(dlg.findChild<QTreeWidget*>("m_listRecent")->topLevelItemCount(), 1);
  EXPECT_TRUE(messages.Shown().empty());
}

// The demo database tool's file: its six wells, listed in name order.
TEST(WellListDlgDemoTest, TheDemoDatabaseListsItsWellsFromAlderToFir) {
  CTempDir dir;
  // Runs the demo database tool with python3 to create demo.db in the temporary directory under
  // the given DSN, with its output discarded; a nonzero exit status stops the test.
  std::string strCommand = "python3 '" + std::string(QUORVEL_SOURCE_DIR) + "/tools/db/demodb.py' --db '" +
                           dir.File("demo.db") + "' --dsn 'Lithovar Select Well Demo' >/dev/null";
  ASSERT_EQ(std::system(strCommand.c_str()), 0);
  CDynaDatabase database;
  // Opens the demo database by the DSN that the tool just set up.
  CResult<bool> open = database.Open("Lithovar Select Well Demo", false, false,
                                     CDynaDatabase::BuildConnectString("lithovar", "demo"), false);
  ASSERT_TRUE(open.IsOk() && open.Value()) << open.Status().ToString();
  CProfile profile(dir.File("LITHOVAR32.INI"));
  CRecordingMessageService messages;
  CWellListDlg dlg(&database, profile, messages);
  EXPECT_EQ(Names(dlg.findChild<QTreeWidget*>("m_listWells")),
            (std::vector<std::string>{"Alder", "Birch", "Cedar", "Dogwood", "Elm", "Fir"}));
}

}  // namespace
