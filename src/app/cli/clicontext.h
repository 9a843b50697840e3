// CCliContext: what a quorvel-cli command runs with: the global options, its own arguments and
// the settings file. Commands get their outcomes as values from the core and turn them into
// standard-error lines and their exit code. Owned by main(); the program's one thread.
#pragma once

#include <string>
#include <vector>

#include "common/profile.h"
#include "witsml/storesettings.h"

class CCliContext {
 public:
  // Global options (empty when not given).
  std::string m_strServer;
  std::string m_strUser;    // the store user (--user)
  std::string m_strDbUser;  // the database user (--db-user)
  std::string m_strCaBundle;
  std::string m_strIniPath;  // the settings file; beside the program unless --ini
  // The command's own arguments, after the command word.
  std::vector<std::string> m_arrArgs;

  CProfile m_profile;

  // Whether a store is named, by --server or by "Default Server" in the settings file; when not,
  // says on standard error how to give one.
  bool HasStore() const;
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
