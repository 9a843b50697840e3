/*
 * Connects quorvel-cli to a store and reports failures on standard error. The constructor fixes
 * the server and credentials up front. ConnectOrSay then turns each connect outcome into a line
 * and exit code 1, and records whether the store rejected the login.
 */
#include "clistore.h"

#include <cstdio>

#include "clicontext.h"
#include "common/textutil.h"
#include "common/texts.h"

namespace {

constexpr char kPasswordVariable[] = "QUORVEL_STORE_PASSWORD";

}  // namespace

int CliFail(const std::string& strText) {
  std::fprintf(stderr, "%s\n", EscapeControls(strText).c_str());
  return 1;
}

CCliStore::CCliStore(CCliContext& context) : m_stack(context.StoreSettings()) {
  // The settings file's server stays unless --server is given. An address that fails here is kept
  // and reported by ConnectOrSay.
  if (!context.m_strServer.empty()) m_serverField = Session().SetServer(context.m_strServer);
  std::string strPassword;
  if (!context.m_strUser.empty())
    strPassword = CCliContext::ReadSecret(kPasswordVariable, "Store password for " + context.m_strUser + ": ");
  Session().SetCredentials(context.m_strUser, strPassword);
}

int CCliStore::ConnectOrSay() {
  if (!m_serverField.IsOk()) return CliFail(m_serverField.ToString());
  CConnectOutcome outcome = Session().Connect();
  // Recorded before the switch, so a refused login is known even when the connect failed.
  m_bLoginRefused = outcome.versionAnswer.HttpStatus() == 401;
  switch (outcome.eResult) {
    case EConnectResult::VersionMissing: {
      std::string strReason = outcome.versionAnswer.Explain();
      return CliFail(std::string(kText::kCannotFindVersion) + (strReason.empty() ? "" : ": " + strReason));
    }
    case EConnectResult::VersionUnsupported:
      return CliFail(kText::kUnsupportedVersion + Session().Version());
    case EConnectResult::WellsListed: break;
  }
  // The window lists wells whatever the capabilities said; so does this, but it says why.
  if (!outcome.capabilities.IsOk())
    std::fprintf(stderr, "Capabilities not read: %s\n", EscapeControls(outcome.capabilities.ToString()).c_str());
  if (!outcome.wells.IsOk()) return CliFail("Wells not listed: " + outcome.wells.ToString());
  return 0;
}
