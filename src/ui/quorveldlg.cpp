#include "ui/quorveldlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "common/messageservice.h"
#include "common/profile.h"
#include "common/texts.h"
#include "ui/aboutdlg.h"
#include "ui/dataexchange.h"
#include "ui/dialogrunner.h"
#include "ui/helplauncher.h"
#include "ui/selectionrules.h"
#include "ui/uiresources.h"
#include "common/textutil.h"
#include "witsml/datatreelister.h"
#include "witsml/datatreenode.h"
#include "witsml/responsedocument.h"
#include "witsml/storesession.h"
#include "witsml/wellobj.h"
#include "witsml/wellsettings.h"

namespace {

constexpr int kMinUpdateInterval = 1;
constexpr int kMaxUpdateInterval = 1000;
// Connect selects the first entries of the data object list; nothing reads the selection back.
constexpr int kSelectedDataObjects = 11;

QString ToQt(const std::string& strText) { return QString::fromStdString(strText); }

}  // namespace

CQuorvelDlg::CQuorvelDlg(CStoreSession& session, CMessageService& messages,
                         CDialogRunner& dialogs, CHelpLauncher& help, QWidget* pParent)
    : QDialog(pParent),
      m_strServer(session.m_strServer),
      m_arrWells(session.Wells()),
      m_session(session),
      m_messages(messages),
      m_dialogs(dialogs),
      m_help(help) {
  InitUiResources();
  m_ui.setupUi(this);
  m_ui.m_layoutMain->setMenuBar(m_ui.m_menuBar);
  // The menu bar sits in the layout, so its F1 would only fire with a menu open; the window
  // takes the action as well.
  addAction(m_ui.m_actionHelpTopics);

  connect(m_ui.m_btnConnect, &QPushButton::clicked, this, &CQuorvelDlg::OnConnect);
  connect(m_ui.m_btnExit, &QPushButton::clicked, this, &CQuorvelDlg::OnOK);
  connect(m_ui.m_actionHelpTopics, &QAction::triggered, this, &CQuorvelDlg::OnHelp);
  connect(m_ui.m_actionAbout, &QAction::triggered, this, &CQuorvelDlg::OnAbout);
  connect(m_ui.m_actionViewMessages, &QAction::triggered, this, &CQuorvelDlg::OnViewMessages);
  connect(m_ui.m_treeWells, &QTreeWidget::currentItemChanged, this, &CQuorvelDlg::OnWellSelChanged);
  // The data tree's own notifications change nothing: expanding is always allowed and each
  // check box keeps to its own item.
  OnInitDialog();
}

CQuorvelDlg::~CQuorvelDlg() = default;

void CQuorvelDlg::OnInitDialog() {
  setWindowIcon(AppIcon());
  m_strRequest.clear();
  DoDataExchange(false);
}

bool CQuorvelDlg::DoDataExchange(bool bSaveAndValidate) {
  CDataExchange dx(bSaveAndValidate, m_messages);
  // The two trees and the data object list are exchanged as controls, which in this window
  // means they are reached through m_ui; the values follow in the window's order.
  dx.Text(m_ui.m_editServer, m_strServer);
  dx.Text(m_ui.m_editUserID, m_strUserID);
  dx.Text(m_ui.m_editPassword, m_strPassword);
  dx.Text(m_ui.m_staticWellInfo, m_strWellInfo);
  dx.Number(m_ui.m_editMaxSurveyFetched, m_dMaxSurveyFetched);
  dx.Number(m_ui.m_editMaxLogFetched, m_dMaxLogFetched);
  // The interval is stored before its range is checked, so an out-of-range value stays in the
  // member while its message is shown.
  dx.Integer(m_ui.m_editUpdateInterval, m_nUpdateInterval);
  dx.IntegerRange(m_ui.m_editUpdateInterval, m_nUpdateInterval, kMinUpdateInterval,
                  kMaxUpdateInterval);
  dx.Number(m_ui.m_editDataLagDepth, m_dDataLagDepth);
  return !dx.Failed();
}

void CQuorvelDlg::CopyConnectionFields() {
  m_session.m_strServer = m_strServer;
  m_session.m_strUserID = m_strUserID;
  m_session.m_strPassword = m_strPassword;
}

void CQuorvelDlg::PostToStore() {
  DoDataExchange(true);  // a field that fails is reported and does not stop the request
  CopyConnectionFields();
  bool bAnswered = m_session.PostToStore(m_strRequest);
  m_strResponse = m_session.Response();
  if (bAnswered) DoDataExchange(false);
}

CResponseDocument CQuorvelDlg::LoadResponseDocument() const {
  return m_session.LoadResponseDocument();
}

