#include "app/quorvelapp.h"

#include <QSocketNotifier>

#include "common/messageservice.h"
#include "common/settingsfilelocation.h"
#include "common/texts.h"
#include "db/connectdbdlg.h"
#include "db/dynadatabase.h"
#include "dde/ddeinstance.h"
#include "ui/dialogrunner.h"
#include "transfer/transferlog.h"
#include "transfer/logstreamsettings.h"
#include "ui/quorveldlg.h"
#include "witsml/storestack.h"

namespace {

constexpr char kSettingsFileName[] = "LITHOVAR32.INI";
constexpr char kHelpFileName[] = "Quorvel Manual.chm";

// The folder part of a program path, with its trailing separator. The running program's path is
// always absolute; a bare file name stands for the current folder.
std::string FolderWithSeparator(const std::string& strProgramPath) {
  size_t nSeparator = strProgramPath.find_last_of('/');
  if (nSeparator == std::string::npos) return "./";
  return strProgramPath.substr(0, nSeparator + 1);
}

}  // namespace

CQuorvelApp::CQuorvelApp(std::string strProgramPath, CMessageService& messages,
                         CDialogRunner& dialogs, FTransportFactory makeTransport,
                         CHelpLauncher::FOpener helpOpener)
    : m_strProgramPath(std::move(strProgramPath)),
      m_messages(messages),
      m_dialogs(dialogs),
      m_makeTransport(std::move(makeTransport)),
      m_helpOpener(std::move(helpOpener)) {}

CQuorvelApp::~CQuorvelApp() { ExitInstance(); }

std::string CQuorvelApp::SettingsPathFor(const std::string& strProgramPath) {
  // The folder keeps its separator and one more goes in front of the name, so the path carries a
  // doubled separator; file functions accept it, and the path is left as composed.
  return FolderWithSeparator(strProgramPath) + "/" + kSettingsFileName;
}

std::string CQuorvelApp::HelpPathFor(const std::string& strProgramPath) {
  std::string strFolder = FolderWithSeparator(strProgramPath);
  strFolder.pop_back();
  return strFolder + "/" + kHelpFileName;
}

int CQuorvelApp::InitInstance() {
  // Nothing else may start before the program's own service is registered: without it the
  // program ends before it has touched the database.
  if (!InitDdeClient()) return 1;

  // The settings file is only named here: a missing file reads as defaults and the first write
  // creates it.
  m_profile.SetPath(CSettingsFileLocation::Choose(m_strGivenSettingsPath, SettingsPathFor(m_strProgramPath)).Path());
  m_strHelpPath = HelpPathFor(m_strProgramPath);
  CHelpLauncher help(m_strHelpPath, m_messages, m_helpOpener);

  if (!ConnectDatabase(help)) return 1;
  RunMainWindow(help);
  return 0;
}

int CQuorvelApp::ExitInstance() {
  // Deleting the connection closes it; the pointer is null afterwards, so a second call (the
  // destructor's) has nothing left to release.
  m_pDatabase.reset();
  return 0;
}

bool CQuorvelApp::InitDdeClient() {
  if (CStatus status = m_companionLink.InitDdeClient(); !status.IsOk()) {
    std::string strText = kText::kDdeInitFailed;
    if (!status.Message().empty()) strText += "\n" + status.Message();
    m_messages.Show(CMessage::Plain(strText, ""));
    return false;
  }
  // Other programs' transactions for "QUORVEL" arrive on the instance's descriptor; the window's
  // event loop serves them whenever it runs.
  CDdeInstance* pInstance = m_companionLink.Client().Instance();
  m_pDdeNotifier = std::make_unique<QSocketNotifier>(pInstance->EventDescriptor(), QSocketNotifier::Read);
  QObject::connect(m_pDdeNotifier.get(), &QSocketNotifier::activated,
                   [pInstance] { pInstance->ProcessPending(); });
  return true;
}

bool CQuorvelApp::ConnectDatabase(CHelpLauncher& help) {
  CConnectDatabaseDlg dlg(m_profile, m_messages);
  // The log's stream writes through a connection of its own, opened with the same login now: the
  // password is kept nowhere afterwards.
  dlg.SetSecondConnectionWanted(CLogStreamSettings::Load(m_profile).Enabled());
  // The compiled manual's topics cannot be addressed off its own viewer: help opens at the start.
  dlg.SetHelpHandler([&help, &dlg](const std::string&) { (void)help.ShowHelp(&dlg); });
  if (m_dialogs.RunModal(dlg) != CConnectDatabaseDlg::kConnected) {
    m_messages.Show(CMessage::App(kText::kDbConnectFailedAtStart, EMessageIcon::Error));
    return false;
  }
  m_strDataSource = dlg.m_strDSN;
  m_strServerType = dlg.m_strServerType;
  m_strDbUserID = dlg.m_strUserId;
  // The connection is open; its password is not kept anywhere once the dialog is gone.
  m_pDatabase = dlg.TakeDatabase();
  m_pStreamDatabase = dlg.TakeSecondDatabase();
  if (!dlg.SecondProblem().IsOk())
    m_messages.Show(CMessage::App(kText::kStreamDatabaseFailed + dlg.SecondProblem().ToString(), EMessageIcon::Warning));
  if (!m_pDatabase) {
    // A dialog ended with the code but without a connection is a failed connection.
    m_messages.Show(CMessage::App(kText::kDbConnectFailedAtStart, EMessageIcon::Error));
    return false;
  }
  return true;
}

void CQuorvelApp::RunMainWindow(CHelpLauncher& help) {
  CStoreStack store(CStoreSettings::Load(m_profile), m_makeTransport);
  CQuorvelDlg dlg(store.Session(), m_messages, m_dialogs, help);
  dlg.SetDatabase(m_pDatabase.get());
  if (m_pStreamDatabase) dlg.SetStreamDatabase(std::move(m_pStreamDatabase));
  dlg.SetProfile(&m_profile);
  dlg.SetCompanionNotifier([this](const std::string& strUWI) { return m_companionLink.NotifyCompanion(strUWI); });
  dlg.SetTransferLog(std::make_unique<CTransferLog>(CTransferLog::DefaultDirectory()));
  m_dialogs.RunModal(dlg);
}
