#include "ui/quorveldlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "common/messageservice.h"
#include "common/profile.h"
#include "common/texts.h"
#include "ui/aboutdlg.h"
#include "ui/dataexchange.h"
#include "ui/dialogrunner.h"
#include "ui/helplauncher.h"
#include "transfer/followstart.h"
#include "transfer/selectionfile.h"
#include "transfer/selectionrules.h"
#include "transfer/transferlog.h"
#include "ui/messagedlg.h"
#include "ui/updatetimer.h"
#include "ui/wellselect/welllistdlg.h"
#include "ui/uiresources.h"
#include "ui/viewer/storeddatadlg.h"
#include "common/textutil.h"
#include "witsml/datatreelister.h"
#include "transfer/sessionstorequery.h"
#include "witsml/datatreenode.h"
#include "witsml/responsedocument.h"
#include "witsml/storeclient.h"
#include "witsml/storesession.h"
#include "witsml/wellobj.h"
#include "transfer/wellsettings.h"
#include "db/dynadatabase.h"
#include "transfer/etptokensource.h"
#include "transfer/logstreamplan.h"
#include "witsml/storesettings.h"

namespace {

constexpr int kMinUpdateInterval = 1;
constexpr int kMaxUpdateInterval = 1000;
// Connect selects the first entries of the data object list; nothing reads the selection back.
constexpr int kSelectedDataObjects = 11;
constexpr int kMillisecondsPerMinute = 60000;

QString ToQt(const std::string& strText) { return QString::fromStdString(strText); }

}  // namespace