void CQuorvelDlg::OnConnect() {
  DoDataExchange(true);  // as for every request: a failing field does not stop Connect
  CopyConnectionFields();
  m_ui.m_listDataObjects->clear();
  m_strVersion.clear();

  EConnectResult eResult = m_session.Connect();
  m_strVersion = m_session.Version();
  m_strResponse = m_session.Response();
  if (eResult == EConnectResult::WellsListed) {
    FillDataObjectList();
    m_pCurrentWell = nullptr;  // the wells it pointed into were replaced
    FillWellTree();
  }
  // The store answered at least once, so the controls are refreshed from the members as after
  // any answered request; a session that never got an answer leaves the fields as typed.
  if (eResult != EConnectResult::VersionMissing || !m_strResponse.empty()) DoDataExchange(false);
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
    for (const std::string& strChild : entry.arrChildTexts)
      new QTreeWidgetItem(pItem, QStringList(ToQt(strChild)));
  }
}

void CQuorvelDlg::OnOK() {
  if (DoDataExchange(true)) accept();
}

void CQuorvelDlg::OnHelp() {
  // Help always counts as handled: a missing file has been reported by the launcher.
  (void)m_help.ShowHelp();
}

void CQuorvelDlg::OnAbout() {
  CAboutDlg dlg(this);
  m_dialogs.RunModal(dlg);
}

void CQuorvelDlg::OnViewMessages() {
  // The store messages window is opened here once it exists; until then the item does nothing.
}

// ---- Well selection and the data tree ----

void CQuorvelDlg::OnWellSelChanged() {
  QTreeWidgetItem* pItem = m_ui.m_treeWells->currentItem();
  if (pItem == nullptr) return;
  std::string strText = pItem->text(0).toStdString();
  if (strText.find("Name: ") == std::string::npos) return;
  m_strSelectedWellItem = strText;

  std::string strUid;
  for (int i = 0; i < pItem->childCount(); ++i) {
    std::string strChild = pItem->child(i)->text(0).toStdString();
    if (strChild.find("UID: ") != std::string::npos) {
      strUid = strChild.size() > 5 ? strChild.substr(5) : std::string();
      break;
    }
  }
  for (const CWellObj& well : m_arrWells) {
    if (!EqualsNoCase(well.uid, strUid)) continue;
    m_strWellInfo = "Name: " + well.name + "\nAPI: " + well.numAPI + "\nOperator: " + well.operator_ +
                    "\nLocation: " + well.wellLocation + "\n";
    m_pCurrentWell = &well;
    ReadWellSettings(well);
    break;
  }
  // A well that is not found leaves the previous one current, and the listing is for that one.
  DoDataExchange(false);
  ListWellData();
}

void CQuorvelDlg::ReadWellSettings(const CWellObj& well) {
  if (m_pProfile == nullptr) return;
  CResult<CWellSettings> settings = CWellSettings::Read(*m_pProfile, well.uid);
  if (!settings.IsOk()) {
    m_messages.Show(CMessage::App(kText::kWellUidNoSection + well.uid, EMessageIcon::Warning));
    return;
  }
  m_dMaxLogFetched = settings.Value().m_dMaxLog;
  m_dMaxSurveyFetched = settings.Value().m_dMaxTraj;
  m_dDataLagDepth = settings.Value().m_dBHA;
}

void CQuorvelDlg::ListWellData() {
  if (m_pCurrentWell == nullptr) return;
  // The connection fields are read once for the whole listing; a field that fails is reported
  // and does not stop it.
  DoDataExchange(true);
  CopyConnectionFields();
  CDataTreeLister lister(m_session);
  CDataTreeNode wellItem = lister.ListWellData(*m_pCurrentWell);
  m_strResponse = m_session.Response();
  FillDataTree(wellItem);
}

void CQuorvelDlg::FillDataTree(const CDataTreeNode& wellItem) {
  QTreeWidget* pTree = m_ui.m_treeData;
  pTree->clear();
  AddDataItem(pTree->invisibleRootItem(), wellItem);
}

void CQuorvelDlg::AddDataItem(QTreeWidgetItem* pParent, const CDataTreeNode& node) {
  auto* pItem = new QTreeWidgetItem(pParent, QStringList(ToQt(node.strText)));
  // No auto-tristate: a tick never spreads to the item's parent or children.
  pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  pItem->setCheckState(0, node.bTicked ? Qt::Checked : Qt::Unchecked);
  for (const CDataTreeNode& child : node.arrChildren) AddDataItem(pItem, child);
}

CDataTreeNode CQuorvelDlg::ReadDataItem(const QTreeWidgetItem* pItem) {
  CDataTreeNode node{pItem->text(0).toStdString(), pItem->checkState(0) != Qt::Unchecked, {}};
  for (int i = 0; i < pItem->childCount(); ++i) node.arrChildren.push_back(ReadDataItem(pItem->child(i)));
  return node;
}

bool CQuorvelDlg::CheckSelection() {
  QTreeWidget* pTree = m_ui.m_treeData;
  CDataTreeNode wellItem;
  bool bHaveTree = pTree->topLevelItemCount() > 0;
  if (bHaveTree) wellItem = ReadDataItem(pTree->topLevelItem(0));
  return CSelectionRules::CheckSelection(bHaveTree ? &wellItem : nullptr, m_pCurrentWell, m_dMaxLogFetched,
                                         m_dMaxSurveyFetched, m_update, m_messages);
}

std::string CQuorvelDlg::ExtractUid(const std::string& strItemText) { return ::ExtractUid(strItemText); }
