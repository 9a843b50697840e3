// The update cycle in the main window, headless, against the HTTPS test store and a real SQLite
// database through unixODBC: Start (Select Well through the dialog runner, the checks in their
// order, "BHA", the timer period, the nine controls), passes fired by a test-driven timer, Stop,
// the transfer log in the pane and its file, and the refresh notice reaching the companion
// stand-in through the real socket transport. Store wells without an API number or a name are
// started and followed; one without a uid is refused before Select Well. Then the faults an
// operator met: an interval the timer should never see, a pass's failure box left open (a tick
// closes it; a night of store outages never holds the window up), Enter closing the window, closing a running transfer unasked, selection files that fail silently, and
// messages hidden by the query. Last, the log streamed from the ETP test peer beside the cycle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "childprocess.h"
#include "etppeerprocess.h"
#include <sys/stat.h>
#include "common/profile.h"
#include "common/texts.h"
#include "transfer/welllock.h"
#include "dde/companionlink.h"
#include "importtestrig.h"
#include "recordingmessageservice.h"
#include "scripteddialogrunner.h"
#include "tempdir.h"
#include "transfer/storemessages.h"
#include "transfer/transferlog.h"
#include "ui/helplauncher.h"
#include "ui/messagedlg.h"
#include "ui/passfailurebox.h"
#include "ui/quorveldlg.h"
#include "ui/updatetimer.h"
#include "ui/wellselect/welllistdlg.h"

namespace {

constexpr char kWell[] = "w-12";
constexpr char kWellName[] = "6507/7-A-42";
constexpr char kWellbore[] = "B-01";
constexpr char kTrajectory[] = "pe84e";

// The cycle's timer, ticked by the test.
class CManualTimer : public CUpdateTimer {
 public:
  void Start(int nPeriodMs) override {
    m_bActive = true;
    m_nPeriod = nPeriodMs;
  }
  void Stop() override { m_bActive = false; }
  bool IsActive() const override { return m_bActive; }
  int Period() const override { return m_nPeriod; }
  void Fire() { Tick(); }

 private:
  bool m_bActive = false;
  int m_nPeriod = 0;
};

// The program's own timer with its minutes made short: a minute of the interval lasts 50 ms.
class CFastQtTimer : public CUpdateTimer {
 public:
  static constexpr int kScale = 1200;
  CFastQtTimer() { m_timer.SetOnTick([this] { Tick(); }); }
  void Start(int nPeriodMs) override { m_timer.Start(nPeriodMs / kScale); }
  void Stop() override { m_timer.Stop(); }
  bool IsActive() const override { return m_timer.IsActive(); }
  int Period() const override { return m_timer.Period() * kScale; }