CQuorvelDlg::CQuorvelDlg(CStoreSession& session, CMessageService& messages,
                         CDialogRunner& dialogs, CHelpLauncher& help, QWidget* pParent)
    : QDialog(pParent),
      m_arrWells(session.Wells()),
      m_session(session),
      m_messages(messages),
      m_dialogs(dialogs),
      m_help(help),
      m_pTimer(std::make_unique<CQtUpdateTimer>()),
      m_failureBox(dialogs) {
  InitUiResources();
  m_ui.setupUi(this);
  m_ui.m_layoutMain->setMenuBar(m_ui.m_menuBar);
  // The menu bar sits in the layout, so its F1 would only fire with a menu open; the window
  // takes the action as well.
  addAction(m_ui.m_actionHelpTopics);

  // Both trees scroll sideways instead of cutting their item texts off.
  for (QTreeWidget* pTree : {m_ui.m_treeWells, m_ui.m_treeData}) {
    pTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pTree->header()->setStretchLastSection(false);
    pTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  connect(m_ui.m_btnConnect, &QPushButton::clicked, this, &CQuorvelDlg::OnConnect);
  connect(m_ui.m_btnExit, &QPushButton::clicked, this, &CQuorvelDlg::OnOK);
  connect(m_ui.m_btnStart, &QPushButton::clicked, this, &CQuorvelDlg::OnStartStop);
  connect(m_ui.m_btnSaveSelection, &QPushButton::clicked, this, &CQuorvelDlg::OnSaveSelection);
  connect(m_ui.m_btnLoadSelection, &QPushButton::clicked, this, &CQuorvelDlg::OnLoadSelection);
  m_pTimer->SetOnTick([this] { OnTimer(kUpdateTimerId); });
  connect(m_ui.m_actionHelpTopics, &QAction::triggered, this, &CQuorvelDlg::OnHelp);
  connect(m_ui.m_actionAbout, &QAction::triggered, this, &CQuorvelDlg::OnAbout);
  connect(m_ui.m_actionViewMessages, &QAction::triggered, this, &CQuorvelDlg::OnViewMessages);
  connect(m_ui.m_actionStoredData, &QAction::triggered, this, &CQuorvelDlg::OnStoredData);
  connect(m_ui.m_treeWells, &QTreeWidget::currentItemChanged, this, &CQuorvelDlg::OnWellSelChanged);
  // The data tree's own notifications change nothing: expanding is always allowed and each
  // check box keeps to its own item.
  OnInitDialog();
}

// A pass never outlives the window: RunUpdatePass joins its thread before it returns, and the
// close paths wait for that (CloseWhenPassEnds).
CQuorvelDlg::~CQuorvelDlg() {
  // The stream's thread ends before the connection it writes through is closed.
  m_pFollower.reset();
}

void CQuorvelDlg::SetStreamDatabase(std::unique_ptr<CDynaDatabase> pDatabase) {
  m_pStreamDatabase = std::move(pDatabase);
}

void CQuorvelDlg::OnInitDialog() {
  setWindowIcon(AppIcon());
  m_strRequest.clear();
  DoDataExchange(false);
}

bool CQuorvelDlg::DoDataExchange(bool bSaveAndValidate) {
  CDataExchange dx(bSaveAndValidate, m_messages);
  // The two trees and the data object list are exchanged as controls, which in this window
  // means they are reached through m_ui; the values follow in the window's order.
  // The connection fields belong to the session: saving hands them over (the server is read as
  // an address there, once), loading shows what it holds. The password is never shown back.
  // During a pass the session is the pass thread's: the fields keep what is typed, and it goes
  // to the session right after the pass (HandFieldsToSession).
  if (!m_bPassRunning) {
    std::string strServer = m_session.Server();
    std::string strUserID = m_session.UserID();
    dx.Text(m_ui.m_editServer, strServer);
    dx.Text(m_ui.m_editUserID, strUserID);
    if (bSaveAndValidate) HandFieldsToSession();
  }
  dx.Text(m_ui.m_staticWellInfo, m_strWellInfo);
  dx.Number(m_ui.m_editMaxSurveyFetched, m_dMaxSurveyFetched);
  dx.Number(m_ui.m_editMaxLogFetched, m_dMaxLogFetched);
  // The interval is stored before its range is checked, so an out-of-range value stays in the
  // member while its message is shown.
  dx.Integer(m_ui.m_editUpdateInterval, m_nUpdateInterval);
  dx.IntegerRange(m_ui.m_editUpdateInterval, m_nUpdateInterval, kMinUpdateInterval,
                  kMaxUpdateInterval);
  // A negative lag would start the data requests beyond the mark.
  dx.NumberAtLeast(m_ui.m_editDataLagDepth, m_dDataLagDepth, 0);
  return !dx.Failed();
}

void CQuorvelDlg::HandFieldsToSession() {
  m_serverField = m_session.SetServer(m_ui.m_editServer->text().toStdString());
  m_session.SetCredentials(m_ui.m_editUserID->text().toStdString(), m_ui.m_editPassword->text().toStdString());
}

void CQuorvelDlg::ReportHttpFailure(const CStoreAnswer& answer) {
  // The status's short text, then why in words (the short text alone is empty for most statuses).
  if (answer.Failure() == CStoreAnswer::EFailure::HttpStatus)
    m_messages.Show(CMessage::Plain(HttpStatusText(answer.HttpStatus()) + answer.Explain(), kText::kHttpErrorCaption,
                                    EMessageIcon::Warning));
}

CStoreAnswer CQuorvelDlg::PostToStore() {
  DoDataExchange(true);  // a field that fails is reported and does not stop the request
  CStoreAnswer answer = m_session.PostToStore(m_strRequest);
  ReportHttpFailure(answer);
  if (answer.IsOk()) DoDataExchange(false);
  return answer;
}

CResponseDocument CQuorvelDlg::LoadResponseDocument() const {
  return m_session.LoadResponseDocument();
}

void CQuorvelDlg::OnConnect() {
  if (RefuseDuringPass()) return;
  DoDataExchange(true);  // as for every request: a failing field does not stop Connect
  m_ui.m_listDataObjects->clear();
  m_strVersion.clear();

  CConnectOutcome outcome = m_session.Connect();
  m_strVersion = m_session.Version();
  ShowConnectOutcome(outcome);
  if (outcome.eResult == EConnectResult::WellsListed) {
    FillDataObjectList();
    m_pCurrentWell = nullptr;  // the wells it pointed into were replaced
    FillWellTree();
  }
  // The store answered at least once, so the controls are refreshed from the members as after
  // any answered request; a session that never got an answer leaves the fields as typed.
  if (outcome.eResult != EConnectResult::VersionMissing || outcome.versionAnswer.IsOk()) DoDataExchange(false);
}

void CQuorvelDlg::ShowConnectOutcome(const CConnectOutcome& outcome) {
  switch (outcome.eResult) {
    case EConnectResult::VersionMissing: {
      // One box: the fixed text first; the reason, when there is one (a refused user ID or
      // password, an HTTP status, an unreachable store), on the line below it.
      std::string strText = kText::kCannotFindVersion;
      std::string strReason = outcome.versionAnswer.Explain();
      if (!strReason.empty()) strText += "\n" + strReason;
      m_messages.Show(CMessage::App(strText, EMessageIcon::Warning));
      break;
    }
    case EConnectResult::VersionUnsupported:
      m_messages.Show(CMessage::App(kText::kUnsupportedVersion + m_strVersion, EMessageIcon::Warning));
      break;
    case EConnectResult::WellsListed:
      for (const CStoreAnswer& answer : outcome.arrFailedAnswers) ReportHttpFailure(answer);
      break;
  }
}

void CQuorvelDlg::FillDataObjectList() {
  QListWidget* pList = m_ui.m_listDataObjects;
  pList->clear();
  for (const std::string& strObject : m_session.Capabilities().dataObjects)
    pList->addItem(ToQt(strObject));
  for (int i = 0; i < pList->count() && i < kSelectedDataObjects; ++i)
    pList->item(i)->setSelected(true);
}

void CQuorvelDlg::FillWellTree() {
  QTreeWidget* pTree = m_ui.m_treeWells;
  pTree->clear();
  // The session hands the entries over in the tree's sorted order.
  for (const CWellTreeEntry& entry : m_session.WellTree()) {
    auto* pItem = new QTreeWidgetItem(pTree, QStringList(ToQt(entry.strText)));
    pItem->setData(0, kRoleWellIndex, QVariant::fromValue<qulonglong>(entry.nWellIndex));
    pItem->setToolTip(0, ToQt(entry.strText));
    for (const std::string& strChild : entry.arrChildTexts)
      (new QTreeWidgetItem(pItem, QStringList(ToQt(strChild))))->setToolTip(0, ToQt(strChild));
  }
}

void CQuorvelDlg::OnOK() {
  if (!DoDataExchange(true) || !ConfirmClose()) return;
  StopCycle();
  CloseWhenPassEnds(QDialog::Accepted);
}

void CQuorvelDlg::keyPressEvent(QKeyEvent* pEvent) {
  // A field passes Enter on to the window, whose default button would close it.
  if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
    pEvent->accept();
    return;
  }
  QDialog::keyPressEvent(pEvent);
}

