/*
 * Lists data sources through an ODBC environment that the constructor allocates and the destructor
 * frees. The first and next calls differ only in the fetch direction they pass to Fetch, which
 * formats one entry per call.
 */
#include "db/datasource.h"

#include <sql.h>
#include <sqlext.h>

#include "db/dberror.h"

CDataSource::CDataSource() {
  SQLHENV hEnv = SQL_NULL_HENV;
  // When the allocation fails, m_hEnv stays null, and every later Fetch answers false as if the
  // list were empty.
  if (OdbcOk(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &hEnv))) {
    SQLSetEnvAttr(hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    m_hEnv = hEnv;
  }
}

CDataSource::~CDataSource() {
  if (m_hEnv != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, m_hEnv);
}

CResult<bool> CDataSource::GetFirstDataSource(std::string& strEntry) { return Fetch(SQL_FETCH_FIRST, strEntry); }

CResult<bool> CDataSource::GetNextDataSource(std::string& strEntry) { return Fetch(SQL_FETCH_NEXT, strEntry); }

CResult<bool> CDataSource::Fetch(unsigned short nDirection, std::string& strEntry) {
  if (m_hEnv == nullptr) return false;
  SQLCHAR szName[32] = {};
  SQLCHAR szDescription[256] = {};
  SQLSMALLINT nNameLength = 0;
  SQLSMALLINT nDescriptionLength = 0;
  // The name buffer's length is passed as its full 32 bytes and the description's as 255. ODBC
  // writes the terminator inside the length it is given, so both strings stay terminated even when
  // cut.
  SQLRETURN nReturn = SQLDataSources(m_hEnv, nDirection, szName, 32, &nNameLength, szDescription, 255,
                                     &nDescriptionLength);
  if (nReturn == SQL_NO_DATA) return false;
  // SQL_SUCCESS_WITH_INFO 01004: a name longer than the buffer, cut; the entry is still listed.
  if (!OdbcOk(nReturn)) return CDbError::FromHandle(SQL_HANDLE_ENV, m_hEnv, nReturn).ToStatus("SQLDataSources");
  // For example, name "Geo" and description "SQLite3 ODBC Driver" give "Geo (SQLite3 ODBC
  // Driver)". DataSourceName reverses this.
  strEntry = std::string(reinterpret_cast<const char*>(szName)) + " (" +
             reinterpret_cast<const char*>(szDescription) + ")";
  return true;
}