 private:
  CQtUpdateTimer m_timer;
};

// Records messages like the recording service; a test can run something while the next box is
// open, as the operator's event loop would deliver a timer tick then.
class CInterruptedMessages : public CRecordingMessageService {
 public:
  EMessageAnswer Show(const CMessage& message) override {
    std::function<void()> whileOpen = std::move(m_whileOpen);
    m_whileOpen = nullptr;
    EMessageAnswer answer = CRecordingMessageService::Show(message);
    if (whileOpen) whileOpen();
    return answer;
  }
  std::function<void()> m_whileOpen;
};

class UpdateCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pRig = MakeRig();
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    m_pDlg = std::make_unique<CQuorvelDlg>(m_pRig->Session(), m_messages, m_runner, m_help);
    m_pDlg->SetDatabase(&m_pRig->Database());
    m_pDlg->SetProfile(&m_pRig->Profile());
    m_pDlg->SetCompanionNotifier([this](const std::string& strUWI) {
      m_arrNotices.push_back(strUWI);
      return m_notify ? m_notify(strUWI) : true;
    });
    auto pTimer = std::make_unique<CManualTimer>();
    m_pTimer = pTimer.get();
    m_pDlg->SetUpdateTimer(std::move(pTimer));
    m_pDlg->SetTransferLog(std::make_unique<CTransferLog>(m_dir.File("state/quorvel")));
    Edit("m_editPassword")->setText("demo");
    m_strUWI = CImportTestRig::NewUWI("CYCLE");
    m_pRig->Exec("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES ('" + m_strUWI + "', 'Cycle test')");
  }

  // The store and database the window works on: the demo data and the SQLite test database.
  virtual std::unique_ptr<CImportTestRig> MakeRig() {
    return std::make_unique<CImportTestRig>(EStoreData::Demo, EDriver::SQLite);
  }

  template <class TWidget = QWidget>
  TWidget* Find(const char* szName) {
    auto* pWidget = m_pDlg->findChild<TWidget*>(QString::fromLatin1(szName));
    EXPECT_NE(pWidget, nullptr) << "no control named " << szName;
    return pWidget;
  }
  QLineEdit* Edit(const char* szName) { return Find<QLineEdit>(szName); }
  QPushButton* StartButton() { return Find<QPushButton>("m_btnStart"); }
  QTreeWidget* DataTree() { return Find<QTreeWidget>("m_treeData"); }

  // Connect, select the demo well in the well tree (which lists its data) and tick the first
  // wellbore and, by kind, what the test wants.
  void ConnectAndTick(bool bTrajectory, bool bLog, bool bRig) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndSelect(kWell));
    ASSERT_EQ(DataTree()->topLevelItem(0)->child(0)->data(0, CQuorvelDlg::kRoleUid).toString(), kWellbore);
    TickFirstWellbore(bTrajectory, bLog, bRig);
  }
  // Connect and select the store well of strUid in the well tree, which lists its data.
  void ConnectAndSelect(const std::string& strUid) {
    m_pDlg->OnConnect();
    ASSERT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
    QTreeWidget* pWells = Find<QTreeWidget>("m_treeWells");
    for (int i = 0; i < pWells->topLevelItemCount(); ++i) {
      QTreeWidgetItem* pItem = pWells->topLevelItem(i);
      size_t nIndex = pItem->data(0, CQuorvelDlg::kRoleWellIndex).toULongLong();
      if (m_pDlg->m_arrWells.at(nIndex).uid == strUid) pWells->setCurrentItem(pItem);
    }
    ASSERT_NE(m_pDlg->m_pCurrentWell, nullptr);
    ASSERT_EQ(m_pDlg->m_pCurrentWell->uid, strUid);
    ASSERT_EQ(DataTree()->topLevelItemCount(), 1);
    ASSERT_NE(DataTree()->topLevelItem(0)->child(0), nullptr);
  }
  // Ticks the first wellbore and, by kind, what the test wants under it.
  void TickFirstWellbore(bool bTrajectory, bool bLog, bool bRig) {
    QTreeWidgetItem* pWellbore = DataTree()->topLevelItem(0)->child(0);
    pWellbore->setCheckState(0, Qt::Checked);
    for (int i = 0; i < pWellbore->childCount(); ++i) {
      QTreeWidgetItem* pItem = pWellbore->child(i);
      auto eKind = static_cast<EDataKind>(pItem->data(0, CQuorvelDlg::kRoleKind).toInt());
      bool bTick = (eKind == EDataKind::Trajectory && bTrajectory) || (eKind == EDataKind::Log && bLog) ||
                   (eKind == EDataKind::Rig && bRig);
      pItem->setCheckState(0, bTick ? Qt::Checked : Qt::Unchecked);
      for (int j = 0; j < pItem->childCount(); ++j) pItem->child(j)->setCheckState(0, bTick ? Qt::Checked : Qt::Unchecked);
    }
  }
  // The next Select Well window chooses the test's database well with OK; then runs after.
  void QueueChooseWell(std::function<void()> after = nullptr) {
    m_runner.Queue([this, after](QDialog& dialog) {
      auto& dlg = static_cast<CWellListDlg&>(dialog);
      auto* pList = dlg.findChild<QTreeWidget*>("m_listWells");
      for (int i = 0; i < pList->topLevelItemCount(); ++i)
        pList->topLevelItem(i)->setSelected(pList->topLevelItem(i)->text(0).toStdString() == m_strUWI);
      dlg.OnClickWellList();
      dlg.OnOK();
      if (after) after();
      return dlg.result();
    });
  }
  std::vector<std::string> PaneLines() {
    std::vector<std::string> arrLines;
    for (const QString& strLine : Find<QPlainTextEdit>("m_editTransferLog")->toPlainText().split('\n'))
      arrLines.push_back(strLine.toStdString());
    return arrLines;
  }
  static int CountContaining(const std::vector<std::string>& arrLines, const std::string& strPart) {
    int nCount = 0;
    for (const std::string& strLine : arrLines) nCount += strLine.find(strPart) != std::string::npos;
    return nCount;
  }
  // The texts of the update passes' failure boxes, in the order they were run.
  std::vector<std::string> PassBoxTexts() const {
    std::vector<std::string> arrTexts;
    for (const CScriptedDialogRunner::CRun& run : m_runner.Runs())
      if (run.strName == "CPassFailureBox") arrTexts.push_back(run.strText);
    return arrTexts;
  }
  static std::vector<std::string> SplitLines(const std::string& strText) {
    std::vector<std::string> arrLines;
    for (size_t nStart = 0, nEnd; (nEnd = strText.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
      arrLines.push_back(strText.substr(nStart, nEnd - nStart));
    return arrLines;
  }
  int CountShown(const std::string& strText) {
    int nCount = 0;
    for (const std::string& strShown : m_messages.Texts()) nCount += strShown == strText;
    return nCount;
  }
  std::string PassLinePrefix() const { return std::string("well ") + kWellName + " (" + kWell + "): " + m_strUWI + ": "; }

  CTempDir m_dir;
  CInterruptedMessages m_messages;
  CScriptedDialogRunner m_runner;
  CHelpLauncher m_help{m_dir.File("Quorvel Manual.chm"), m_messages, [](const QUrl&) { return true; }};
  std::unique_ptr<CImportTestRig> m_pRig;
  std::unique_ptr<CQuorvelDlg> m_pDlg;
  CManualTimer* m_pTimer = nullptr;
  std::string m_strUWI;
  std::vector<std::string> m_arrNotices;
  std::function<bool(const std::string&)> m_notify;
};

// The controls Start disables, and a few that must stay usable while running.
const char* const kFrozenControls[] = {"m_listDataObjects",   "m_treeData",          "m_treeWells",
                                       "m_btnConnect",        "m_btnLoadSelection",  "m_btnSaveSelection",
                                       "m_editUpdateInterval", "m_editMaxLogFetched", "m_editMaxSurveyFetched"};
const char* const kLiveControls[] = {"m_editServer", "m_editUserID", "m_editPassword", "m_editDataLagDepth",
                                     "m_btnExit",    "m_btnStart",   "m_menuBar"};

TEST_F(UpdateCycleTest, StartPassesOnEveryTickStopAndTheLogShowsEachPass) {
  // The companion stand-in in its own process, reached through the real socket transport.
  CTempDir ddeDir;
  ::setenv("QUORVEL_DDE_DIR", ddeDir.File("dde").c_str(), 1);
  std::string strCompanionLog = m_dir.File("companion.log");
  CChildProcess companion;
  ASSERT_TRUE(companion.Start({BinPath("quorvel-companion"), "--log", strCompanionLog}));
  ASSERT_TRUE(companion.WaitReady());
  CCompanionLink link("QUORVELCYCLETEST");
  ASSERT_TRUE(link.InitDdeClient().IsOk());
  m_notify = [&link](const std::string& strUWI) { return link.NotifyCompanion(strUWI); };

  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(true, true, true));
  // Every answer the store gives from now on holds two more stations and three more log rows.
  m_pRig->Store().SetControl(R"({"grow": {"stations": 2, "rows": 3}})");
  QueueChooseWell();
  StartButton()->click();

  ASSERT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_EQ(m_runner.Runs()[0].strClass, "CWellListDlg");
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
  EXPECT_EQ(StartButton()->text(), "Stop");
  EXPECT_TRUE(m_pTimer->IsActive());
  EXPECT_EQ(m_pTimer->Period(), 300000);
  EXPECT_EQ(m_pDlg->GetSelectedUWI(), m_strUWI);
  EXPECT_EQ(m_pRig->Setting(kWell, "BHA"), "20.00");
  for (const char* szName : kFrozenControls) EXPECT_FALSE(Find(szName)->isEnabled()) << szName;
  for (const char* szName : kLiveControls) EXPECT_TRUE(Find(szName)->isEnabled()) << szName;

  // The first pass ran at once; each tick runs one more, and each finds the store's new rows.
  std::vector<size_t> arrStations = {m_pRig->ReadStations(m_strUWI, kTrajectory).size()};
  EXPECT_GT(arrStations.back(), 0u);
  EXPECT_EQ(m_arrNotices, std::vector<std::string>{m_strUWI});
  std::string strMaxLog = Edit("m_editMaxLogFetched")->text().toStdString();
  for (int nTick = 1; nTick <= 2; ++nTick) {
    SCOPED_TRACE(nTick);
    m_pTimer->Fire();
    EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
    EXPECT_EQ(m_arrNotices.size(), static_cast<size_t>(nTick + 1));
    arrStations.push_back(m_pRig->ReadStations(m_strUWI, kTrajectory).size());
    EXPECT_GT(arrStations.back(), arrStations[arrStations.size() - 2]);
    std::string strNewMaxLog = Edit("m_editMaxLogFetched")->text().toStdString();
    EXPECT_GT(std::stod(strNewMaxLog), std::stod(strMaxLog)) << "the log mark shown advances with the samples";
    strMaxLog = strNewMaxLog;
  }
  EXPECT_EQ(m_pRig->Setting(kWell, "maxLog"), QString::number(std::stod(strMaxLog), 'f', 2).toStdString());

  if (const char* szShot = std::getenv("QUORVEL_SCREENSHOT")) {
    // The manual's picture: the window as the operator sees it after a few passes, still running.
    m_pDlg->resize(900, 640);
    DataTree()->expandAll();
    m_pDlg->show();
    QTest::qWait(50);
    EXPECT_TRUE(m_pDlg->grab().save(QString::fromLocal8Bit(szShot)));
  }

  StartButton()->click();  // Stop
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_FALSE(m_pTimer->IsActive());
  for (const char* szName : kFrozenControls) EXPECT_TRUE(Find(szName)->isEnabled()) << szName;
  m_pTimer->Fire();  // a tick already queued when Stop came runs nothing
  EXPECT_EQ(m_arrNotices.size(), 3u);

  // The companion saw one refresh notice per pass.
  std::vector<std::string> arrEvents;
  for (int nTry = 0; nTry < 300 && CountContaining(arrEvents, "disconnect") < 3; ++nTry) {
    arrEvents.clear();
    std::string strLog = std::filesystem::exists(strCompanionLog) ? ReadWholeFile(strCompanionLog) : "";
    for (size_t nStart = 0, nEnd; (nEnd = strLog.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
      arrEvents.push_back(strLog.substr(nStart, nEnd - nStart));
    if (CountContaining(arrEvents, "disconnect") < 3) QTest::qWait(50);
  }
  EXPECT_EQ(CountContaining(arrEvents, "request UWI " + m_strUWI), 3);

  // The pane and the file hold the start, three passes with their details, and the stop.
  std::vector<std::string> arrPane = PaneLines();
  EXPECT_EQ(CountContaining(arrPane, PassLinePrefix()), 3) << ::testing::PrintToString(arrPane);
  EXPECT_EQ(CountContaining(arrPane, "    Trajectory " + std::string(kTrajectory) + ": "), 3);
  EXPECT_EQ(CountContaining(arrPane, "Started: well " + std::string(kWellName)), 1);
  EXPECT_EQ(CountContaining(arrPane, "  Stopped"), 1);
  std::string strFile = ReadWholeFile(m_dir.File("state/quorvel/transfer.log"));
  for (const std::string& strLine : arrPane) {
    if (!strLine.empty()) {
      EXPECT_NE(strFile.find(strLine + "\n"), std::string::npos) << strLine;
    }
  }
  std::string strStatus = Find<QLabel>("m_labelStatus")->text().toStdString();
  EXPECT_EQ(strStatus.rfind("Stopped - last pass ", 0), 0u) << strStatus;

  companion.Stop();
  ::unsetenv("QUORVEL_DDE_DIR");
}

struct CIntervalCase {
  const char* szName;
  const char* szTyped;
  int nPeriodMs;           // 0: Start refuses
  const char* szMessage;   // the field's own message when refused
};

// Wired to the real Qt timer, the cycle runs on its own: passes start from the timer's events
// while the window serves them, each finds the store's new rows, and Stop ends them.
TEST_F(UpdateCycleTest, TheRealTimerRunsPassesUntilStop) {
  auto pTimer = std::make_unique<CFastQtTimer>();
  CFastQtTimer* pFast = pTimer.get();
  m_pDlg->SetUpdateTimer(std::move(pTimer));
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(true, false, false));
  m_pRig->Store().SetControl(R"({"grow": {"stations": 2}})");
  QueueChooseWell();
  StartButton()->click();
  ASSERT_TRUE(pFast->IsActive());
  for (auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       m_arrNotices.size() < 4 && std::chrono::steady_clock::now() < tEnd;)
    QTest::qWait(20);
  EXPECT_GE(m_arrNotices.size(), 4u) << "the first pass and three the timer started";
  StartButton()->click();
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_FALSE(pFast->IsActive());
  const size_t nPasses = m_arrNotices.size();
  const size_t nStations = m_pRig->ReadStations(m_strUWI, kTrajectory).size();
  QTest::qWait(300);  // six periods: no pass runs after Stop
  EXPECT_EQ(m_arrNotices.size(), nPasses);
  EXPECT_EQ(m_pRig->ReadStations(m_strUWI, kTrajectory).size(), nStations);
  EXPECT_GE(nStations, 2 * nPasses) << "every pass found the store's two new stations";
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
}

// Unattended through an outage on the real timer: a pass the timer started fails and its box is
// left unanswered; the timer still fires, closes the box and runs the next pass, and once the
// database well is back the passes succeed again, the box never answered by anyone.
TEST_F(UpdateCycleTest, AFailureBoxNeverHoldsUpTheRealTimer) {
  auto pTimer = std::make_unique<CFastQtTimer>();
  m_pDlg->SetUpdateTimer(std::move(pTimer));
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(true, false, false));
  m_pRig->Store().SetControl(R"({"grow": {"stations": 2}})");
  QueueChooseWell();
  // Each box waits as a modal box does, serving events, until something closes it.
  int nBoxesClosedByTheTimer = 0;
  int nBoxesLeftOpen = 0;
  std::function<int(QDialog&)> unanswered = [&](QDialog& box) {
    for (auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         box.result() == 0 && std::chrono::steady_clock::now() < tEnd;)
      QTest::qWait(10);
    (box.result() == 0 ? nBoxesLeftOpen : nBoxesClosedByTheTimer) += 1;
    return box.result();
  };
  for (int n = 0; n < 20; ++n) m_runner.Queue(unanswered);
  StartButton()->click();
  ASSERT_EQ(m_arrNotices.size(), 1u);
  // The outage: the database well is gone, so every pass fails.
  const std::string strInsert = "INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES ('" + m_strUWI + "', 'Cycle test')";
  m_pRig->Exec("DELETE FROM LV_WELL WHERE UWI = '" + m_strUWI + "'");
  for (auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       nBoxesClosedByTheTimer < 3 && std::chrono::steady_clock::now() < tEnd;)
    QTest::qWait(20);
  EXPECT_GE(nBoxesClosedByTheTimer, 3) << "the timer closed each box and ran the next pass";
  // The well is back: passes run and succeed with nobody at the window.
  m_pRig->Exec(strInsert);
  const size_t nNotices = m_arrNotices.size();
  for (auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       m_arrNotices.size() < nNotices + 2 && std::chrono::steady_clock::now() < tEnd;)
    QTest::qWait(20);
  EXPECT_GE(m_arrNotices.size(), nNotices + 2) << "the passes after the outage ran";
  StartButton()->click();
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_EQ(nBoxesLeftOpen, 0);
}