void CQuorvelDlg::reject() {
  if (!ConfirmClose()) return;
  StopCycle();
  CloseWhenPassEnds(QDialog::Rejected);
}

void CQuorvelDlg::CloseWhenPassEnds(int nResult) {
  if (!m_bPassRunning) {
    QDialog::done(nResult);
    return;
  }
  // The pass thread holds the database and the store: it ends at its next page, keeping what it
  // wrote, and RunUpdatePass closes the window then.
  m_bStopPass = true;
  m_closeAfterPass = nResult;
}

bool CQuorvelDlg::ConfirmClose() {
  if (!IsRunning()) return true;
  CMessage question = CMessage::App(kText::kConfirmCloseWhileRunning, EMessageIcon::Question, EMessageButtons::YesNo);
  return m_messages.Show(question) == EMessageAnswer::Yes;
}

void CQuorvelDlg::OnHelp() {
  // Help always counts as handled: a missing file has been reported by the launcher.
  (void)m_help.ShowHelp(this);
}

void CQuorvelDlg::OnAbout() {
  CAboutDlg dlg(this);
  m_dialogs.RunModal(dlg);
}

void CQuorvelDlg::OnViewMessages() {
  if (RefuseDuringPass()) return;
  if (!CheckSelection() || m_pCurrentWell == nullptr) return;
  DoDataExchange(true);  // the connection fields as typed; a field that fails does not stop it
  CSessionStoreQuery store(m_session);
  CMessageDlg dlg(store, m_messages, m_pCurrentWell->uid, m_update.m_strWellboreUid, this);
  dlg.LoadMessages();
  m_dialogs.RunModal(dlg);
}

void CQuorvelDlg::OnStoredData() {
  if (RefuseDuringPass()) return;
  if (m_pDatabase == nullptr) {
    m_messages.Show(CMessage::App(kText::kNoDatabase, EMessageIcon::Warning));
    return;
  }
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_dialogs, this);
  if (!m_strSelectedUWI.empty()) dlg.SelectWell(m_strSelectedUWI);
  m_dialogs.RunModal(dlg);
}

// ---- Well selection and the data tree ----

void CQuorvelDlg::OnWellSelChanged() {
  QTreeWidgetItem* pItem = m_ui.m_treeWells->currentItem();
  if (pItem == nullptr) return;
  // Only a well's own item names a well; its detail lines ("UID: " …) do nothing.
  QVariant index = pItem->data(0, kRoleWellIndex);
  if (!index.isValid() || RefuseDuringPass()) return;
  m_strSelectedWellItem = pItem->text(0).toStdString();

  size_t nIndex = static_cast<size_t>(index.toULongLong());
  if (nIndex < m_arrWells.size()) {
    const CWellObj& well = m_arrWells[nIndex];
    m_strWellInfo = "Name: " + well.name + "\nAPI: " + well.numAPI + "\nOperator: " + well.operator_ +
                    "\nLocation: " + well.wellLocation + "\n";
    m_pCurrentWell = &well;
    ReadWellSettings(well);
  }
  DoDataExchange(false);
  ListWellData();
}

