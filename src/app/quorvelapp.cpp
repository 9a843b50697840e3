#include "app/quorvelapp.h"

#include <filesystem>

#include "common/messageservice.h"
#include "ui/dialogrunner.h"
#include "ui/quorveldlg.h"
#include "witsml/httptransport.h"
#include "witsml/storesession.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"

namespace {

constexpr char kSettingsFileName[] = "LITHOVAR32.INI";
constexpr char kHelpFileName[] = "Quorvel Manual.chm";

std::string BesideProgram(const std::string& strProgramPath, const char* szFileName) {
  return (std::filesystem::path(strProgramPath).parent_path() / szFileName).string();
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
  return BesideProgram(strProgramPath, kSettingsFileName);
}

std::string CQuorvelApp::HelpPathFor(const std::string& strProgramPath) {
  return BesideProgram(strProgramPath, kHelpFileName);
}

int CQuorvelApp::InitInstance() {
  if (!InitDdeClient()) return 1;
  // The settings file is only named here: a missing file reads as defaults and the first write
  // creates it.
  m_profile.SetPath(SettingsPathFor(m_strProgramPath));
  m_strHelpPath = HelpPathFor(m_strProgramPath);
  if (!ConnectDatabase()) return 1;
  RunMainWindow();
  return 0;
}

int CQuorvelApp::ExitInstance() {
  // The database connection is released here once the database step hands one over.
  m_pDatabase = nullptr;
  return 0;
}

bool CQuorvelApp::InitDdeClient() {
  // The companion application's link registers the program's own service here; until it
  // exists there is nothing that can fail.
  return true;
}

bool CQuorvelApp::ConnectDatabase() {
  // The Connect Database dialog runs here and hands over the open connection; until it exists
  // the main window runs without one.
  return true;
}

void CQuorvelApp::RunMainWindow() {
  CStoreSettings settings = CStoreSettings::Load(m_profile);
  std::unique_ptr<CHttpTransport> pTransport = m_makeTransport(settings);
  CTransportLog transportLog(settings.strTransportLogPath);
  CStoreSession session(*pTransport, settings, m_messages, transportLog);
  CHelpLauncher help(m_strHelpPath, m_messages, m_helpOpener);

  CQuorvelDlg dlg(session, m_messages, m_dialogs, help);
  dlg.SetDatabase(m_pDatabase);
  m_dialogs.RunModal(dlg);
}
