// Connect from the window against the real HTTPS test store on loopback, typed in as an operator
// would: the demo wells arrive sorted with five children each and non-ASCII names intact, and a
// wrong password ends in the store's refusal and the version message, with no wells.
#include <gtest/gtest.h>

#include <memory>

#include "quorveldlgfixture.h"
#include "teststoreprocess.h"
#include "witsml/storestack.h"

namespace {

class ConnectStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pStore = std::make_unique<CTestStoreProcess>();
    ASSERT_TRUE(m_pStore->IsRunning()) << m_pStore->StartError();
    m_settings.strCaBundle = m_pStore->CaFile();
    m_settings.nConnectTimeoutSeconds = 10;
    m_settings.nStallTimeoutSeconds = 10;
    m_settings.strTransportLogPath = m_dir.File("witlog.txt");
    m_pStack = std::make_unique<CStoreStack>(m_settings);
    m_pDlg = std::make_unique<CQuorvelDlg>(m_pStack->Session(), m_messages, m_runner, m_help);
  }
  void Type(const char* szName, const std::string& strText) {
    m_pDlg->findChild<QLineEdit*>(szName)->setText(QString::fromStdString(strText));
  }
  QTreeWidget* WellTree() { return m_pDlg->findChild<QTreeWidget*>("m_treeWells"); }
  std::string Log() const { return ReadWholeFile(m_settings.strTransportLogPath); }

  CTempDir m_dir;
  CStoreSettings m_settings;
  CRecordingMessageService m_messages;
  CScriptedDialogRunner m_runner;
  CHelpLauncher m_help{m_dir.File("Quorvel Manual.chm"), m_messages, [](const QUrl&) { return true; }};
  std::unique_ptr<CTestStoreProcess> m_pStore;
  std::unique_ptr<CStoreStack> m_pStack;
  std::unique_ptr<CQuorvelDlg> m_pDlg;
};

TEST_F(ConnectStoreTest, ListsDemoWellsSortedWithFiveChildrenAndNamesIntact) {
  Type("m_editServer", m_pStore->Server());
  Type("m_editUserID", "demo");
  Type("m_editPassword", "demo");
  m_pDlg->OnConnect();
  ASSERT_TRUE(m_messages.Shown().empty()) << m_messages.Texts()[0] << Log();
  EXPECT_NE(m_pDlg->m_strVersion.find("1.4.1.1"), std::string::npos);

  QTreeWidget* pTree = WellTree();
  ASSERT_GE(pTree->topLevelItemCount(), 4);
  bool bUtf8Well = false;
  bool bEnergisticsWell = false;
  for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* pItem = pTree->topLevelItem(i);
    SCOPED_TRACE(pItem->text(0).toStdString());
    EXPECT_TRUE(pItem->text(0).startsWith("Name: "));
    ASSERT_EQ(pItem->childCount(), 5);
    const char* arrPrefixes[] = {"UID: ", "API: ", "Location: ", "Status: ", "Operator: "};
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(pItem->child(j)->text(0).startsWith(arrPrefixes[j]));
    if (i > 0) {
      EXPECT_LE(pTree->topLevelItem(i - 1)->text(0).compare(pItem->text(0), Qt::CaseInsensitive), 0);
    }
    if (pItem->text(0) == QString::fromUtf8("Name: Snøhvit Ærø-1")) bUtf8Well = true;
    if (pItem->text(0) == "Name: 6507/7-A-42") {
      bEnergisticsWell = true;
      EXPECT_EQ(pItem->child(0)->text(0), "UID: w-12");
    }
  }
  EXPECT_TRUE(bUtf8Well);
  EXPECT_TRUE(bEnergisticsWell);
  auto* pList = m_pDlg->findChild<QListWidget*>("m_listDataObjects");
  EXPECT_GT(pList->count(), 0);
  EXPECT_TRUE(pList->findItems("well", Qt::MatchExactly).size() == 1);
}

// A wrong or empty user ID, or a wrong password: one box that says the store refused them, with
// its icon, and nothing listed.
TEST_F(ConnectStoreTest, RefusedCredentialsAreOneBoxWithTheReasonAndListNothing) {
  const std::pair<const char*, const char*> arrCases[] = {
      {"demo", "not-the-password"},
      {"", "demo"},
      {"nobody", "demo"},
  };
  Type("m_editServer", m_pStore->Server());
  for (const auto& [szUser, szPassword] : arrCases) {
    SCOPED_TRACE(std::string("user ID '") + szUser + "', password '" + szPassword + "'");
    m_messages.Clear();
    int nRequestsBefore = m_pStore->RequestCount();
    Type("m_editUserID", szUser);
    Type("m_editPassword", szPassword);
    m_pDlg->OnConnect();
    ASSERT_EQ(m_messages.Texts(), std::vector<std::string>{"Cannot find WITSML Version\nThe store refused the user ID "
                                                           "or password (HTTP 401)."});
    EXPECT_EQ(m_messages.Shown()[0].eIcon, EMessageIcon::Warning);
    EXPECT_EQ(WellTree()->topLevelItemCount(), 0);
    // Nothing after the refused version request (HTTP authentication may have asked twice).
    for (int n = nRequestsBefore + 1; n <= m_pStore->RequestCount(); ++n)
      EXPECT_NE(m_pStore->RequestBody(n).find("WMLS_GetVersion"), std::string::npos) << n;
  }
}

}  // namespace