void CQuorvelDlg::ReadWellSettings(const CWellObj& well) {
  if (m_pProfile == nullptr) return;
  CResult<CWellSettings> settings = CWellSettings::Read(*m_pProfile, well.uid);
  if (!settings.IsOk()) {
    // The previous well's marks must never stand for this one: start would freeze them and
    // its imports would begin at the other well's depth.
    CWellSettings defaults;
    m_dMaxLogFetched = defaults.m_dMaxLog;
    m_dMaxSurveyFetched = defaults.m_dMaxTraj;
    m_dDataLagDepth = defaults.m_dLag;
    m_messages.Show(CMessage::App(kText::kWellUidNoSection + well.uid, EMessageIcon::Warning));
    return;
  }
  m_dMaxLogFetched = settings.Value().m_dMaxLog;
  m_dMaxSurveyFetched = settings.Value().m_dMaxTraj;
  m_dDataLagDepth = settings.Value().m_dLag;
}

void CQuorvelDlg::ListWellData() {
  if (m_pCurrentWell == nullptr) return;
  // The connection fields are read once for the whole listing; a field that fails is reported
  // and does not stop it.
  DoDataExchange(true);
  if (!m_serverField.IsOk()) {
    m_messages.Show(CMessage::App(m_serverField.Message(), EMessageIcon::Warning));
    return;
  }
  CDataTreeLister lister(m_session);
  CDataTreeNode wellItem = lister.ListWellData(*m_pCurrentWell);
  for (const CStoreAnswer& failure : lister.Failures()) ReportHttpFailure(failure);
  FillDataTree(wellItem);
}

void CQuorvelDlg::FillDataTree(const CDataTreeNode& wellItem) {
  QTreeWidget* pTree = m_ui.m_treeData;
  pTree->clear();
  AddDataItem(pTree->invisibleRootItem(), wellItem);
}

void CQuorvelDlg::AddDataItem(QTreeWidgetItem* pParent, const CDataTreeNode& node) {
  auto* pItem = new QTreeWidgetItem(pParent, QStringList(ToQt(node.strText)));
  pItem->setData(0, kRoleKind, static_cast<int>(node.eKind));
  pItem->setData(0, kRoleUid, ToQt(node.strUid));
  pItem->setData(0, kRoleMnemonic, ToQt(node.strMnemonic));
  pItem->setData(0, kRoleName, ToQt(node.strName));
  // Item texts are long and alike (two trajectories differ only late in their uids): the whole
  // text, and the object's name where the store gave one, on hovering.
  pItem->setToolTip(0, ToQt(node.strName.empty() ? node.strText : node.strText + "\n" + node.strName));
  // No auto-tristate: a tick never spreads to the item's parent or children.
  pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  pItem->setCheckState(0, node.bTicked ? Qt::Checked : Qt::Unchecked);
  for (const CDataTreeNode& child : node.arrChildren) AddDataItem(pItem, child);
}

CDataTreeNode CQuorvelDlg::ReadDataItem(const QTreeWidgetItem* pItem) {
  CDataTreeNode node;
  node.eKind = static_cast<EDataKind>(pItem->data(0, kRoleKind).toInt());
  node.strText = pItem->text(0).toStdString();
  node.strUid = pItem->data(0, kRoleUid).toString().toStdString();
  node.strMnemonic = pItem->data(0, kRoleMnemonic).toString().toStdString();
  node.strName = pItem->data(0, kRoleName).toString().toStdString();
  node.bTicked = pItem->checkState(0) != Qt::Unchecked;
  for (int i = 0; i < pItem->childCount(); ++i) node.arrChildren.push_back(ReadDataItem(pItem->child(i)));
  return node;
}

CDataTreeNode CQuorvelDlg::ReadDataTree() const {
  QTreeWidget* pTree = m_ui.m_treeData;
  if (pTree->topLevelItemCount() == 0) return CDataTreeNode{};
  return ReadDataItem(pTree->topLevelItem(0));
}

bool CQuorvelDlg::CheckSelection() {
  bool bHaveTree = m_ui.m_treeData->topLevelItemCount() > 0;
  CDataTreeNode wellItem = ReadDataTree();
  CSelectionCheck check = CSelectionRules::CheckSelection(bHaveTree ? &wellItem : nullptr, m_pCurrentWell,
                                                         m_dMaxLogFetched, m_dMaxSurveyFetched, m_update);
  for (const std::string& strMessage : check.arrMessages)
    m_messages.Show(CMessage::App(strMessage, EMessageIcon::Warning));
  return check.bUsable;
}

// ---- The update pass ----

