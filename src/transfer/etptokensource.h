// CEtpTokenSource: where a front end finds the bearer token of the store's live-data endpoint. A
// token is a secret, so the settings file never holds it: it comes from the environment
// (QUORVEL_ETP_TOKEN; quorvel-cli's service unit names an environment file for it), or, for the
// window, from a file the settings name ("ETP Token File" in section "Store") that must belong to
// the user and be closed to everyone else. The token is never logged or shown; a refusal names the
// file and the reason only. Stateless; any thread.
#pragma once

#include <sys/types.h>

#include <string>

#include "common/status.h"

class CProfile;

class CEtpTokenSource {
 public:
  static constexpr char kEnvironmentName[] = "QUORVEL_ETP_TOKEN";
  static constexpr char kSection[] = "Store";
  static constexpr char kTokenFileKey[] = "ETP Token File";

  // The token of the environment; "" when the variable is unset or empty.
  static std::string FromEnvironment();
  // The token held by strPath (its first line, blanks trimmed). Refused, with the reason, when the
  // file cannot be opened, is no regular file, belongs to another user than uidOwner, may be read
  // or written by group or others, or holds no token.
  static CResult<std::string> FromFile(const std::string& strPath, uid_t uidOwner);
  // The window's token: the environment's, else the file's the settings name (owned by the
  // effective user); "" when neither gives one. Fails when the named file is refused.
  static CResult<std::string> ForWindow(const CProfile& profile);
};
