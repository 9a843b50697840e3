// The main window's data tree, headless: selecting a well of the real HTTPS test store lists its
// data as check-box items, a well without settings shows -1, -1 and 20, ticks stay on their own
// item and go through CheckSelection into m_update. Over scripted answers: a uid the settings
// file cannot take as a section name is reported, the fields show the defaults instead of the
// previous well's marks, and the file is left alone.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <filesystem>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "quorveldlgfixture.h"
#include "storereplies.h"
#include "common/profile.h"
#include "common/texts.h"
#include "teststoreprocess.h"
#include "witsml/storestack.h"
#include "witsml/wellobj.h"

namespace {

constexpr char kVolveF4[] = "5e023a7f-1b34-4948-81ca-286bba72793b";

// Item lines of a tree widget: each level indented by two blanks, "[x] " before ticked items.
void Flatten(const QTreeWidgetItem* pItem, int nDepth, std::vector<std::string>& arrLines) {
  std::string strMark = pItem->checkState(0) == Qt::Unchecked ? "" : "[x] ";
  arrLines.push_back(std::string(static_cast<size_t>(nDepth) * 2, ' ') + strMark + pItem->text(0).toStdString());
  for (int i = 0; i < pItem->childCount(); ++i) Flatten(pItem->child(i), nDepth + 1, arrLines);
}

QTreeWidgetItem* FindTopLevel(QTreeWidget* pTree, const QString& strText) {
  for (int i = 0; i < pTree->topLevelItemCount(); ++i)
    if (pTree->topLevelItem(i)->text(0) == strText) return pTree->topLevelItem(i);
  return nullptr;
}

class DataTreeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pStore = std::make_unique<CTestStoreProcess>();
    ASSERT_TRUE(m_pStore->IsRunning()) << m_pStore->StartError();
    m_settings.strCaBundle = m_pStore->CaFile();
    m_settings.nConnectTimeoutSeconds = 10;
    m_settings.nStallTimeoutSeconds = 30;
    m_settings.strTransportLogPath = m_dir.File("witlog.txt");
    m_pStack = std::make_unique<CStoreStack>(m_settings);
    m_pDlg = std::make_unique<CQuorvelDlg>(m_pStack->Session(), m_messages, m_runner, m_help);
    m_pDlg->SetProfile(&m_profile);
    Type("m_editServer", m_pStore->Server());
    Type("m_editUserID", "demo");
    Type("m_editPassword", "demo");
    m_pDlg->OnConnect();
    ASSERT_TRUE(m_messages.Shown().empty()) << m_messages.Texts()[0];
  }
  void Type(const char* szName, const std::string& strText) {
    m_pDlg->findChild<QLineEdit*>(szName)->setText(QString::fromStdString(strText));
  }
  std::string Field(const char* szName) { return m_pDlg->findChild<QLineEdit*>(szName)->text().toStdString(); }
  QTreeWidget* WellTree() { return m_pDlg->findChild<QTreeWidget*>("m_treeWells"); }
  QTreeWidget* DataTree() { return m_pDlg->findChild<QTreeWidget*>("m_treeData"); }
  void SelectWell(const char* pszName) {
    QTreeWidgetItem* pItem = FindTopLevel(WellTree(), QString::fromUtf8(pszName));
    ASSERT_NE(pItem, nullptr) << pszName;
    WellTree()->setCurrentItem(pItem);
  }
  std::vector<std::string> DataLines() {
    std::vector<std::string> arrLines;
    for (int i = 0; i < DataTree()->topLevelItemCount(); ++i) Flatten(DataTree()->topLevelItem(i), 0, arrLines);
    return arrLines;
  }

  CTempDir m_dir;
  CProfile m_profile{m_dir.File("LITHOVAR32.INI")};
  CStoreSettings m_settings;
  CRecordingMessageService m_messages;
  CScriptedDialogRunner m_runner;
  CHelpLauncher m_help{m_dir.File("Quorvel Manual.chm"), m_messages, [](const QUrl&) { return true; }};
  std::unique_ptr<CTestStoreProcess> m_pStore;
  std::unique_ptr<CStoreStack> m_pStack;
  std::unique_ptr<CQuorvelDlg> m_pDlg;
};

