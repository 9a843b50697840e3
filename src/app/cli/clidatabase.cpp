#include "clidatabase.h"

#include <cstdlib>

#include "clicontext.h"
#include "db/databaseconnector.h"
#include "db/dynadatabase.h"

namespace {

constexpr char kDbUserVariable[] = "QUORVEL_DB_USER";
constexpr char kDbPasswordVariable[] = "QUORVEL_DB_PASSWORD";
constexpr char kDefaultDbUser[] = "lithovar";

}  // namespace

CCliDatabaseLogin CCliDatabaseLogin::Read(const CCliContext& context) {
  CCliDatabaseLogin login;
  const char* pszUser = std::getenv(kDbUserVariable);
  login.m_strUser = context.m_strDbUser;
  if (login.m_strUser.empty() && pszUser != nullptr) login.m_strUser = pszUser;
  if (login.m_strUser.empty()) login.m_strUser = kDefaultDbUser;
  login.m_strPassword = CCliContext::ReadSecret(kDbPasswordVariable, "Database password for " + login.m_strUser + ": ");
  return login;
}

CCliDatabaseLogin::~CCliDatabaseLogin() { CDynaDatabase::ClearSecret(m_strPassword); }

CResult<std::unique_ptr<CDynaDatabase>> OpenCliDatabase(const CProfile& profile, const std::string& strDSN,
                                                         const CCliDatabaseLogin& login) {
  std::string strPassword = login.m_strPassword;  // the connector clears the copy it is given
  CDatabaseConnector::COpened opened = CDatabaseConnector::Connect(
      profile, strDSN, CDatabaseConnector::ServerTypeOf(strDSN), login.m_strUser, strPassword);
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Failed) return opened.status;
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Refused)
    return CStatus::Error(strDSN, "the driver refused the connection");
  return std::move(opened.pDatabase);
}
