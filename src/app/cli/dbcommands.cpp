#include "dbcommands.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "clicontext.h"
#include "common/textutil.h"
#include "db/databaseconnector.h"
#include "db/datasource.h"
#include "db/datasourceentry.h"
#include "db/dynadatabase.h"
#include "db/export/curveexporter.h"
#include "db/stored/storedwellreader.h"
#include "db/wellset.h"

namespace {

constexpr char kUserVariable[] = "QUORVEL_DB_USER";
constexpr char kPasswordVariable[] = "QUORVEL_DB_PASSWORD";
constexpr char kDefaultUser[] = "lithovar";  // the dialog's default user id

int Fail(const CStatus& status) {
  std::fprintf(stderr, "%s\n", EscapeControls(status.ToString()).c_str());
  return 1;
}

// Opens the data source as the user of --user or QUORVEL_DB_USER, with the password of
// QUORVEL_DB_PASSWORD or a prompt; fails with the driver's words.
CResult<std::unique_ptr<CDynaDatabase>> ConnectDatabase(CCliContext& context, const std::string& strDSN) {
  std::string strUser = context.m_strUser;
  if (strUser.empty() && std::getenv(kUserVariable) != nullptr) strUser = std::getenv(kUserVariable);
  if (strUser.empty()) strUser = kDefaultUser;
  std::string strPassword = CCliContext::ReadSecret(kPasswordVariable, "Database password for " + strUser + ": ");
  CDatabaseConnector::COpened opened = CDatabaseConnector::Connect(
      context.m_profile, strDSN, CDatabaseConnector::ServerTypeOf(strDSN), strUser, strPassword);
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Failed) return opened.status;
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Refused)
    return CStatus::Error(strDSN, "the driver refused the connection");
  return std::move(opened.pDatabase);
}

constexpr char kExportUsage[] =
    "usage: quorvel-cli export UWI --dsn DSN (--las FILE | --csv FILE) [--curve MNEMONIC]... [--force]";

}  // namespace

int RunDsnCommand(CCliContext&) {
  CDataSource source;
  std::string strEntry;
  CResult<bool> more = source.GetFirstDataSource(strEntry);
  for (; more.IsOk() && more.Value(); more = source.GetNextDataSource(strEntry))
    std::printf("%s %s\n", CDataSourceEntry::IsOffered(strEntry) ? "*" : " ", EscapeControls(strEntry).c_str());
  if (!more.IsOk()) return Fail(more.Status());
  std::printf("(* offered by the Connect Database dialog)\n");
  return 0;
}

int RunDbWellsCommand(CCliContext& context) {
  if (context.m_arrArgs.size() != 1) {
    std::fprintf(stderr, "dbwells takes one data source name\n");
    return 2;
  }
  CResult<std::unique_ptr<CDynaDatabase>> database = ConnectDatabase(context, context.m_arrArgs[0]);
  if (!database.IsOk()) return Fail(database.Status());

  CWellSet wells;
  wells.m_pDatabase = database.Value().get();
  wells.m_strSort = "WELL_NAME";
  CStatus status = wells.Open();
  while (status.IsOk() && !wells.IsEOF()) {
    std::printf("%s\t%s\n", EscapeControls(wells.m_strUWI).c_str(), EscapeControls(wells.m_strWellName).c_str());
    status = wells.MoveNext();
  }
  return status.IsOk() ? 0 : Fail(status);
}

int RunExportCommand(CCliContext& context) {
  const std::vector<std::string>& arrArgs = context.m_arrArgs;
  std::string strUWI, strDSN, strPath;
  EExportFormat eFormat = EExportFormat::Las;
  std::vector<std::string> arrCurves;
  bool bOverwrite = false;
  int nFiles = 0;
  bool bUsage = arrArgs.empty();
  for (size_t i = 0; !bUsage && i < arrArgs.size(); ++i) {
    const std::string& strArg = arrArgs[i];
    if (strArg == "--force") {
      bOverwrite = true;
      continue;
    }
    if (strArg.rfind("--", 0) != 0) {
      if (!strUWI.empty()) bUsage = true;
      strUWI = strArg;
      continue;
    }
    if (i + 1 >= arrArgs.size()) {
      bUsage = true;
      break;
    }
    const std::string& strValue = arrArgs[++i];
    if (strArg == "--dsn") strDSN = strValue;
    else if (strArg == "--las" || strArg == "--csv") {
      eFormat = strArg == "--las" ? EExportFormat::Las : EExportFormat::Csv;
      strPath = strValue;
      ++nFiles;
    } else if (strArg == "--curve") arrCurves.push_back(strValue);
    else bUsage = true;
  }
  if (bUsage || strUWI.empty() || strDSN.empty() || nFiles != 1 || strPath.empty()) {
    std::fprintf(stderr, "%s\n", kExportUsage);
    return 2;
  }
  CResult<std::unique_ptr<CDynaDatabase>> database = ConnectDatabase(context, strDSN);
  if (!database.IsOk()) return Fail(database.Status());
  CStoredWellReader reader(*database.Value());
  CStatus status = CCurveExporter(reader).Export(strUWI, arrCurves, eFormat, strPath, bOverwrite);
  if (!status.IsOk()) return Fail(status);
  std::printf("%s\n", strPath.c_str());
  return 0;
}