TEST_F(DataTreeWindowTest, SelectingAWellListsItsDataUntickedAndShowsDefaultSettings) {
  SelectWell("Name: NO 15/9-F-4");
  ASSERT_NE(m_pDlg->m_pCurrentWell, nullptr);
  EXPECT_EQ(m_pDlg->m_pCurrentWell->uid, kVolveF4);
  EXPECT_EQ(Field("m_editMaxLogFetched"), "-1");
  EXPECT_EQ(Field("m_editMaxSurveyFetched"), "-1");
  EXPECT_EQ(Field("m_editDataLagDepth"), "20");
  EXPECT_EQ(m_pDlg->m_strWellInfo.rfind("Name: NO 15/9-F-4\nAPI: \nOperator: ", 0), 0u) << m_pDlg->m_strWellInfo;

  std::vector<std::string> arrLines = DataLines();
  ASSERT_EQ(arrLines.size(), 5u + 41u);  // 42 curves less the index curve "Depth"
  const std::string strIds = std::string("uidWell:") + kVolveF4 + " uidWellbore:dbffce7a-74d8-4443-8b7e-b937e5fede95";
  EXPECT_EQ(arrLines[0], "NO 15/9-F-4 API#: ");
  EXPECT_EQ(arrLines[2], "    rig--" + strIds + " uid:2TLII33");
  EXPECT_EQ(arrLines[4], "    log--" + strIds + " uid:48VIRG33");
  EXPECT_EQ(arrLines[5], "      FLOWOUT-- Mud Flow Out: uid:FLOWOUT");
  QTreeWidgetItem* pWell = DataTree()->topLevelItem(0);
  EXPECT_TRUE(pWell->flags() & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(pWell->flags() & Qt::ItemIsAutoTristate);
  EXPECT_FALSE(pWell->isExpanded());
  EXPECT_TRUE(m_messages.Shown().empty());
  // Long texts can be read whole: a tooltip with the text and, where the store named the object,
  // its name; the tree scrolls sideways instead of cutting texts off.
  QTreeWidgetItem* pRig = pWell->child(0)->child(0);
  EXPECT_EQ(pRig->toolTip(0).toStdString().rfind(arrLines[2].substr(4) + "\n", 0), 0u) << pRig->toolTip(0).toStdString();
  EXPECT_GT(pRig->toolTip(0).size(), static_cast<qsizetype>(arrLines[2].size() - 4 + 1));
  EXPECT_EQ(pWell->child(0)->child(2)->child(0)->toolTip(0).toStdString(), "FLOWOUT-- Mud Flow Out: uid:FLOWOUT");
  EXPECT_FALSE(DataTree()->header()->stretchLastSection());
  EXPECT_EQ(DataTree()->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
}

TEST_F(DataTreeWindowTest, SavedSettingsOfTheWellAreShownAndChildItemsSelectNothing) {
  ASSERT_TRUE(m_profile.WriteProfileString(kVolveF4, "maxLog", "1,234.50").IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(kVolveF4, "maxTraj", "987.25").IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(kVolveF4, "BHA", "15.00").IsOk());
  SelectWell("Name: NO 15/9-F-4");
  EXPECT_EQ(Field("m_editMaxLogFetched"), "1234.5");
  EXPECT_EQ(Field("m_editMaxSurveyFetched"), "987.25");
  EXPECT_EQ(Field("m_editDataLagDepth"), "15");

  int nRequests = m_pStore->RequestCount();
  QTreeWidgetItem* pWell = WellTree()->currentItem();
  WellTree()->setCurrentItem(pWell->child(0));  // "UID: ..."
  WellTree()->setCurrentItem(pWell->child(1));  // "API: ..."
  EXPECT_EQ(m_pStore->RequestCount(), nRequests) << "only a Name: item selects a well";
  EXPECT_EQ(m_pDlg->m_strSelectedWellItem, "Name: NO 15/9-F-4");
}

TEST_F(DataTreeWindowTest, TicksStayOnTheirItemAndCheckSelectionFreezesThem) {
  SelectWell("Name: 6507/7-A-42");
  QTreeWidgetItem* pWellbore = DataTree()->topLevelItem(0)->child(0);
  ASSERT_NE(pWellbore, nullptr);
  ASSERT_EQ(pWellbore->childCount(), 3);
  QTreeWidgetItem* pLog = pWellbore->child(2);
  ASSERT_GE(pLog->childCount(), 2);
  pWellbore->setCheckState(0, Qt::Checked);
  EXPECT_EQ(pWellbore->child(0)->checkState(0), Qt::Unchecked) << "a tick never spreads to the children";
  pLog->child(0)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(pLog->checkState(0), Qt::Unchecked) << "nor to the parent";
  pLog->child(1)->setCheckState(0, Qt::Checked);

  EXPECT_FALSE(m_pDlg->CheckSelection());
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kLogParentRequired});

  m_messages.Clear();
  pLog->setCheckState(0, Qt::Checked);
  pWellbore->child(0)->setCheckState(0, Qt::Checked);
  pWellbore->child(1)->setCheckState(0, Qt::Checked);
  ASSERT_TRUE(m_pDlg->CheckSelection());
  EXPECT_TRUE(m_messages.Shown().empty());
  const CUpdateObject& update = m_pDlg->m_update;
  EXPECT_EQ(update.m_pWell, m_pDlg->m_pCurrentWell);
  EXPECT_EQ(update.m_strWellboreUid, "B-01");
  EXPECT_EQ(update.m_strRigUid, "xr31");
  EXPECT_EQ(update.m_arrTrajectoryUids, std::vector<std::string>{"pe84e"});
  EXPECT_EQ(update.m_strLogUid, "f34a");
  // The log indexes on Mdepth, which is not offered: its first two curves are Vdepth and Bit Dist.
  EXPECT_EQ(update.m_arrCurves, (std::vector<CCurveSelection>{{"Vdepth", "lci-2"}, {"Bit Dist", "lci-3"}}));
  EXPECT_EQ(CFollowProgress::Text(update.m_progress.LogMark()), "-1.00");
  EXPECT_EQ(CFollowProgress::Text(update.m_progress.TrajectoryMark()), "-1.00");
}