TEST_F(UpdateCycleTest, IntervalBecomesThePeriodOrRefusesStartWithTheFieldsMessage) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, false));
  const CIntervalCase arrCases[] = {
      {"five minutes", "5", 300000, ""},
      {"lowest", "1", 60000, ""},
      {"highest", "1000", 60000000, ""},
      {"zero", "0", 0, "Enter an integer between 1 and 1000."},
      {"over the range", "1001", 0, "Enter an integer between 1 and 1000."},
      {"not a number", "ten", 0, "Enter an integer."},
  };
  for (const CIntervalCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    m_messages.Clear();
    size_t nRuns = m_runner.Runs().size();
    Edit("m_editUpdateInterval")->setText(row.szTyped);
    if (row.nPeriodMs != 0) QueueChooseWell();
    StartButton()->click();
    if (row.nPeriodMs == 0) {
      EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{row.szMessage});
      EXPECT_EQ(m_runner.Runs().size(), nRuns) << "nothing starts, not even the Select Well window";
      EXPECT_EQ(StartButton()->text(), "Start");
      EXPECT_FALSE(m_pTimer->IsActive());
      continue;
    }
    EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
    EXPECT_EQ(StartButton()->text(), "Stop");
    EXPECT_EQ(m_pTimer->Period(), row.nPeriodMs);
    StartButton()->click();
    EXPECT_FALSE(m_pTimer->IsActive());
  }
}

TEST_F(UpdateCycleTest, StartStopsEarlyInItsFixedOrder) {
  // Select Well cancelled: nothing changes.
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, false));
  StartButton()->click();  // no script: the window comes back cancelled
  EXPECT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_FALSE(m_pTimer->IsActive());
  EXPECT_TRUE(m_messages.Shown().empty());
  EXPECT_EQ(m_pRig->Setting(kWell, "BHA"), "<missing>") << "BHA is written only by a Start that passes its checks";

  // No wellbore ticked: the selection's own message after the Select Well window, and the chosen
  // UWI has already replaced the old one.
  DataTree()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
  QueueChooseWell();
  StartButton()->click();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kWellboreRequired});
  EXPECT_EQ(m_pDlg->GetSelectedUWI(), m_strUWI);
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_TRUE(m_arrNotices.empty());
}

TEST_F(UpdateCycleTest, NoWellSelectedComesAfterTheSelectWellWindow) {
  // A fresh window: connected, but no well chosen in the well tree.
  m_pDlg->OnConnect();
  QueueChooseWell();
  StartButton()->click();
  ASSERT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_EQ(m_runner.Runs()[0].strClass, "CWellListDlg");
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kNoWellSelected});
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_FALSE(m_pTimer->IsActive());

  // A well selected, then Connect again: the well is forgotten, and Start says so instead of
  // doing nothing.
  m_messages.Clear();
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, false));
  m_pDlg->OnConnect();
  ASSERT_EQ(m_pDlg->m_pCurrentWell, nullptr);
  QueueChooseWell();
  StartButton()->click();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kNoWellSelected});
  EXPECT_EQ(StartButton()->text(), "Start");
}

TEST_F(UpdateCycleTest, AStoreWellFollowedElsewhereRefusesStartAndStopLetsOthersFollowIt) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, false));
  const std::string strIni = m_pRig->Profile().Path();
  {
    // Another follower (as quorvel-cli sync would be) holds the store well.
    CWellLock other;
    ASSERT_EQ(other.Acquire(strIni, kWell, "OTHER-UWI"), CWellLock::EOutcome::Held) << other.Status().ToString();
    QueueChooseWell();
    StartButton()->click();
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("is already followed by process " + std::to_string(::getpid()) +
                                         " (into database well OTHER-UWI)"),
              std::string::npos)
        << m_messages.Texts()[0];
    EXPECT_EQ(StartButton()->text(), "Start");
    EXPECT_FALSE(m_pTimer->IsActive());
    EXPECT_TRUE(m_arrNotices.empty()) << "no pass runs for a well followed elsewhere";
  }
  m_messages.Clear();
  QueueChooseWell();
  StartButton()->click();
  ASSERT_EQ(StartButton()->text(), "Stop");
  CWellLock whileRunning;
  EXPECT_EQ(whileRunning.Acquire(strIni, kWell, "OTHER-UWI"), CWellLock::EOutcome::Busy);
  StartButton()->click();
  ASSERT_EQ(StartButton()->text(), "Start");
  CWellLock afterStop;
  EXPECT_EQ(afterStop.Acquire(strIni, kWell, "OTHER-UWI"), CWellLock::EOutcome::Held) << "Stop lets the well go";
}

TEST_F(UpdateCycleTest, MissingDatabaseWellIsReportedOncePerTickAndTheCycleGoesOn) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, true));
  // The well goes away after it was chosen, before the first pass looks it up.
  QueueChooseWell([this] { m_pRig->Exec("DELETE FROM LV_WELL WHERE UWI = '" + m_strUWI + "'"); });
  StartButton()->click();
  std::string strMissing = "Well " + m_strUWI + " not found";
  EXPECT_EQ(PassBoxTexts(), std::vector<std::string>{strMissing});
  m_pTimer->Fire();
  m_pTimer->Fire();
  EXPECT_EQ(PassBoxTexts(), std::vector<std::string>(3, strMissing));
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
  EXPECT_TRUE(m_pTimer->IsActive());
  EXPECT_TRUE(m_arrNotices.empty()) << "a stopped pass tells the companion nothing";
  EXPECT_EQ(CountContaining(PaneLines(), "    Failed: " + strMissing), 3);
}