bool CQuorvelDlg::RefuseDuringPass() {
  if (!m_bPassRunning) return false;
  m_messages.Show(CMessage::App(kText::kWaitForPass, EMessageIcon::Information));
  return true;
}

bool CQuorvelDlg::CanImport() {
  if (m_pDatabase != nullptr && m_pProfile != nullptr) return true;
  m_messages.Show(CMessage::App(kText::kUpdateNeedsDatabase, EMessageIcon::Warning));
  return false;
}

void CQuorvelDlg::ShowMarks() {
  // While a well is followed, its marks are the follower's (the stream's, while it writes the log).
  const bool bFollowing = m_pFollower != nullptr && m_pFollower->IsFollowing();
  m_dMaxSurveyFetched = bFollowing ? m_pFollower->TrajectoryMark() : m_update.m_progress.TrajectoryMark();
  m_dMaxLogFetched = bFollowing ? m_pFollower->LogMark() : m_update.m_progress.LogMark();
  DoDataExchange(false);
}

CPassReport CQuorvelDlg::RunUpdatePass() {
  CPassReport report;
  if (m_bPassRunning || !CanImport() || m_pFollower == nullptr || !m_pFollower->IsFollowing()) return report;
  const auto started = std::chrono::system_clock::now();
  const std::string strUWI = GetSelectedUWI();
  // The window stays usable during the pass; the busy cursor says work goes on behind it.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  bool bNoticeWanted = false;
  report = RunPassOffThread(bNoticeWanted);
  QApplication::restoreOverrideCursor();
  // The companion link is served by this thread's event loop, so the notice goes from here: still
  // the pass's last step, after every write.
  if (bNoticeWanted) report.bNoticeSent = m_notify ? m_notify(strUWI) : false;
  HandFieldsToSession();  // what was typed during the pass, before the fields are shown again
  ShowMarks();
  // Everything the pass did is on record before a box can wait on the operator.
  RecordPass(report, started);
  if (m_eCycle == ECycle::Stopping) EndCycle();
  if (m_closeAfterPass) {
    // Closing waited for the pass; its failures are in the log.
    int nResult = *m_closeAfterPass;
    m_closeAfterPass.reset();
    QDialog::done(nResult);
    return report;
  }
  m_failureBox.Show(report.FailureMessages(), this);
  return report;
}

CPassReport CQuorvelDlg::RunPassOffThread(bool& bNoticeWanted) {
  m_bStopPass = false;
  m_strPassProgress.clear();
  m_bPassRunning = true;
  ShowStatus();
  CSessionStoreQuery store(m_session);
  CWellFollower::CPassSetup setup{
      store, *m_pDatabase,
      [&bNoticeWanted](const std::string&) {
        bNoticeWanted = true;
        return false;  // sent by the UI thread once the pass has ended
      },
      [this] { return m_bStopPass.load(); },
      [this](const CPassProgress& progress) {
        QMetaObject::invokeMethod(this, [this, progress] { ShowPassProgress(progress); }, Qt::QueuedConnection);
      },
      [](const std::function<void()>& work) {
        QEventLoop untilPassEnds;
        std::thread passThread([&] {
          work();
          // Queued behind every progress the pass posted, so those are shown before the loop ends.
          QMetaObject::invokeMethod(&untilPassEnds, &QEventLoop::quit, Qt::QueuedConnection);
        });
        untilPassEnds.exec();
        passThread.join();
      }};
  CPassReport report = m_pFollower->RunPass(setup);
  m_bPassRunning = false;
  m_strPassProgress.clear();
  return report;
}

void CQuorvelDlg::ShowPassProgress(const CPassProgress& progress) {
  if (!m_bPassRunning) return;
  m_strPassProgress = progress.Text();
  ShowStatus();
}

// ---- The update cycle ----

void CQuorvelDlg::SetUpdateTimer(std::unique_ptr<CUpdateTimer> pTimer) {
  m_pTimer->Stop();
  m_pTimer = std::move(pTimer);
  m_pTimer->SetOnTick([this] { OnTimer(kUpdateTimerId); });
}

void CQuorvelDlg::SetTransferLog(std::unique_ptr<CTransferLog> pLog) {
  m_pTransferLog = std::move(pLog);
  m_bLogFileFailed = false;
}

bool CQuorvelDlg::CheckIntervalField() {
  CDataExchange dx(true, m_messages);
  int nInterval = m_nUpdateInterval;
  dx.Integer(m_ui.m_editUpdateInterval, nInterval);
  dx.IntegerRange(m_ui.m_editUpdateInterval, nInterval, kMinUpdateInterval, kMaxUpdateInterval);
  return !dx.Failed();
}

