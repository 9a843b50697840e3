#include "dbcommands.h"

#include <cstdio>
#include <cstdlib>

#include "clicontext.h"
#include "db/databaseconnector.h"
#include "db/datasource.h"
#include "db/datasourceentry.h"
#include "db/dynadatabase.h"
#include "db/wellset.h"

namespace {

constexpr char kUserVariable[] = "QUORVEL_DB_USER";
constexpr char kPasswordVariable[] = "QUORVEL_DB_PASSWORD";
constexpr char kDefaultUser[] = "lithovar";  // the dialog's default user id

int Fail(const CStatus& status) {
  std::fprintf(stderr, "%s\n", status.ToString().c_str());
  return 1;
}

}  // namespace

int RunDsnCommand(CCliContext&) {
  CDataSource source;
  std::string strEntry;
  CResult<bool> more = source.GetFirstDataSource(strEntry);
  for (; more.IsOk() && more.Value(); more = source.GetNextDataSource(strEntry))
    std::printf("%s %s\n", CDataSourceEntry::IsOffered(strEntry) ? "*" : " ", strEntry.c_str());
  if (!more.IsOk()) return Fail(more.Status());
  std::printf("(* offered by the Connect Database dialog)\n");
  return 0;
}

int RunDbWellsCommand(CCliContext& context) {
  if (context.m_arrArgs.size() != 1) {
    std::fprintf(stderr, "dbwells takes one data source name\n");
    return 2;
  }
  std::string strUser = context.m_strUser;
  if (strUser.empty() && std::getenv(kUserVariable) != nullptr) strUser = std::getenv(kUserVariable);
  if (strUser.empty()) strUser = kDefaultUser;
  std::string strPassword = CCliContext::ReadSecret(kPasswordVariable, "Database password for " + strUser + ": ");
  const std::string& strDSN = context.m_arrArgs[0];
  CDatabaseConnector::COpened opened = CDatabaseConnector::Connect(
      context.m_profile, strDSN, CDatabaseConnector::ServerTypeOf(strDSN), strUser, strPassword);
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Failed) return Fail(opened.status);
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Refused)
    return Fail(CStatus::Error(strDSN, "the driver refused the connection"));

  CWellSet wells;
  wells.m_pDatabase = opened.pDatabase.get();
  wells.m_strSort = "WELL_NAME";
  CStatus status = wells.Open();
  while (status.IsOk() && !wells.IsEOF()) {
    std::printf("%s\t%s\n", wells.m_strUWI.c_str(), wells.m_strWellName.c_str());
    status = wells.MoveNext();
  }
  return status.IsOk() ? 0 : Fail(status);
}
