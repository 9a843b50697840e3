/*
 * Opens the geology database through a new CDynaDatabase, and finds a data source's server type by
 * walking the driver manager's data source list. Connect wipes the password before any option is
 * read, and wipes the connect string right after Open returns, so neither lasts past the attempt.
 * The connection object passes to the caller only when Open reports true.
 */
#include "db/databaseconnector.h"

#include "common/profile.h"
#include "db/datasource.h"
#include "db/datasourceentry.h"
#include "db/dynadatabase.h"

CDatabaseConnector::COpened CDatabaseConnector::Connect(const CProfile& profile, const std::string& strDSN,
                                                        const std::string& strServerType,
                                                        const std::string& strUserId, std::string& strPassword) {
  // The connect string holds its own copy of the password, so the caller's copy can be wiped here,
  // before the attempt is made.
  std::string strConnect = CDynaDatabase::BuildConnectString(strUserId, strPassword);
  CDynaDatabase::ClearSecret(strPassword);

  COpened opened;
  auto pDatabase = std::make_unique<CDynaDatabase>();
  bool bJet = strServerType == CDataSourceEntry::kJet;
  pDatabase->SetDynaset(profile.GetProfileString(kSection, "Dynaset", bJet ? "y" : "n") == "y");
  bool bOracle = strServerType == CDataSourceEntry::kOracle;
  bool bCursorLib = profile.GetProfileString(kSection, "CursorLib", bOracle ? "y" : "n") == "y";
  pDatabase->SetLoginTimeout(kLoginTimeout);

  // Open gives an error status when the driver says why it failed, and false when it ended without
  // a reason. In both cases the local object is destroyed on return, so the caller gets no
  // connection.
  CResult<bool> open = pDatabase->Open(strDSN, false, false, strConnect, bCursorLib);
  CDynaDatabase::ClearSecret(strConnect);
  if (!open.IsOk()) {
    opened.status = open.Status();
    return opened;
  }
  if (!open.Value()) {
    opened.eOutcome = EOutcome::Refused;
    return opened;
  }
  opened.eOutcome = EOutcome::Connected;
  opened.pDatabase = std::move(pDatabase);
  return opened;
}

std::string CDatabaseConnector::ServerTypeOf(const std::string& strDSN) {
  CDataSource source;
  std::string strEntry;
  // The walk stops at the end of the list or at the first listing error. A listing error just ends
  // the search and is not reported.
  for (CResult<bool> more = source.GetFirstDataSource(strEntry); more.IsOk() && more.Value();
       more = source.GetNextDataSource(strEntry)) {
    std::optional<std::string> strName = CDataSourceEntry::DataSourceName(strEntry);
    // Only an exact, case-sensitive match of the whole name counts. A listed name that was cut to
    // 31 characters can never equal a longer strDSN, so such a source falls through to the type
    // its bare name implies.
    if (strName && *strName == strDSN) return CDataSourceEntry::ServerType(strEntry);
  }
  return CDataSourceEntry::ServerType(strDSN);
}
