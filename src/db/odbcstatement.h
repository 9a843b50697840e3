// CODBCStatement: one ODBC statement handle on a CDynaDatabase, freed with the object. Binds
// parameters, executes, moves the cursor and reads columns whole (long texts and long binary
// values in pieces). Internal to the database layer; the connection must outlive it. UI thread.
#pragma once

#include <sql.h>

#include <memory>
#include <string>
#include <vector>

#include "common/status.h"
#include "db/dberror.h"
#include "db/dbtimestamp.h"
#include "db/sqlparam.h"

class CDynaDatabase;

class CODBCStatement {
 public:
  explicit CODBCStatement(CDynaDatabase& database);
  ~CODBCStatement();
  CODBCStatement(const CODBCStatement&) = delete;
  CODBCStatement& operator=(const CODBCStatement&) = delete;

  // Allocates the handle; fails when the connection is closed or the driver refuses.
  CStatus Allocate();
  // Asks for a scrollable static or keyset cursor (drivers may give a static one instead), or a
  // forward-only one. Before Execute.
  CStatus SetCursor(bool bScrollable, bool bKeyset);
  // Executes strSQL with arrParams bound to its "?" marks in order; the parameters need to live
  // only for the call.
  CStatus Execute(const std::string& strSQL, const std::vector<CSqlParam>& arrParams);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  CResult<long> RowCount();
  // Moves the cursor (SQL_FETCH_NEXT, SQL_FETCH_RELATIVE...). True when a row is current, false
  // when the move left the result.
  CResult<bool> Fetch(SQLSMALLINT nOrientation, SQLLEN nOffset);
  // Binds a text column to a buffer of nMaxLength characters; GetText then reads it from there.
  // The driver manager's cursor library fetches only with at least one bound column.
  CStatus BindTextColumn(int nColumn, size_t nMaxLength);
  // Column values of the current row; columns must be read in ascending order.
  CStatus GetText(int nColumn, std::string& strValue, bool& bNull);
  CStatus GetBinary(int nColumn, std::unique_ptr<unsigned char[]>& pData, size_t& nLength, bool& bNull);
  CStatus GetTimestamp(int nColumn, CDbTimestamp& timestamp, bool& bNull);
  // The SQL type the driver reports for a result column (SQL_VARCHAR, SQL_DOUBLE...).
  CResult<SQLSMALLINT> ColumnType(int nColumn);
  // The diagnostics of the last failed call.
  const CDbError& LastError() const { return m_lastError; }

 private:
  CStatus Error(const char* szCall, SQLRETURN nReturn) const;

  CDynaDatabase& m_database;
  SQLHSTMT m_hStmt = SQL_NULL_HSTMT;
  mutable CDbError m_lastError;
  int m_nBoundColumn = 0;
  std::vector<char> m_arrBound;
  SQLLEN m_nBoundIndicator = 0;
};