// A real well without an API number is frozen like any other: it is followed by its uid.
TEST_F(DataTreeWindowTest, AStoreWellWithoutApiNumberIsFrozenLikeAnyOther) {
  SelectWell("Name: NO 15/9-F-4");
  ASSERT_TRUE(m_pDlg->m_pCurrentWell->numAPI.empty());
  EXPECT_EQ(DataTree()->topLevelItem(0)->text(0), "NO 15/9-F-4 API#: ");
  DataTree()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(m_pDlg->CheckSelection());
  EXPECT_TRUE(m_messages.Shown().empty());
  EXPECT_EQ(m_pDlg->m_update.m_pWell, m_pDlg->m_pCurrentWell);
  EXPECT_EQ(m_pDlg->m_update.m_strWellboreUid, "dbffce7a-74d8-4443-8b7e-b937e5fede95");
}

// Over scripted answers, so the store can offer a uid no real store here has.
class DataTreeUidTest : public CQuorvelDlgFixture {};

TEST_F(DataTreeUidTest, AUidThatCannotNameASectionIsReportedAndTheSettingsFileIsLeftAlone) {
  CProfile profile(m_dir.File("LITHOVAR32.INI"));
  Dlg().SetProfile(&profile);
  m_transport.QueueReply(storereplies::VersionReplyWith("1.4.1.1"));
  m_transport.QueueReply(storereplies::CapabilitiesReply({"well"}));
  m_transport.QueueReply(storereplies::WellsReply({{"w]1", "Odd", "42", "", "", ""}}));
  Dlg().OnConnect();
  // The fields hold another well's marks when the odd well is selected.
  Dlg().m_dMaxLogFetched = 7;
  Dlg().m_dMaxSurveyFetched = 8;
  Dlg().m_dDataLagDepth = 9;
  m_messages.Clear();

  WellTree()->setCurrentItem(WellTree()->topLevelItem(0));
  ASSERT_NE(Dlg().m_pCurrentWell, nullptr);
  EXPECT_EQ(Dlg().m_pCurrentWell->uid, "w]1");
  ASSERT_FALSE(m_messages.Shown().empty());
  EXPECT_EQ(m_messages.Shown()[0].strText, std::string(kText::kWellUidNoSection) + "w]1");
  // Start would freeze whatever the fields hold for this well, so they show the defaults.
  EXPECT_EQ(Dlg().m_dMaxLogFetched, -1);
  EXPECT_EQ(Dlg().m_dMaxSurveyFetched, -1);
  EXPECT_EQ(Dlg().m_dDataLagDepth, 20);
  EXPECT_FALSE(std::filesystem::exists(profile.Path()));
}

}  // namespace
