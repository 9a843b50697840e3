#include "clidatabase.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "clicontext.h"
#include "db/databaseconnector.h"
#include "db/datasource.h"
#include "db/datasourceentry.h"
#include "db/dynadatabase.h"

namespace {

constexpr char kDbUserVariable[] = "QUORVEL_DB_USER";
constexpr char kDbPasswordVariable[] = "QUORVEL_DB_PASSWORD";
constexpr char kDefaultDbUser[] = "lithovar";

// The entries "quorvel-cli dsn" prints; none when the driver manager cannot list them (the open
// that follows then says why).
std::vector<std::string> ListedDataSources() {
  CDataSource source;
  std::vector<std::string> arrEntries;
  std::string strEntry;
  for (CResult<bool> more = source.GetFirstDataSource(strEntry); more.IsOk() && more.Value();
       more = source.GetNextDataSource(strEntry))
    arrEntries.push_back(strEntry);
  return arrEntries;
}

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

CResult<std::unique_ptr<CDynaDatabase>> OpenCliDatabase(const CProfile& profile, const std::string& strSource,
                                                         const CCliDatabaseLogin& login) {
  std::optional<std::string> strListed = CDataSourceEntry::NamedSource(strSource, ListedDataSources());
  // A source the list does not show may still be known to the driver manager: it decides.
  std::string strDSN = strListed.value_or(strSource);
  std::string strPassword = login.m_strPassword;  // the connector clears the copy it is given
  CDatabaseConnector::COpened opened = CDatabaseConnector::Connect(
      profile, strDSN, CDatabaseConnector::ServerTypeOf(strDSN), login.m_strUser, strPassword);
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Failed) {
    // The driver manager's text rarely names the source; the operator's own text is added.
    std::string strReason = opened.status.ToString();
    if (!strListed) strReason += " (quorvel-cli dsn lists the data sources)";
    return CStatus::Error("data source " + strSource, strReason);
  }
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Refused)
    return CStatus::Error(strDSN, "the driver refused the connection");
  return std::move(opened.pDatabase);
}
