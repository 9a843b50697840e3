/*
 * Owns one ODBC environment and connection pair. Open allocates both, sets the attributes that
 * must come before connecting, connects with the DSN joined to the caller's attributes, and
 * records the DBMS name. Close and the destructor disconnect and free the pair. Each Execute runs
 * one CODBCStatement and returns its status; ExecuteSQL and RunSQL are thin callers of it. Strings
 * holding a password are wiped with explicit_bzero once they have been used.
 */
#include "db/dynadatabase.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <string.h>

#include "db/dberror.h"
#include "db/odbcstatement.h"

namespace {

constexpr std::string_view kOdbcPrefix = "ODBC;";

// The connection is freed before its environment. Both pointers are then nulled, so a second call,
// such as Close after a failed Open, does nothing.
void FreeHandles(void*& hDbc, void*& hEnv) {
  if (hDbc != nullptr) SQLFreeHandle(SQL_HANDLE_DBC, hDbc);
  if (hEnv != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, hEnv);
  hDbc = nullptr;
  hEnv = nullptr;
}

}  // namespace

void CDynaDatabase::PinInstallerLibrary() {
  // Some drivers (SQLite ODBC) load the driver manager's installer library themselves and unload
  // it with the driver, which leaves that library's settings cache allocated on every connect.
  // Kept loaded for the life of the process, the cache is made once and stays reachable.
  static void* s_pLibrary = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  (void)s_pLibrary;
}

CDynaDatabase::CDynaDatabase() { PinInstallerLibrary(); }

CDynaDatabase::~CDynaDatabase() { Close(); }

std::string CDynaDatabase::QuoteConnectValue(std::string_view strValue) {
  // Braces only where a value needs them: some drivers take a braced user id literally.
  bool bPlain = strValue.find_first_of(";{}=") == std::string_view::npos &&
                (strValue.empty() || (strValue.front() != ' ' && strValue.back() != ' '));
  if (bPlain) return std::string(strValue);
  std::string strQuoted = "{";
  for (char c : strValue) {
    strQuoted += c;
    if (c == '}') strQuoted += '}';
  }
  strQuoted += '}';
  return strQuoted;
}

std::string CDynaDatabase::BuildConnectString(std::string_view strUserId, std::string_view strPassword) {
  // For example, user "u" with password "p;q" gives "ODBC;UID=u;PWD={p;q}". Open strips the prefix
  // again before connecting.
  return std::string(kOdbcPrefix) + "UID=" + QuoteConnectValue(strUserId) + ";PWD=" + QuoteConnectValue(strPassword);
}

void CDynaDatabase::ClearSecret(std::string& strSecret) {
  // Clearing the string alone would leave the bytes in its buffer, and a plain overwrite right
  // before clear may be dropped by the optimiser. explicit_bzero is not.
  if (!strSecret.empty()) explicit_bzero(strSecret.data(), strSecret.size());
  strSecret.clear();
}

CResult<bool> CDynaDatabase::Open(const std::string& strDSN, bool bExclusive, bool bReadOnly,
                                  const std::string& strConnect, bool bUseCursorLib) {
  // These checks come before any handle is touched, so a refused call leaves an open connection's
  // handles as they were.
  if (IsOpen()) return CStatus::Error("Open " + strDSN, "the connection is already open");
  if (bExclusive) return CStatus::Error("Open " + strDSN, "exclusive access is not available through ODBC");
  // Such characters cannot occur in a data source name; in the connect string they would end it.
  if (strDSN.empty() || strDSN.find_first_of("[]{}(),;?*=!@\\") != std::string::npos)
    return CStatus::Error("Open " + strDSN, "not a valid data source name");

  SQLHENV hEnv = SQL_NULL_HENV;
  SQLHDBC hDbc = SQL_NULL_HDBC;
  if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &hEnv)))
    return CStatus::Error("SQLAllocHandle", "out of memory for an ODBC environment");
  // The handle is stored at once so that every failure path below can free it through FreeHandles.
  m_hEnv = hEnv;
  SQLSetEnvAttr(hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLRETURN nReturn = SQLAllocHandle(SQL_HANDLE_DBC, hEnv, &hDbc);
  if (!OdbcOk(nReturn)) {
    CStatus status = CDbError::FromHandle(SQL_HANDLE_ENV, hEnv, nReturn).ToStatus("SQLAllocHandle");
    FreeHandles(m_hDbc, m_hEnv);
    return status;
  }
  m_hDbc = hDbc;

  // Attributes that only count when set before the connection is made.
  SQLSetConnectAttr(hDbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_nLoginTimeout)), 0);
  if (bReadOnly)
    SQLSetConnectAttr(hDbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
  if (bUseCursorLib) {
    // The cursor library steps in where the driver has no scrollable cursors. Forcing it on every
    // driver (SQL_CUR_USE_ODBC) crashes unixODBC's library inside SQLGetData on Unicode drivers
    // such as psqlODBC's.
    nReturn = SQLSetConnectAttr(hDbc, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_IF_NEEDED), 0);
    if (!OdbcOk(nReturn)) {
      CStatus status = CDbError::FromHandle(SQL_HANDLE_DBC, hDbc, nReturn).ToStatus("SQLSetConnectAttr(ODBC_CURSORS)");
      FreeHandles(m_hDbc, m_hEnv);
      return status;
    }
  }

  std::string_view strAttributes = strConnect;
  // The "ODBC;" prefix is optional. For example, DSN "Geo" with "ODBC;UID=u;PWD=p" gives
  // "DSN=Geo;UID=u;PWD=p".
  if (strAttributes.starts_with(kOdbcPrefix)) strAttributes.remove_prefix(kOdbcPrefix.size());
  std::string strFull = "DSN=" + strDSN + ";" + std::string(strAttributes);
  // SQL_DRIVER_NOPROMPT means the driver shows no dialog: missing or wrong login details fail
  // instead of asking the operator.
  nReturn = SQLDriverConnect(hDbc, nullptr, reinterpret_cast<SQLCHAR*>(strFull.data()), SQL_NTS, nullptr, 0,
                             nullptr, SQL_DRIVER_NOPROMPT);
  // The string is wiped before the result is checked, so no return path below leaves a copy of the
  // password in it.
  ClearSecret(strFull);
  // When the driver ends the attempt without an error, the result is false rather than a status;
  // the connector reports this as Refused.
  if (nReturn == SQL_NO_DATA) {
    FreeHandles(m_hDbc, m_hEnv);
    return false;
  }
  if (!OdbcOk(nReturn)) {
    CStatus status = CDbError::FromHandle(SQL_HANDLE_DBC, hDbc, nReturn).ToStatus("SQLDriverConnect");
    FreeHandles(m_hDbc, m_hEnv);
    return status;
  }
  // The DSN and the cursor setting are recorded only once the connection is made.
  m_strDSN = strDSN;
  m_bCursorLib = bUseCursorLib;
  SQLCHAR szDbms[128] = {};
  SQLSMALLINT nDbmsLength = 0;
  m_strDbmsName.clear();
  // The name stays empty when the driver does not answer. A name longer than 127 bytes arrives
  // cut.
  if (SQL_SUCCEEDED(SQLGetInfo(hDbc, SQL_DBMS_NAME, szDbms, sizeof szDbms, &nDbmsLength)))
    m_strDbmsName.assign(reinterpret_cast<const char*>(szDbms));
  return true;
}