TEST_F(UpdateCycleTest, LogFileThatCannotBeWrittenIsSaidOnceAndThePassesGoOn) {
  WriteWholeFile(m_dir.File("plain-file"), "x");
  m_pDlg->SetTransferLog(std::make_unique<CTransferLog>(m_dir.File("plain-file/quorvel")));
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, false));
  QueueChooseWell();
  StartButton()->click();
  m_pTimer->Fire();
  m_pTimer->Fire();
  EXPECT_EQ(m_arrNotices.size(), 3u);
  EXPECT_TRUE(m_messages.Shown().empty()) << "the log file is no reason for a message box";
  std::vector<std::string> arrPane = PaneLines();
  EXPECT_EQ(CountContaining(arrPane, PassLinePrefix()), 3);
  EXPECT_EQ(CountContaining(arrPane, kText::kTransferLogNotWritten), 1) << ::testing::PrintToString(arrPane);
  EXPECT_EQ(CountContaining(arrPane, "plain-file/quorvel"), 1);
  std::string strStatus = Find<QLabel>("m_labelStatus")->text().toStdString();
  EXPECT_NE(strStatus.find("transfer log file not written"), std::string::npos) << strStatus;
}

// A pass's failure box waits for nobody: the pass is in the pane and the log file before it
// opens, a tick that falls due while it is open closes it, and the missed pass runs right after
// it, once however many ticks fell due; never a pass inside another.
TEST_F(UpdateCycleTest, ATickClosesTheOpenFailureBoxAndThePassRunsRightAfter) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, true));
  QueueChooseWell([this] { m_pRig->Exec("DELETE FROM LV_WELL WHERE UWI = '" + m_strUWI + "'"); });
  std::string strMissing = "Well " + m_strUWI + " not found";
  int nPassesLoggedInBox = -1;
  int nPassesAfterTicks = -1;
  int nBoxResult = -1;
  m_runner.Queue([&](QDialog& box) {
    nPassesLoggedInBox = CountContaining(PaneLines(), PassLinePrefix());
    m_pTimer->Fire();
    m_pTimer->Fire();
    m_pTimer->Fire();
    nPassesAfterTicks = CountContaining(PaneLines(), PassLinePrefix());
    nBoxResult = box.result();
    return box.result();
  });
  StartButton()->click();
  EXPECT_EQ(nPassesLoggedInBox, 1) << "the pass is logged before its box opens";
  EXPECT_EQ(CountContaining(SplitLines(ReadWholeFile(m_dir.File("state/quorvel/transfer.log"))), PassLinePrefix()), 2);
  EXPECT_EQ(nPassesAfterTicks, 1) << "no second pass ran inside the first";
  EXPECT_EQ(nBoxResult, static_cast<int>(QMessageBox::Ok)) << "the tick closed the box";
  EXPECT_EQ(PassBoxTexts(), std::vector<std::string>(2, strMissing)) << "the missed ticks ran as one pass";
  EXPECT_EQ(CountContaining(PaneLines(), PassLinePrefix()), 2);

  // A tick during a pass that Stop ends inside its box runs nothing afterwards.
  m_runner.Queue([&](QDialog& box) {
    m_pTimer->Fire();
    StartButton()->click();
    return box.result();
  });
  m_pTimer->Fire();
  EXPECT_EQ(PassBoxTexts(), std::vector<std::string>(3, strMissing));
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
}

// A window left alone through a night of store outages (answers 503, then connections dropped,
// then 503 again): each failed pass is in the pane, the log file and the status line before its
// one box opens, with all of that pass's failures in that box; nobody answers, the next tick
// closes it and runs; once the store is back the passes transfer again.
TEST_F(UpdateCycleTest, ANightOfStoreOutagesNeverHoldsUpTheUnattendedWindow) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(true, true, false));
  const std::string strGrow = R"({"grow": {"stations": 2, "rows": 3}})";
  m_pRig->Store().SetControl(strGrow);
  QueueChooseWell();
  StartButton()->click();
  ASSERT_EQ(StartButton()->text(), "Stop");
  ASSERT_TRUE(m_runner.Runs().size() == 1u && PassBoxTexts().empty()) << ::testing::PrintToString(PassBoxTexts());
  size_t nStationsBefore = m_pRig->ReadStations(m_strUWI, kTrajectory).size();
  ASSERT_GT(nStationsBefore, 0u);

  const std::string arrNight[] = {R"({"fault": {"kind": "status", "status": 503, "body": "down for the night"}})",
                                  R"({"fault": {"kind": "drop"}})",
                                  R"({"fault": {"kind": "status", "status": 503, "body": "still down"}})"};
  const std::string strLogFile = m_dir.File("state/quorvel/transfer.log");
  struct CSeenInBox {
    std::string strText;
    int nPassLines = 0;
    int nPassLinesInFile = 0;
    std::vector<std::string> arrFailures;  // the failures the pane gives the last pass
    std::string strStatus;
    QDateTime timeOpened;
  };
  std::vector<CSeenInBox> arrSeen;
  const size_t nNight = std::size(arrNight);
  for (size_t i = 0; i < nNight; ++i) {
    m_runner.Queue([&, i](QDialog& box) {
      CSeenInBox seen;
      seen.strText = static_cast<QMessageBox&>(box).text().toStdString();
      std::vector<std::string> arrPane = PaneLines();
      seen.nPassLines = CountContaining(arrPane, PassLinePrefix());
      seen.nPassLinesInFile = CountContaining(SplitLines(ReadWholeFile(strLogFile)), PassLinePrefix());
      size_t nLast = 0;
      for (size_t n = 0; n < arrPane.size(); ++n)
        if (arrPane[n].find(PassLinePrefix()) != std::string::npos) nLast = n;
      const std::string strFailed = "    Failed: ";
      for (size_t n = nLast + 1; n < arrPane.size(); ++n)
        if (arrPane[n].rfind(strFailed, 0) == 0) seen.arrFailures.push_back(arrPane[n].substr(strFailed.size()));
      seen.strStatus = Find<QLabel>("m_labelStatus")->text().toStdString();
      seen.timeOpened = QDateTime::currentDateTime();
      arrSeen.push_back(seen);
      // Nobody answers; the store's state for the next pass, and its tick.
      m_pRig->Store().SetControl(i + 1 < nNight ? arrNight[i + 1] : strGrow);
      m_pTimer->Fire();
      return box.result();
    });
  }
  m_pRig->Store().SetControl(arrNight[0]);
  m_pTimer->Fire();

  ASSERT_EQ(arrSeen.size(), nNight) << "one box per failed pass";
  EXPECT_EQ(m_runner.PendingScripts(), 0u);
  for (size_t i = 0; i < nNight; ++i) {
    SCOPED_TRACE(i);
    const CSeenInBox& seen = arrSeen[i];
    EXPECT_EQ(seen.nPassLines, static_cast<int>(i) + 2) << "the failed pass is in the pane before its box opens";
    EXPECT_EQ(seen.nPassLinesInFile, static_cast<int>(i) + 2) << "and in the log file";
    ASSERT_GT(seen.arrFailures.size(), 1u) << "every step of the pass failed";
    EXPECT_EQ(seen.strText, CPassFailureBox::Text(seen.arrFailures)) << "all of the pass's failures in its one box";
    size_t nDue = seen.strStatus.find("next pass due ");
    ASSERT_NE(nDue, std::string::npos) << seen.strStatus;
    QDateTime timeDue = QDateTime::fromString(QString::fromStdString(seen.strStatus.substr(nDue + 14, 19)),
                                              QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_GT(timeDue, seen.timeOpened) << seen.strStatus;
  }
  EXPECT_EQ(PassBoxTexts().size(), nNight) << "the pass after the outage failed in nothing";
  EXPECT_EQ(StartButton()->text(), "Stop");
  EXPECT_EQ(CountContaining(PaneLines(), PassLinePrefix()), static_cast<int>(nNight) + 2);
  EXPECT_GT(m_pRig->ReadStations(m_strUWI, kTrajectory).size(), nStationsBefore) << "the morning's pass transferred";
  m_pTimer->Fire();
  EXPECT_EQ(PassBoxTexts().size(), nNight);
  EXPECT_EQ(CountContaining(PaneLines(), PassLinePrefix()), static_cast<int>(nNight) + 3);
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
  StartButton()->click();
}

