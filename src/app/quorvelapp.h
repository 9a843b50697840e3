// CQuorvelApp: the program's start-up and shut-down. It registers the program's own DDE service,
// fixes the paths of the settings file and the help file beside the program, runs the Connect
// Database dialog and then the main window modally. It owns everything that must outlive the
// window: the settings service, the companion link with its DDE instance and the database
// connection taken over from the dialog. It borrows the message service and the dialog runner,
// which must outlive it. UI thread only; needs a QApplication for the DDE event watch.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/profile.h"
#include "dde/companionlink.h"
#include "ui/helplauncher.h"
#include "witsml/storestack.h"

class CDialogRunner;
class CDynaDatabase;
class CHttpTransport;
class CMessageService;
class QSocketNotifier;
struct CStoreSettings;

class CQuorvelApp {
 public:
  // Makes the store transport once the settings are known (tests hand in a fake; empty: libcurl).
  using FTransportFactory = CStoreStack::FTransportFactory;

  // strProgramPath: the full path of the running program file; the settings and help files
  // are looked for beside it. helpOpener: how help files are handed to the desktop (empty: the
  // desktop's default opener).
  CQuorvelApp(std::string strProgramPath, CMessageService& messages, CDialogRunner& dialogs,
              FTransportFactory makeTransport, CHelpLauncher::FOpener helpOpener = {});
  ~CQuorvelApp();
  CQuorvelApp(const CQuorvelApp&) = delete;
  CQuorvelApp& operator=(const CQuorvelApp&) = delete;

  // Runs the whole start-up, including the main window, and returns once the window has
  // closed: 0 when the window ran, non-zero when start-up was abandoned before any window
  // (the DDE service could not be registered, or no database connection was made; the operator
  // has been told which).
  int InitInstance();
  // Releases the database connection; safe to call after either outcome of InitInstance and
  // more than once (only the first call has anything to release).
  int ExitInstance();

  // The settings file the operator named (--ini), before InitInstance; empty: QUORVEL_INI, else
  // beside the program, else the user's configuration folder (CSettingsFileLocation).
  void SetGivenSettingsPath(std::string strPath) { m_strGivenSettingsPath = std::move(strPath); }
  // The program's folder with its trailing separator, one more separator and "LITHOVAR32.INI".
  static std::string SettingsPathFor(const std::string& strProgramPath);
  // strProgramPath cut before its last separator + "/Quorvel Manual.chm", whether or not the
  // file exists.
  static std::string HelpPathFor(const std::string& strProgramPath);

  const CProfile& Profile() const { return m_profile; }
  const std::string& HelpPath() const { return m_strHelpPath; }
  // The open connection while the program runs; null before the Connect Database dialog
  // succeeded and after ExitInstance.
  CDynaDatabase* Database() const { return m_pDatabase.get(); }

  // Database connection details handed over by the Connect Database dialog.
  std::string m_strDataSource;
  std::string m_strServerType;
  std::string m_strDbUserID;
  std::string m_strHelpPath;

 private:
  // Registers the program's own service "QUORVEL" and has the Qt event loop serve it. False,
  // after the link told the operator, when the service cannot be registered.
  bool InitDdeClient();
  // Runs the Connect Database dialog; on success takes over the connection and its details.
  // False, after telling the operator, when the dialog ended without a connection.
  bool ConnectDatabase(CHelpLauncher& help);
  void RunMainWindow(CHelpLauncher& help);

  std::string m_strProgramPath;
  std::string m_strGivenSettingsPath;
  CMessageService& m_messages;
  CDialogRunner& m_dialogs;
  FTransportFactory m_makeTransport;
  CHelpLauncher::FOpener m_helpOpener;
  CProfile m_profile;
  // Declared before the notifier, so the watch ends before the instance it watches.
  CCompanionLink m_companionLink;
  std::unique_ptr<QSocketNotifier> m_pDdeNotifier;
  std::unique_ptr<CDynaDatabase> m_pDatabase;
  // The log stream's own connection (opened only when the settings name an endpoint), handed to
  // the main window.
  std::unique_ptr<CDynaDatabase> m_pStreamDatabase;
};