bool CDynaDatabase::MayBeDead() const {
  if (m_hDbc == nullptr) return true;
  SQLUINTEGER nDead = SQL_CD_TRUE;
  SQLRETURN nReturn = SQLGetConnectAttr(m_hDbc, SQL_ATTR_CONNECTION_DEAD, &nDead, 0, nullptr);
  // No connection, a failed query and an unknown answer all count as possibly dead. Only an
  // explicit SQL_CD_FALSE counts as alive.
  return !SQL_SUCCEEDED(nReturn) || nDead != SQL_CD_FALSE;
}

void CDynaDatabase::Close() {
  // The disconnect result is ignored and the handles are freed anyway. This lets Close run on an
  // object that was never opened, and the destructor relies on that.
  if (m_hDbc != nullptr) SQLDisconnect(m_hDbc);
  FreeHandles(m_hDbc, m_hEnv);
  m_strDSN.clear();
}

CStatus CDynaDatabase::Execute(const std::string& strSQL, const std::vector<CSqlParam>& arrParams,
                               long* pnRowCount, std::string* pstrDetail) {
  // A new statement is made for each call and is released when it goes out of scope at return.
  CODBCStatement statement(*this);
  CStatus status = statement.Allocate();
  if (status.IsOk()) status = statement.Execute(strSQL, arrParams);
  if (status.IsOk() && pnRowCount != nullptr) {
    CResult<long> rows = statement.RowCount();
    // When reading the row count fails, its status is returned without filling the detail text.
    if (!rows.IsOk()) return rows.Status();
    *pnRowCount = rows.Value();
  }
  if (!status.IsOk() && pstrDetail != nullptr) *pstrDetail = statement.LastError().DetailText();
  return status;
}

CStatus CDynaDatabase::ExecuteSQL(const std::string& strSQL, const std::vector<CSqlParam>& arrParams,
                                  long* pnRowCount) {
  return Execute(strSQL, arrParams, pnRowCount, nullptr);
}

CStatus CDynaDatabase::RunSQL(const std::string& strSQL, const std::vector<CSqlParam>& arrParams) {
  std::string strDetail;
  CStatus status = Execute(strSQL, arrParams, nullptr, &strDetail);
  // The detail is added only to failures that have one. For example, "no such table: X" gains a
  // line such as "State:42S02,Native:1,Origin:[...]", and the context is kept.
  if (status.IsOk() || strDetail.empty()) return status;
  return CStatus::Error(status.Context(), status.Message() + "\n" + strDetail);
}

std::string CDynaDatabase::DriverManagerVersion() {
  // The driver manager answers this itself, on a handle that is not connected.
  SQLHENV hEnv = SQL_NULL_HENV;
  // Returns an empty string when either handle cannot be allocated or the driver manager does not
  // give its version.
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &hEnv))) return {};
  SQLSetEnvAttr(hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  std::string strVersion;
  SQLHDBC hDbc = SQL_NULL_HDBC;
  if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, hEnv, &hDbc))) {
    char szVersion[64] = {};
    SQLSMALLINT nLength = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(hDbc, SQL_DM_VER, szVersion, sizeof szVersion, &nLength))) strVersion = szVersion;
    SQLFreeHandle(SQL_HANDLE_DBC, hDbc);
  }
  SQLFreeHandle(SQL_HANDLE_ENV, hEnv);
  return strVersion;
}