TEST_F(UpdateCycleTest, EnterNeverClosesAndClosingARunningTransferAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, false));
  m_pDlg->show();
  QApplication::setActiveWindow(m_pDlg.get());
  for (QPushButton* pButton : m_pDlg->findChildren<QPushButton*>())
    EXPECT_FALSE(pButton->isDefault()) << pButton->objectName().toStdString() << " would take Enter from the fields";
  for (const char* szField : {"m_editPassword", "m_editUpdateInterval", "m_editDataLagDepth"}) {
    Edit(szField)->setFocus();
    QTest::keyClick(Edit(szField), Qt::Key_Return);
    QTest::keyClick(Edit(szField), Qt::Key_Enter);
    EXPECT_TRUE(m_pDlg->isVisible()) << szField;
  }
  QueueChooseWell();
  StartButton()->click();
  ASSERT_EQ(StartButton()->text(), "Stop");
  Edit("m_editPassword")->setFocus();
  QTest::keyClick(Edit("m_editPassword"), Qt::Key_Return);
  EXPECT_TRUE(m_pDlg->isVisible());
  EXPECT_TRUE(m_messages.Shown().empty());

  // Exit, the close box and Escape each ask; No keeps the window and the transfer.
  const std::pair<const char*, std::function<void()>> arrWays[] = {
      {"Exit", [this] { Find<QPushButton>("m_btnExit")->click(); }},
      {"close box", [this] { m_pDlg->close(); }},
      {"Escape", [this] { QTest::keyClick(m_pDlg.get(), Qt::Key_Escape); }},
  };
  for (const auto& [szWay, close] : arrWays) {
    SCOPED_TRACE(szWay);
    m_messages.Clear();
    m_messages.QueueAnswer(EMessageAnswer::No);
    close();
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].strText, kText::kConfirmCloseWhileRunning);
    EXPECT_EQ(m_messages.Shown()[0].eButtons, EMessageButtons::YesNo);
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_TRUE(m_pTimer->IsActive());
  }
  m_messages.Clear();
  m_messages.QueueAnswer(EMessageAnswer::Yes);
  m_pDlg->close();
  EXPECT_FALSE(m_pDlg->isVisible());
  EXPECT_FALSE(m_pTimer->IsActive()) << "closing ends the cycle with the window";
  EXPECT_EQ(StartButton()->text(), "Start");
}

TEST_F(UpdateCycleTest, SelectionFileRoundTripThroughTheFileWindows) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(true, true, false));
  auto ticks = [this] {
    std::vector<int> arrStates;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* pItem) {
      arrStates.push_back(pItem->checkState(0));
      for (int i = 0; i < pItem->childCount(); ++i) walk(pItem->child(i));
    };
    walk(DataTree()->topLevelItem(0));
    return arrStates;
  };
  std::vector<int> arrSaved = ticks();
  std::string strSettings = m_pRig->Profile().Path();

  m_runner.Queue([this](QDialog& dialog) {
    auto& dlg = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_EQ(dlg.windowTitle(), "Save WIT Settings File");
    EXPECT_EQ(dlg.nameFilters(), QStringList{"WIT Settings files (*.wst)"});
    EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dlg.testOption(QFileDialog::DontConfirmOverwrite));
    dlg.selectFile(QString::fromStdString(m_dir.File("follow")));
    return static_cast<int>(QDialog::Accepted);
  });
  m_pDlg->OnSaveSelection();
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
  std::string strFile = ReadWholeFile(m_dir.File("follow.wst"));
  EXPECT_NE(strFile.find("WB=B-01"), std::string::npos) << strFile;
  EXPECT_NE(strFile.find("TRAJ=pe84e"), std::string::npos) << strFile;
  EXPECT_EQ(m_pRig->Profile().Path(), strSettings);
  EXPECT_EQ(m_pRig->Setting("WITS Settings", "WB"), "<missing>") << "the settings file never holds the selection";

  // Everything unticked, then the file ticks the same items again.
  std::function<void(QTreeWidgetItem*)> untick = [&](QTreeWidgetItem* pItem) {
    pItem->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < pItem->childCount(); ++i) untick(pItem->child(i));
  };
  untick(DataTree()->topLevelItem(0));
  m_runner.Queue([this](QDialog& dialog) {
    auto& dlg = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_EQ(dlg.windowTitle(), "Open WIT Settings File");
    EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dlg.nameFilters(), QStringList{"WIT Settings files (*.wst)"});
    dlg.selectFile(QString::fromStdString(m_dir.File("follow.wst")));
    return static_cast<int>(QDialog::Accepted);
  });
  m_pDlg->OnLoadSelection();
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
  EXPECT_EQ(ticks(), arrSaved);

  // Cancelled windows change nothing.
  untick(DataTree()->topLevelItem(0));
  m_pDlg->OnLoadSelection();
  m_pDlg->OnSaveSelection();
  EXPECT_TRUE(m_messages.Shown().empty());
  EXPECT_EQ(m_runner.Runs().size(), 4u);
}

// A selection file that cannot be written, cannot be read or is no selection file at all (another
// program's settings, a picture) is refused with the reason and the path, and no tick changes.
TEST_F(UpdateCycleTest, SelectionFileThatCannotBeWrittenOrReadSaysWhyAndTicksNothing) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(true, true, false));
  WriteWholeFile(m_dir.File("other.ini"), "[General]\nDatabase Name=Lithovar Demo\n");
  WriteWholeFile(m_dir.File("picture.wst"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  struct CCase {
    const char* szName;
    bool bSave;
    std::string strPath;
    std::string strMessageStart;
  };
  const CCase arrCases[] = {
      {"save into a missing folder", true, m_dir.File("gone/follow.wst"), kText::kSelectionNotSaved},
      {"load a missing file", false, m_dir.File("missing.wst"), kText::kSelectionNotLoaded},
      {"load another program's settings", false, m_dir.File("other.ini"), kText::kSelectionNotLoaded},
      {"load a picture", false, m_dir.File("picture.wst"), kText::kSelectionNotLoaded},
  };
  auto ticks = [this] {
    std::vector<int> arrStates;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* pItem) {
      arrStates.push_back(pItem->checkState(0));
      for (int i = 0; i < pItem->childCount(); ++i) walk(pItem->child(i));
    };
    walk(DataTree()->topLevelItem(0));
    return arrStates;
  };
  const std::vector<int> arrTicks = ticks();
  for (const CCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    m_messages.Clear();
    m_runner.Queue([&row](QDialog& dialog) {
      dynamic_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(row.strPath));
      return static_cast<int>(QDialog::Accepted);
    });
    if (row.bSave) m_pDlg->OnSaveSelection();
    else m_pDlg->OnLoadSelection();
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    const std::string& strShown = m_messages.Shown()[0].strText;
    EXPECT_EQ(strShown.rfind(row.strMessageStart, 0), 0u) << strShown;
    EXPECT_NE(strShown.find(row.strPath), std::string::npos) << strShown;
    EXPECT_EQ(ticks(), arrTicks) << "a refused file ticks and unticks nothing";
  }
}

// A file naming a trajectory by a prefix of its uid and a rig the store no longer lists: nothing
// is ticked by a piece of its uid, and the entries that matched nothing are shown.
TEST_F(UpdateCycleTest, LoadSelectionShowsTheEntriesThatMatchNothing) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, false));
  std::string strPrefix = std::string(kTrajectory).substr(0, 4);
  WriteWholeFile(m_dir.File("old.wst"),
                 "[WITS Settings]\nWB=" + std::string(kWellbore) + "\nRIG=gone\nTRAJ=" + strPrefix + "\n");
  m_runner.Queue([this](QDialog& dialog) {
    dynamic_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(m_dir.File("old.wst")));
    return static_cast<int>(QDialog::Accepted);
  });
  m_pDlg->OnLoadSelection();
  ASSERT_EQ(m_messages.Shown().size(), 1u);
  const std::string& strShown = m_messages.Shown()[0].strText;
  EXPECT_EQ(strShown.rfind(kText::kSelectionPartlyLoaded, 0), 0u) << strShown;
  EXPECT_NE(strShown.find("rig gone "), std::string::npos) << strShown;
  EXPECT_NE(strShown.find("trajectory " + strPrefix + " "), std::string::npos) << strShown;
  QTreeWidgetItem* pWellbore = DataTree()->topLevelItem(0)->child(0);
  EXPECT_EQ(pWellbore->checkState(0), Qt::Checked);
  for (int i = 0; i < pWellbore->childCount(); ++i)
    EXPECT_EQ(pWellbore->child(i)->checkState(0), Qt::Unchecked) << pWellbore->child(i)->text(0).toStdString();
}

// A negative Data Lag Depth is refused with the field's message; Start goes on with the lag the
// field held before, so "BHA" never holds a negative value.
TEST_F(UpdateCycleTest, NegativeLagIsRefusedWithTheFieldsMessage) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, false));
  Edit("m_editDataLagDepth")->setText("-0.5");
  QueueChooseWell();
  StartButton()->click();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Enter a number not less than 0."});
  EXPECT_EQ(m_pRig->Setting(kWell, "BHA"), "20.00");
  StartButton()->click();
  m_messages.Clear();
  Edit("m_editDataLagDepth")->setText("0");
  QueueChooseWell();
  StartButton()->click();
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
  EXPECT_EQ(m_pRig->Setting(kWell, "BHA"), "0.00") << "a lag of 0 is a lag";
  StartButton()->click();
}