void CQuorvelDlg::OnStartStop() {
  if (IsRunning()) {
    DoDataExchange(true);  // its outcome is not consulted: Stop always stops
    StopCycle();
    return;
  }
  // Stopping: the button takes no click until the pass has ended, and neither does a call.
  if (m_bPassRunning) return;
  // The interval goes to the timer as typed, so a wrong one refuses Start before anything runs.
  if (!CheckIntervalField()) return;
  DoDataExchange(true);  // another field that fails has been reported and keeps its old value
  StartCycle();
}

void CQuorvelDlg::StartCycle() {
  if (m_pProfile == nullptr) {  // the Select Well window keeps its recent wells there
    (void)CanImport();
    return;
  }
  // A store well that cannot be followed is said before the operator picks a database well for it.
  if (m_pCurrentWell != nullptr) {
    std::string strWhy = CSelectionRules::WhyNotFollowable(*m_pCurrentWell);
    if (!strWhy.empty()) {
      RefuseStart(strWhy);
      return;
    }
  }
  CWellListDlg selectWell(m_pDatabase, *m_pProfile, m_messages);
  if (m_dialogs.RunModal(selectWell) != QDialog::Accepted) return;
  m_strSelectedUWI = selectWell.GetChosenUWI();
  // A second Connect forgets the current well while its item text stays: said the same way, never
  // a Start that silently does nothing.
  if (m_strSelectedWellItem.empty() || m_pCurrentWell == nullptr) {
    m_messages.Show(CMessage::App(kText::kNoWellSelected));
    return;
  }
  if (!CheckSelection()) return;
  m_pFollower = std::make_unique<CWellFollower>(*m_pProfile);
  CFollowStart::CClaimOutcome claim = m_pFollower->Claim(m_update.m_pWell->uid, m_strSelectedUWI);
  if (claim.eClaim != CFollowStart::EClaim::Held) {
    m_pFollower.reset();
    RefuseStart(claim.strMessage);
    return;
  }
  m_gate.Forget();  // a tick remembered from an earlier run
  for (const std::string& strProblem : m_pFollower->Begin(m_update, m_dDataLagDepth))
    m_messages.Show(CMessage::App(strProblem, EMessageIcon::Warning));

  m_pTimer->Start(m_nUpdateInterval * kMillisecondsPerMinute);
  m_timeNextDue = QDateTime::currentDateTime().addMSecs(m_pTimer->Period());
  m_eCycle = ECycle::Running;
  m_ui.m_btnStart->setText(kText::kStop);
  EnableSelectionControls(false);
  AddLogLines({CTransferLog::FormatEvent(
      CFollowStart::StartedLine(*m_pCurrentWell, m_strSelectedUWI, std::to_string(m_nUpdateInterval) + " min"),
      std::chrono::system_clock::now())});
  ShowStatus();
  StartStream();
  RunGatedPasses();
}

void CQuorvelDlg::RefuseStart(const std::string& strWhy) {
  AddLogLines({CTransferLog::FormatEvent("Not started: " + strWhy, std::chrono::system_clock::now())});
  m_messages.Show(CMessage::App(strWhy, EMessageIcon::Warning));
}

void CQuorvelDlg::StopCycle() {
  if (!IsRunning()) return;
  m_pTimer->Stop();
  StopStream();
  m_gate.Forget();
  m_timeNextDue = QDateTime();
  if (m_bPassRunning) {
    // The pass ends at its next page; the well stays claimed and the selection frozen till then.
    m_bStopPass = true;
    m_eCycle = ECycle::Stopping;
    m_ui.m_btnStart->setText(kText::kStopping);
    m_ui.m_btnStart->setEnabled(false);
    ShowStatus();
    return;
  }
  EndCycle();
}

void CQuorvelDlg::EndCycle() {
  if (m_pFollower) {
    // The marks the run reached stay in the fields and the next Start freezes from there.
    m_update.m_progress = m_pFollower->Update().m_progress;
    m_pFollower->End();
    m_pFollower.reset();
  }
  m_eCycle = ECycle::Stopped;
  m_ui.m_btnStart->setText(kText::kStart);
  m_ui.m_btnStart->setEnabled(true);
  EnableSelectionControls(true);
  AddLogLines({CTransferLog::FormatEvent("Stopped", std::chrono::system_clock::now())});
  ShowStatus();
}

void CQuorvelDlg::EnableSelectionControls(bool bEnable) {
  QWidget* const arrControls[] = {m_ui.m_listDataObjects,   m_ui.m_treeData,           m_ui.m_treeWells,
                                  m_ui.m_btnConnect,        m_ui.m_btnLoadSelection,   m_ui.m_btnSaveSelection,
                                  m_ui.m_editUpdateInterval, m_ui.m_editMaxLogFetched, m_ui.m_editMaxSurveyFetched};
  for (QWidget* pControl : arrControls) pControl->setEnabled(bEnable);
}

