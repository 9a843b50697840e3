// CCliContext: what a quorvel-cli command runs with: the global options, its own arguments, the
// settings file, and terminal-backed message service and transport log that also count
// failures, so a command can turn them into its exit code. Owned by main(); the program's one
// thread.
#pragma once

#include <string>
#include <vector>

#include "common/messageservice.h"
#include "common/profile.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"

// Operator messages go to standard error as usual; each one shown counts as a failure.
class CCliMessageService : public CConsoleMessageService {
 public:
  EMessageAnswer Show(const CMessage& message) override;
  int Count() const { return m_nShown; }

 private:
  int m_nShown = 0;
};

// Transport failures go to the error file as in the window, and to standard error.
class CCliTransportLog : public CTransportLog {
 public:
  using CTransportLog::CTransportLog;
  void WriteTransportError(const std::string& strText) override;
  int Count() const { return m_nWritten; }

 private:
  int m_nWritten = 0;
};

class CCliContext {
 public:
  // Global options (empty when not given).
  std::string m_strServer;
  std::string m_strUser;
  std::string m_strCaBundle;
  std::string m_strIniPath;  // the settings file; beside the program unless --ini
  // The command's own arguments, after the command word.
  std::vector<std::string> m_arrArgs;

  CProfile m_profile;
  CCliMessageService m_messages;

  // The store settings of the settings file, with --ca-bundle applied.
  CStoreSettings StoreSettings() const;

  // A secret from the environment variable, else typed at the terminal without echo after
  // strPrompt; "" when neither is available (no terminal: nothing waits). The terminal's modes
  // are restored on every way out, a signal that ends the program at the prompt (Ctrl-C, TERM,
  // HUP, QUIT) included.
  static std::string ReadSecret(const char* pszEnvironmentName, const std::string& strPrompt);

  // The folder of the running program, without a trailing slash.
  static std::string ProgramFolder();
};