TEST_F(UpdateCycleTest, MessagesWindowShowsEveryMessageOfTheWellbore) {
  // What the store holds for the wellbore: one message at md 2000.00 and two deeper ones. A
  // query carrying the depth finds only the first.
  std::string strOldQuery = CStoreMessages::BuildQuery(kWell, kWellbore);
  strOldQuery.replace(strOldQuery.find("<md/>"), 5, "<md>2000.00</md>");
  CResult<CQueryAnswer> old = m_pRig->Query().GetFromStore("message", strOldQuery, EReturnElements::Requested);
  ASSERT_TRUE(old.IsOk()) << old.Status().ToString();
  EXPECT_EQ(CountContaining(CStoreMessages::FormatLines(old.Value().document), "md--"), 1);

  // Without a ticked wellbore the window does not open.
  m_pDlg->OnConnect();
  m_pDlg->OnViewMessages();
  EXPECT_TRUE(m_runner.Runs().empty());
  m_messages.Clear();

  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, false, false));
  m_messages.Clear();
  std::vector<std::string> arrShown;
  std::string strText;
  m_runner.Queue([&](QDialog& dialog) {
    auto& dlg = dynamic_cast<CMessageDlg&>(dialog);
    for (const QString& strLine : dlg.findChild<QPlainTextEdit*>("m_editMessages")->toPlainText().split('\n'))
      arrShown.push_back(strLine.toStdString());
    strText = dlg.MessageText();
    return static_cast<int>(QDialog::Accepted);
  });
  m_pDlg->OnViewMessages();
  ASSERT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_EQ(m_runner.Runs()[0].strTitle, "Messages");
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
  EXPECT_EQ(CountContaining(arrShown, "md--"), 3) << ::testing::PrintToString(arrShown);
  EXPECT_EQ(CountContaining(arrShown, "md--uom:ft--2000.00"), 1);
  EXPECT_EQ(CountContaining(arrShown, "md--uom:ft--3000"), 1);
  EXPECT_EQ(CountContaining(arrShown, "messageText----Connection made at 2000 ft"), 1);
  std::string strJoined;
  for (const std::string& strLine : arrShown) strJoined += strLine + "\r\n";
  EXPECT_EQ(strText, strJoined) << "the text holds the same lines, each ended by CR LF";
}

// ---- The pass on its own thread ----

// A long first pass: the demo log answered two rows at a time and every log request slowed, so one
// pass spans six pages and a few seconds.
constexpr char kLog[] = "f34a";
constexpr char kSlowPages[] = R"({"rowCap": 2, "fault": {"kind": "slow", "seconds": 0.15}, "faultType": "log"})";
const char* const kCurvesChecked[] = {"Vdepth", "ROP", "HKLD"};

// Calls whileRunning every few milliseconds while the window runs a pass, from the window's own
// event loop: it runs only if that loop is served during the pass. Nothing here waits on the pass.
class CDuringPass {
 public:
  CDuringPass(const CQuorvelDlg& dlg, std::function<void()> whileRunning) {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [&dlg, whileRunning] {
      if (dlg.IsPassRunning()) whileRunning();
    });
    m_timer.start();
  }

 private:
  QTimer m_timer;
};

class PassThreadTest : public UpdateCycleTest {
 protected:
  std::string Status() { return Find<QLabel>("m_labelStatus")->text().toStdString(); }
  // The running pass's log progress in the status line ("" when it shows none).
  std::string LogProgress() {
    std::string strStatus = Status();
    size_t nAt = strStatus.find(std::string(kText::kStatePassRunning) + ": log " + kLog + ": ");
    if (nAt == std::string::npos) return "";
    std::string strProgress = strStatus.substr(nAt + std::strlen(kText::kStatePassRunning) + 2);
    return strProgress.substr(0, strProgress.find(" - "));
  }
  // Each checked curve holds exactly the store's samples up to the log mark of the settings file,
  // the mark is the last index stored, and rows are left for a later pass.
  void ExpectWholePagesUpToTheMark() {
    m_pRig->Store().SetControl("{}");  // the store's whole log, for comparison
    std::string strMark = m_pRig->Setting(kWell, "maxLog");
    ASSERT_NE(strMark, "<missing>") << "no page was written";
    double dMark = std::stod(strMark);
    EXPECT_EQ(Edit("m_editMaxLogFetched")->text().toDouble(), dMark) << "the field shows the mark";
    for (const char* szCurve : kCurvesChecked) {
      SCOPED_TRACE(szCurve);
      std::vector<std::pair<double, double>> arrStore = m_pRig->StoreSamples(kWell, kWellbore, kLog, szCurve, 1.0);
      std::vector<std::pair<double, double>> arrPrefix;
      for (const auto& sample : arrStore)
        if (sample.first <= dMark + 0.005) arrPrefix.push_back(sample);
      EXPECT_LT(arrPrefix.size(), arrStore.size()) << "the pass ended before the log's end";
      std::vector<std::pair<double, double>> arrStored = m_pRig->ReadCurve(m_strUWI, szCurve).arrSamples;
      EXPECT_EQ(arrStored, arrPrefix);
      if (!arrStored.empty()) {
        EXPECT_NEAR(arrStored.back().first, dMark, 0.005);
      }
    }
  }
  void ExpectTheWholeLogStored() {
    m_pRig->Store().SetControl("{}");
    for (const char* szCurve : kCurvesChecked) {
      SCOPED_TRACE(szCurve);
      EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, szCurve).arrSamples,
                m_pRig->StoreSamples(kWell, kWellbore, kLog, szCurve, 1.0));
    }
    EXPECT_EQ(m_pRig->Setting(kWell, "maxLog"), "509.01");
  }
};

// While a long pass runs on its thread the window goes on serving its events: its timers fire, its
// status line shows the pass's progress page by page, a tick of the update timer that falls due is
// kept for one pass right after it (never a pass inside the pass), and Stored Data, which would use
// the database the pass holds, says to try again later.
TEST_F(PassThreadTest, ALongPassLeavesTheWindowServingEventsWithItsProgressInTheStatusLine) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, true, false));
  m_pRig->Store().SetControl(kSlowPages);
  int nServed = 0;
  std::vector<std::string> arrProgress;
  bool bTicked = false;
  int nPassLinesAtTicks = -1;
  CDuringPass during(*m_pDlg, [&] {
    ++nServed;
    std::string strProgress = LogProgress();
    if (!strProgress.empty() && (arrProgress.empty() || arrProgress.back() != strProgress))
      arrProgress.push_back(strProgress);
    if (!bTicked && !strProgress.empty()) {
      bTicked = true;
      m_pTimer->Fire();
      m_pTimer->Fire();
      nPassLinesAtTicks = CountContaining(PaneLines(), PassLinePrefix());
      m_pDlg->OnStoredData();
    }
  });
  QueueChooseWell();
  StartButton()->click();

  EXPECT_GT(nServed, 10) << "the window's event loop was served while the pass ran";
  ASSERT_TRUE(bTicked) << "no progress reached the status line";
  EXPECT_EQ(nPassLinesAtTicks, 0) << "no pass ran inside the running one";
  ASSERT_GE(arrProgress.size(), 2u) << ::testing::PrintToString(arrProgress);
  long long nRowsBefore = 0;
  for (const std::string& strProgress : arrProgress) {
    SCOPED_TRACE(strProgress);
    // "log f34a: 4 rows, index 203.0 of 509.01 m"
    long long nRows = std::stoll(strProgress.substr(strProgress.find(": ") + 2));
    EXPECT_GT(nRows, nRowsBefore);
    nRowsBefore = nRows;
    EXPECT_NE(strProgress.find(" rows, index "), std::string::npos);
    EXPECT_NE(strProgress.find(" of 509.01 m"), std::string::npos);
  }
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kWaitForPass});
  for (const CScriptedDialogRunner::CRun& run : m_runner.Runs()) EXPECT_NE(run.strClass, "CStoredDataDlg");
  EXPECT_EQ(CountContaining(PaneLines(), PassLinePrefix()), 2) << "the ticks ran as one pass after it";
  EXPECT_EQ(Status().find(kText::kStatePassRunning), std::string::npos) << Status();
  EXPECT_TRUE(PassBoxTexts().empty()) << ::testing::PrintToString(PassBoxTexts());
  ExpectTheWholeLogStored();
  StartButton()->click();  // Stop
  EXPECT_EQ(StartButton()->text(), "Start");
}