void CQuorvelDlg::OnTimer(int nTimerId) {
  if (nTimerId != kUpdateTimerId || !IsRunning()) return;
  m_timeNextDue = QDateTime::currentDateTime().addMSecs(m_pTimer->Period());
  if (!m_gate.Tick()) {
    // Remembered: it runs as soon as the open pass ends. A failure box nobody has answered is
    // closed for it, so that an unattended window is never held up by its last failed pass.
    m_failureBox.Dismiss();
    ShowStatus();
    return;
  }
  RunGatedPasses();
}

void CQuorvelDlg::RunGatedPasses() {
  do {
    m_gate.BeginPass();
    (void)RunUpdatePass();  // recorded and shown by the pass itself
  } while (m_gate.EndPass() && IsRunning());
}

void CQuorvelDlg::RecordPass(const CPassReport& report, std::chrono::system_clock::time_point started) {
  m_timeLastPass = QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(started));
  const CWellObj* pWell = m_update.m_pWell;
  AddLogLines(CTransferLog::FormatPass(report, started, pWell ? pWell->name : "", pWell ? pWell->uid : ""));
  ShowStatus();
}

void CQuorvelDlg::AddLogLines(const std::vector<std::string>& arrLines) {
  for (const std::string& strLine : arrLines) m_ui.m_editTransferLog->appendPlainText(ToQt(strLine));
  if (m_pTransferLog == nullptr) return;
  CStatus written = m_pTransferLog->Append(arrLines);
  if (written.IsOk()) {
    m_bLogFileFailed = false;
    return;
  }
  // The pass goes on without its file; the operator reads why once, not after every pass.
  if (m_bLogFileFailed) return;
  m_bLogFileFailed = true;
  m_ui.m_editTransferLog->appendPlainText(ToQt(kText::kTransferLogNotWritten + written.Message()));
}

// ---- The log's stream ----

void CQuorvelDlg::StartStream() {
  if (m_pProfile == nullptr || m_pFollower == nullptr) return;
  CResult<CLogStreamPlan> plan =
      CLogStreamPlan::Make(*m_pProfile, CStoreSettings::Load(*m_pProfile), m_session.UserID(), m_session.Password(),
                           CEtpTokenSource::ForWindow(*m_pProfile));
  // No pass runs yet, so the session is this thread's to ask the log header with.
  CSessionStoreQuery store(m_session);
  CWellFollower::CStreamStart started = m_pFollower->StartStream(
      plan, store,
      [this]() -> CResult<CDynaDatabase*> {
        // Start-up opens the second connection only when the endpoint was set then.
        if (m_pStreamDatabase == nullptr) return CStatus::Error("", kText::kStreamNeedsRestart);
        return m_pStreamDatabase.get();
      },
      false,
      [this] {
        // The stream's thread: the news is taken on the UI thread.
        QMetaObject::invokeMethod(this, [this] { TakeStreamNews(); }, Qt::QueuedConnection);
      });
  if (!started.strLine.empty())
    AddLogLines({CTransferLog::FormatEvent("warning: " + started.strLine, std::chrono::system_clock::now())});
  if (started.eStart != CWellFollower::EStreamStart::Started) return;
  if (m_pStreamTimer == nullptr) {
    m_pStreamTimer = new QTimer(this);
    connect(m_pStreamTimer, &QTimer::timeout, this, [this] { TakeStreamNews(); });
  }
  m_pStreamTimer->start(1000);
}

void CQuorvelDlg::StopStream() {
  if (m_pFollower == nullptr || m_pFollower->Stream() == nullptr) return;
  if (m_pStreamTimer != nullptr) m_pStreamTimer->stop();
  ShowStreamNews(m_pFollower->StopStream());
  // During a pass the follower takes the stream's mark over once the pass has ended.
  if (!m_bPassRunning) ShowMarks();
  ShowStatus();
}

void CQuorvelDlg::TakeStreamNews() {
  if (m_pFollower == nullptr || m_pFollower->Stream() == nullptr) return;  // a call queued before Stop
  ShowStreamNews(m_pFollower->TakeStreamNews(std::chrono::system_clock::now(), std::chrono::steady_clock::now()));
  ShowStatus();
}

void CQuorvelDlg::ShowStreamNews(const CLogStreamFeed::CNews& news) {
  std::vector<std::string> arrLines;
  const auto now = std::chrono::system_clock::now();
  for (const CLogStreamFeed::CLine& line : news.arrLines)
    arrLines.push_back(CTransferLog::FormatEvent(line.bWarning ? "warning: " + line.strText : line.strText, now));
  if (!arrLines.empty()) AddLogLines(arrLines);
  // The link is the UI thread's (a pass never uses it), so a stream's notice goes during a pass too.
  if (news.bNotify && m_notify) m_notify(m_strSelectedUWI);
}

