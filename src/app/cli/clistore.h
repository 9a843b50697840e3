// CCliStore: the store as quorvel-cli's commands talk to it: the store stack every front end
// builds, with the connection fields taken from the options (--server, --user) and the password
// from QUORVEL_STORE_PASSWORD or a prompt. Owned by the running command; the program's one thread.
#pragma once

#include <string>

#include "common/status.h"
#include "witsml/storestack.h"

class CCliContext;

class CCliStore {
 public:
  explicit CCliStore(CCliContext& context);

  CStoreSession& Session() { return m_stack.Session(); }
  // The --server option as an address; a command says why it is not one before sending anything.
  const CStatus& ServerField() const { return m_serverField; }

  // Connect as the window runs it; its failures on standard error, 0 when the wells were listed
  // (an answer that is no well list is a failure, never an empty list), else the exit code.
  int ConnectOrSay();
  // Whether the last ConnectOrSay failed because the store refused the user ID or password.
  bool LoginRefused() const { return m_bLoginRefused; }

 private:
  CStoreStack m_stack;
  CStatus m_serverField;
  bool m_bLoginRefused = false;
};

// Writes strText and a line end to standard error; returns exit code 1.
int CliFail(const std::string& strText);