// Stop during a long first pass: the button says "Stopping..." and takes no click while the pass
// goes on to its next page, the well stays claimed till then; the pass ends there with its pages
// kept whole and its mark on the last of them, "Stopped" follows the pass in the log, and the next
// Start goes on from the mark to the log's end with nothing doubled or lost.
TEST_F(PassThreadTest, StopDuringALongFirstPassKeepsItsWholePagesAndTheNextStartGoesOnFromThem) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, true, false));
  m_pRig->Store().SetControl(kSlowPages);
  const std::string strIni = m_pRig->Profile().Path();
  bool bStopped = false;
  std::string strButtonWhileStopping, strStatusWhileStopping;
  bool bButtonEnabledWhileStopping = true;
  CWellLock::EOutcome eClaimWhileStopping = CWellLock::EOutcome::Held;
  CDuringPass during(*m_pDlg, [&] {
    if (bStopped || LogProgress().empty()) return;
    bStopped = true;
    StartButton()->click();  // Stop
    strButtonWhileStopping = StartButton()->text().toStdString();
    bButtonEnabledWhileStopping = StartButton()->isEnabled();
    strStatusWhileStopping = Status();
    CWellLock other;
    eClaimWhileStopping = other.Acquire(strIni, kWell, "OTHER-UWI");
  });
  QueueChooseWell();
  StartButton()->click();

  ASSERT_TRUE(bStopped) << "no progress reached the status line";
  EXPECT_EQ(strButtonWhileStopping, kText::kStopping);
  EXPECT_FALSE(bButtonEnabledWhileStopping);
  EXPECT_EQ(strStatusWhileStopping.rfind(kText::kStopping, 0), 0u) << strStatusWhileStopping;
  EXPECT_EQ(eClaimWhileStopping, CWellLock::EOutcome::Busy) << "the well is claimed until the pass has ended";
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_TRUE(StartButton()->isEnabled());
  EXPECT_FALSE(m_pTimer->IsActive());
  for (const char* szName : kFrozenControls) EXPECT_TRUE(Find(szName)->isEnabled()) << szName;
  CWellLock afterStop;
  EXPECT_EQ(afterStop.Acquire(strIni, kWell, "OTHER-UWI"), CWellLock::EOutcome::Held);
  afterStop.Release();
  EXPECT_TRUE(PassBoxTexts().empty()) << "a stop is no failure";
  std::vector<std::string> arrPane = PaneLines();
  size_t nPass = arrPane.size(), nStopped = arrPane.size();
  for (size_t n = 0; n < arrPane.size(); ++n) {
    if (arrPane[n].find(PassLinePrefix()) != std::string::npos) nPass = n;
    if (arrPane[n].find("  Stopped") != std::string::npos) nStopped = n;
  }
  ASSERT_LT(nPass, arrPane.size()) << ::testing::PrintToString(arrPane);
  EXPECT_NE(arrPane[nPass].find("stopped on request"), std::string::npos) << arrPane[nPass];
  EXPECT_GT(nStopped, nPass) << "Stopped comes once the pass has ended";
  EXPECT_LT(nStopped, arrPane.size());
  ExpectWholePagesUpToTheMark();

  m_pRig->Store().SetControl("{}");
  QueueChooseWell();
  StartButton()->click();
  ASSERT_EQ(StartButton()->text(), "Stop");
  ExpectTheWholeLogStored();
  StartButton()->click();
}

// Closing the window during a pass asks as before; Yes ends the pass at its next page, and the
// window closes once it has: the cycle is over, the well let go, the pages written kept whole.
TEST_F(PassThreadTest, ClosingDuringAPassClosesOnceItHasEndedAtItsNextPage) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, true, false));
  m_pDlg->show();
  m_pRig->Store().SetControl(kSlowPages);
  bool bClosed = false, bVisibleRightAfter = false;
  CDuringPass during(*m_pDlg, [&] {
    if (bClosed || LogProgress().empty()) return;
    bClosed = true;
    m_messages.QueueAnswer(EMessageAnswer::Yes);
    m_pDlg->close();
    bVisibleRightAfter = m_pDlg->isVisible();
  });
  QueueChooseWell();
  StartButton()->click();

  ASSERT_TRUE(bClosed);
  EXPECT_TRUE(bVisibleRightAfter) << "the window waits for the pass";
  EXPECT_FALSE(m_pDlg->isVisible());
  EXPECT_EQ(m_pDlg->result(), static_cast<int>(QDialog::Rejected));
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kConfirmCloseWhileRunning});
  EXPECT_FALSE(m_pTimer->IsActive());
  EXPECT_FALSE(m_pDlg->IsPassRunning());
  CWellLock afterClose;
  EXPECT_EQ(afterClose.Acquire(m_pRig->Profile().Path(), kWell, "OTHER-UWI"), CWellLock::EOutcome::Held);
  EXPECT_TRUE(PassBoxTexts().empty());
  EXPECT_EQ(CountContaining(PaneLines(), "  Stopped"), 1);
  ExpectWholePagesUpToTheMark();
}

// Store wells as real stores list them: the Volve well NO 15/9-F-4 as its store exported it (no
// API number), a well without a name, and one without a uid.
class FollowableWellTest : public UpdateCycleTest {
 protected:
  std::unique_ptr<CImportTestRig> MakeRig() override {
    std::filesystem::create_directories(m_dir.File("store"));
    const std::string strVolve = std::string(QUORVEL_SOURCE_DIR) + "/tools/teststore/data/demo/volve/F-4/";
    for (const char* pszFile : {"well.xml", "wellbore.xml", "trajectory.xml", "log_depth_ReamData.xml"})
      WriteWholeFile(m_dir.File(std::string("store/volve-") + pszFile), ReadWholeFile(strVolve + pszFile));
    const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    WriteWholeFile(m_dir.File("store/noname-well.xml"),
                   std::string(kHead) + "<wells xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\">"
                                        "<well uid=\"W-NONAME\"><operator>Quorvel Test</operator></well></wells>\n");
    WriteWholeFile(m_dir.File("store/noname-wellbore.xml"),
                   std::string(kHead) + "<wellbores xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\">"
                                        "<wellbore uidWell=\"W-NONAME\" uid=\"WB-NONAME\"><name>Main bore</name>"
                                        "</wellbore></wellbores>\n");
    std::string strTrajectory =
        ReadWholeFile(std::string(QUORVEL_SOURCE_DIR) + "/tools/teststore/data/fixtures/trajectory.xml");
    const std::pair<std::string, std::string> arrUids[] = {{"\"WB-FIX\"", "\"WB-NONAME\""},
                                                           {"\"W-FIX\"", "\"W-NONAME\""}};
    for (const auto& [strFrom, strTo] : arrUids)
      for (size_t nAt = strTrajectory.find(strFrom); nAt != std::string::npos; nAt = strTrajectory.find(strFrom, nAt))
        strTrajectory.replace(nAt, strFrom.size(), strTo);
    WriteWholeFile(m_dir.File("store/noname-trajectory.xml"), strTrajectory);
    WriteWholeFile(m_dir.File("store/nouid-well.xml"),
                   std::string(kHead) + "<wells xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\">"
                                        "<well><name>No Uid</name></well></wells>\n");
    return std::make_unique<CImportTestRig>(m_dir.File("store"), EDriver::SQLite);
  }
};