void CQuorvelDlg::ShowStatus() {
  const bool bStopping = m_eCycle == ECycle::Stopping;
  QString strStatus = IsRunning() ? kText::kStateRunning : bStopping ? kText::kStopping : kText::kStateStopped;
  if (m_bPassRunning) {
    strStatus += QStringLiteral(" - ") + kText::kStatePassRunning;
    if (!m_strPassProgress.empty()) strStatus += ": " + ToQt(m_strPassProgress);
  }
  const QString strFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
  if (m_timeLastPass.isValid()) strStatus += " - last pass " + m_timeLastPass.toString(strFormat);
  if (IsRunning() && m_timeNextDue.isValid()) strStatus += " - next pass due " + m_timeNextDue.toString(strFormat);
  const CLogStreamFeed* pStream = m_pFollower != nullptr ? m_pFollower->Stream() : nullptr;
  if (pStream != nullptr && pStream->State() == CLogStreamFeed::EState::Streaming) {
    strStatus += QStringLiteral(" - ") + kText::kStateStreaming;
    if (std::optional<std::chrono::system_clock::time_point> tLastRow = pStream->LastRowTime())
      strStatus += " - last row received " +
                   QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(*tLastRow)).toString(strFormat);
  }
  if (m_bLogFileFailed) strStatus += " - transfer log file not written";
  m_ui.m_labelStatus->setText(strStatus);
}

// ---- Selection file ----

std::string CQuorvelDlg::ChooseSelectionFile(bool bSave) {
  // Not the platform's own window: it runs through the dialog runner like every other window.
  QFileDialog dlg(this, bSave ? kText::kSaveSelectionTitle : kText::kOpenSelectionTitle, QString(),
                  kText::kSelectionFilter);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (bSave) dlg.setDefaultSuffix(QStringLiteral("wst"));  // the overwrite question stays on
  if (m_dialogs.RunModal(dlg) != QDialog::Accepted) return "";
  QStringList arrFiles = dlg.selectedFiles();
  if (arrFiles.isEmpty()) return "";
  std::string strPath = arrFiles.front().toStdString();
  return bSave ? CSelectionFile::WithExtension(strPath) : strPath;
}

void CQuorvelDlg::OnSaveSelection() {
  if (RefuseDuringPass()) return;
  std::string strPath = ChooseSelectionFile(true);
  if (strPath.empty()) return;
  CSelectionFile selection = CSelectionFile::FromTree(ReadDataTree());
  if (selection.m_strWellbore.empty()) return;  // no ticked first wellbore: nothing to save
  CStatus saved = selection.Save(strPath);
  if (!saved.IsOk()) m_messages.Show(CMessage::App(kText::kSelectionNotSaved + saved.ToString(), EMessageIcon::Warning));
}

void CQuorvelDlg::OnLoadSelection() {
  if (RefuseDuringPass()) return;
  std::string strPath = ChooseSelectionFile(false);
  if (strPath.empty()) return;
  CResult<CSelectionFile> selection = CSelectionFile::Load(strPath);
  if (!selection.IsOk()) {
    m_messages.Show(CMessage::App(kText::kSelectionNotLoaded + selection.Status().ToString(), EMessageIcon::Warning));
    return;
  }
  if (m_ui.m_treeData->topLevelItemCount() == 0) return;
  CDataTreeNode wellItem = ReadDataTree();
  std::vector<std::string> arrUnmatched = selection.Value().ApplyTo(wellItem);
  ApplyTicks(m_ui.m_treeData->topLevelItem(0), wellItem);
  // What the file names but the store no longer lists would otherwise just stay unticked.
  if (!arrUnmatched.empty()) {
    std::string strText = kText::kSelectionPartlyLoaded;
    for (const std::string& strLine : arrUnmatched) strText += strLine + "\n";
    strText.pop_back();
    m_messages.Show(CMessage::App(strText, EMessageIcon::Warning));
  }
}

void CQuorvelDlg::ApplyTicks(QTreeWidgetItem* pItem, const CDataTreeNode& node) {
  // node was read from this very item, so both have the same children in the same order.
  pItem->setCheckState(0, node.bTicked ? Qt::Checked : Qt::Unchecked);
  for (int i = 0; i < pItem->childCount() && i < static_cast<int>(node.arrChildren.size()); ++i)
    ApplyTicks(pItem->child(i), node.arrChildren[static_cast<size_t>(i)]);
}
