// CQuorvelApp: the program's start-up and shut-down. It fixes the paths of the settings file and
// the help file beside the program, builds the store session and runs the main window modally;
// it owns everything that must outlive the window (the settings service, the database
// connection once there is one). It borrows the message service and the dialog runner, which
// must outlive it. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/profile.h"
#include "ui/helplauncher.h"

class CDialogRunner;
class CDynaDatabase;
class CHttpTransport;
class CMessageService;
struct CStoreSettings;

class CQuorvelApp {
 public:
  // Makes the store transport once the settings are known (tests hand in a fake).
  using FTransportFactory = std::function<std::unique_ptr<CHttpTransport>(const CStoreSettings&)>;

  // strProgramPath: the full path of the running program file; the settings and help files
  // are looked for beside it. helpOpener: how help files are handed to the desktop (empty: the
  // desktop's default opener).
  CQuorvelApp(std::string strProgramPath, CMessageService& messages, CDialogRunner& dialogs,
              FTransportFactory makeTransport, CHelpLauncher::FOpener helpOpener = {});
  ~CQuorvelApp();
  CQuorvelApp(const CQuorvelApp&) = delete;
  CQuorvelApp& operator=(const CQuorvelApp&) = delete;

  // Runs the whole start-up, including the main window, and returns once the window has
  // closed: 0 when the window ran, non-zero when start-up was abandoned before any window.
  int InitInstance();
  // Releases what start-up acquired; safe to call after either outcome of InitInstance.
  int ExitInstance();

  // The folder of strProgramPath + "/LITHOVAR32.INI".
  static std::string SettingsPathFor(const std::string& strProgramPath);
  // The folder of strProgramPath + "/Quorvel Manual.chm", whether or not the file exists.
  static std::string HelpPathFor(const std::string& strProgramPath);

  const CProfile& Profile() const { return m_profile; }
  const std::string& HelpPath() const { return m_strHelpPath; }

  // Database connection details handed over by the Connect Database dialog.
  std::string m_strDataSource;
  std::string m_strServerType;
  std::string m_strDbUserID;
  std::string m_strDbPassword;
  std::string m_strHelpPath;

 private:
  // Seams for the steps that arrive with the companion link and the database: each reports
  // whether start-up may go on, after telling the operator why not.
  bool InitDdeClient();
  bool ConnectDatabase();
  void RunMainWindow();

  std::string m_strProgramPath;
  CMessageService& m_messages;
  CDialogRunner& m_dialogs;
  FTransportFactory m_makeTransport;
  CHelpLauncher::FOpener m_helpOpener;
  CProfile m_profile;
  CDynaDatabase* m_pDatabase = nullptr;  // owned; none until the database step exists
};