// A well is followed by its uid: without an API number, or without a name, Start goes on to the
// Select Well window, the passes store the store's stations, and the log names the well.
TEST_F(FollowableWellTest, WellsWithoutApiNumberOrNameAreStartedAndFollowed) {
  struct CCase {
    const char* szName;
    const char* szWell;
    const char* szWellbore;
    const char* szWellItem;  // the data tree's well item: "API#: " followed by nothing
    const char* szLogged;    // how the transfer log names the well
  };
  const CCase arrCases[] = {
      {"no API number", "5e023a7f-1b34-4948-81ca-286bba72793b", "dbffce7a-74d8-4443-8b7e-b937e5fede95",
       "NO 15/9-F-4 API#: ", "well NO 15/9-F-4 (5e023a7f-1b34-4948-81ca-286bba72793b)"},
      {"no name", "W-NONAME", "WB-NONAME", " API#: ", "well (W-NONAME)"},
  };
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    ASSERT_NO_FATAL_FAILURE(ConnectAndSelect(c.szWell));
    QTreeWidgetItem* pWellItem = Find<QTreeWidget>("m_treeWells")->currentItem();
    std::vector<std::string> arrDetails;
    for (int i = 0; i < pWellItem->childCount(); ++i) arrDetails.push_back(pWellItem->child(i)->text(0).toStdString());
    EXPECT_EQ(CountContaining(arrDetails, "API: "), 1) << ::testing::PrintToString(arrDetails);
    EXPECT_EQ(arrDetails.at(1), "API: ");
    EXPECT_EQ(DataTree()->topLevelItem(0)->text(0).toStdString(), c.szWellItem);
    TickFirstWellbore(true, true, false);
    size_t nRuns = m_runner.Runs().size();
    QueueChooseWell();
    StartButton()->click();
    ASSERT_EQ(m_runner.Runs().size(), nRuns + 1);
    EXPECT_EQ(m_runner.Runs().back().strClass, "CWellListDlg");
    EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
    ASSERT_EQ(StartButton()->text(), "Stop");
    m_pTimer->Fire();
    EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
    StartButton()->click();  // Stop

    size_t nTrajectories = 0;
    QTreeWidgetItem* pWellbore = DataTree()->topLevelItem(0)->child(0);
    for (int i = 0; i < pWellbore->childCount(); ++i) {
      if (static_cast<EDataKind>(pWellbore->child(i)->data(0, CQuorvelDlg::kRoleKind).toInt()) != EDataKind::Trajectory)
        continue;
      std::string strTrajectory = pWellbore->child(i)->data(0, CQuorvelDlg::kRoleUid).toString().toStdString();
      SCOPED_TRACE(strTrajectory);
      m_pRig->ExpectStationsStored(m_strUWI, strTrajectory,
                                   m_pRig->FetchWhole("trajectory", "<trajectorys><trajectory uid='" + strTrajectory +
                                                                        "' uidWell='" + c.szWell + "' uidWellbore='" +
                                                                        c.szWellbore + "'/></trajectorys>"));
      ++nTrajectories;
    }
    EXPECT_GT(nTrajectories, 0u);
    std::vector<std::string> arrPane = PaneLines();
    EXPECT_EQ(CountContaining(arrPane, "Started: " + std::string(c.szLogged) + " into database well " + m_strUWI), 1)
        << ::testing::PrintToString(arrPane);
    EXPECT_EQ(CountContaining(arrPane, "  " + std::string(c.szLogged) + ": " + m_strUWI + ": "), 2);
  }
  EXPECT_EQ(m_arrNotices.size(), 4u);
}

// A well without a uid cannot be followed (the store would take an empty uid for every well's):
// Start says so, with quorvel-cli's message, before the Select Well window opens, writes it to the
// transfer log, and starts nothing.
TEST_F(FollowableWellTest, AWellWithoutUidIsRefusedWithItsMessageBeforeSelectWell) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndSelect(""));
  TickFirstWellbore(true, false, false);
  m_messages.Clear();  // selecting it said that its settings cannot be kept
  StartButton()->click();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kWellCannotBeFollowed});
  EXPECT_TRUE(m_runner.Runs().empty()) << "the Select Well window never opens";
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_FALSE(m_pTimer->IsActive());
  EXPECT_TRUE(m_arrNotices.empty());
  EXPECT_EQ(CountContaining(PaneLines(), "Started"), 0);
  EXPECT_EQ(CountContaining(PaneLines(), std::string("Not started: ") + kText::kWellCannotBeFollowed), 1)
      << "the refusal is in the transfer log too";
}

}  // namespace

// The frozen log streamed beside the cycle from the ETP test peer (the same demo data as the test
// store the passes ask): Start with an endpoint streams it into the second connection, the status
// line says "streaming" with the last row's time, the batches reach the log pane folded and the
// companion is told; Stop ends the stream with its rows kept. A token file others may read is
// refused with the reason, and the passes poll the log.
class StreamWindowTest : public UpdateCycleTest {
 protected:
  void StartPeer() {
    m_pPeer = std::make_unique<CEtpPeerProcess>();
    ASSERT_TRUE(m_pPeer->IsRunning()) << m_pPeer->StartError();
    m_pPeer->SetControl(R"({"growByTime": {"well": "W-12", "rowSeconds": 0.1}})");
    CProfile& profile = m_pRig->Profile();
    ASSERT_TRUE(profile.WriteProfileString("Store", "ETP Endpoint", m_pPeer->Url()).IsOk());
    ASSERT_TRUE(profile.WriteProfileString("Store", "CA Bundle", m_pPeer->CaFile()).IsOk());
    ASSERT_TRUE(profile.WriteProfileString("Store", "ETP Batch Ms", "100").IsOk());
    m_pDlg->SetStreamDatabase(CDbTestEnvironment::Connect(EDriver::SQLite));
  }
  std::string Status() { return Find<QLabel>("m_labelStatus")->text().toStdString(); }
  size_t StoredSamples(const char* szCurve) { return m_pRig->ReadCurve(m_strUWI, szCurve).arrSamples.size(); }

  std::unique_ptr<CEtpPeerProcess> m_pPeer;
};

TEST_F(StreamWindowTest, StartWithAnEndpointStreamsAndStopEndsTheStream) {
  ASSERT_NO_FATAL_FAILURE(StartPeer());
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, true, false));
  QueueChooseWell();
  StartButton()->click();
  ASSERT_TRUE(m_pDlg->IsStreaming());
  // The events come through the window's event loop; a guard limit, not a measurement.
  const std::string strStreaming = std::string(" - ") + kText::kStateStreaming + " - last row received ";
  ASSERT_TRUE(QTest::qWaitFor([&] { return Status().find(strStreaming) != std::string::npos; }, 60000)) << Status();
  EXPECT_GT(StoredSamples("ROP"), 0u) << "the stream wrote into the database well";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m_arrNotices.empty(); }, 30000)) << "the companion is told";
  EXPECT_EQ(m_arrNotices.front(), m_strUWI);
  // The status line reads the stream's state as it is; its line comes through the event queue.
  ASSERT_TRUE(QTest::qWaitFor([&] { return CountContaining(PaneLines(), "streaming from " + m_pPeer->Url()) > 0; },
                              30000))
      << ::testing::PrintToString(PaneLines());
  EXPECT_EQ(CountContaining(PaneLines(), "caught up"), 1) << ::testing::PrintToString(PaneLines());
  EXPECT_EQ(CountContaining(PaneLines(), "streaming from " + m_pPeer->Url()), 1);
  EXPECT_EQ(CountContaining(PaneLines(), "not streamed"), 0);

  // A pass on the timer leaves the log to the stream and writes none of its rows twice.
  m_pTimer->Fire();
  size_t nBeforeStop = StoredSamples("ROP");
  StartButton()->click();  // Stop
  EXPECT_EQ(StartButton()->text(), "Start");
  EXPECT_FALSE(m_pDlg->IsStreaming());
  EXPECT_EQ(Status().find(kText::kStateStreaming), std::string::npos) << Status();
  EXPECT_EQ(CountContaining(PaneLines(), "streaming stopped"), 1) << ::testing::PrintToString(PaneLines());
  EXPECT_GE(StoredSamples("ROP"), nBeforeStop) << "what the stream wrote stays";
  // The stream's mark (saved as it wrote) is shown and taken over by the frozen selection.
  std::string strMark = m_pRig->Setting(kWell, "maxLog");
  ASSERT_NE(strMark, "<missing>");
  EXPECT_EQ(Edit("m_editMaxLogFetched")->text().toDouble(), std::stod(strMark));
  EXPECT_EQ(m_pDlg->m_update.m_progress.LogMark(), std::stod(strMark));
  std::vector<std::pair<double, double>> arrStored = m_pRig->ReadCurve(m_strUWI, "ROP").arrSamples;
  for (size_t i = 1; i < arrStored.size(); ++i) EXPECT_LT(arrStored[i - 1].first, arrStored[i].first) << "index " << i;
  EXPECT_NE(ReadWholeFile(m_dir.File("state/quorvel/transfer.log")).find("caught up"), std::string::npos);
}

TEST_F(StreamWindowTest, TokenFileOthersMayReadIsRefusedAndThePassesPollTheLog) {
  ASSERT_NO_FATAL_FAILURE(StartPeer());
  std::string strTokenFile = m_dir.File("etp.token");
  WriteWholeFile(strTokenFile, "a-secret-token\n");
  ASSERT_EQ(::chmod(strTokenFile.c_str(), 0644), 0);
  ASSERT_TRUE(m_pRig->Profile().WriteProfileString("Store", "ETP Token File", strTokenFile).IsOk());
  ASSERT_NO_FATAL_FAILURE(ConnectAndTick(false, true, false));
  QueueChooseWell();
  StartButton()->click();
  EXPECT_FALSE(m_pDlg->IsStreaming());
  std::vector<std::string> arrPane = PaneLines();
  EXPECT_EQ(CountContaining(arrPane, "not streamed, the update pass polls it: ETP token file " + strTokenFile), 1)
      << ::testing::PrintToString(arrPane);
  EXPECT_EQ(CountContaining(arrPane, "mode 0644"), 1);
  EXPECT_EQ(CountContaining(arrPane, "a-secret-token"), 0) << "the token is never shown";
  EXPECT_GT(StoredSamples("ROP"), 0u) << "the first pass polled the log";
  StartButton()->click();  // Stop
}
