/*
 * Wraps one ODBC statement handle taken from the CDynaDatabase connection by Allocate. SetCursor
 * and Execute set up and run SQL, with parameters bound only for the length of the call; Fetch and
 * the Get methods then read the current row. Each failed call goes through Error, which stores the
 * handle's diagnostics in m_lastError before turning them into a CStatus. BindTextColumn keeps one
 * column's buffer and indicator in members so that every fetch fills them and GetText reads them
 * back, while other columns are pulled with SQLGetData, in pieces when long. The destructor frees
 * and reports the handle only when Allocate got one.
 */
#include "db/odbcstatement.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "db/dberror.h"
#include "db/dynadatabase.h"

namespace {

// Size of each SQLGetData read in GetBinary (64 KiB); it is also the size of the scratch vector
// that first read fills.
constexpr SQLLEN kPiece = 64 * 1024;

// Longest text bound as VARCHAR; longer ones go as LONGVARCHAR, which servers take unbounded.
constexpr size_t kShortText = 255;

}  // namespace

CODBCStatement::CODBCStatement(CDynaDatabase& database) : m_database(database) {}

// Frees the handle and tells the database one statement fewer is open, pairing the
// NoteStatementOpened call in Allocate; a never-allocated statement does neither.
CODBCStatement::~CODBCStatement() {
  if (m_hStmt != SQL_NULL_HSTMT) {
    SQLFreeHandle(SQL_HANDLE_STMT, m_hStmt);
    m_database.NoteStatementClosed();
  }
}

// Const so that getters can report failures; m_lastError is mutable for that reason, and LastError
// returns what the latest failure stored here.
CStatus CODBCStatement::Error(const char* szCall, SQLRETURN nReturn) const {
  m_lastError = CDbError::FromHandle(SQL_HANDLE_STMT, m_hStmt, nReturn);
  return m_lastError.ToStatus(szCall);
}

CStatus CODBCStatement::Allocate() {
  // Checked first because without an open connection there is no connection handle to allocate
  // from.
  if (!m_database.IsOpen()) return CStatus::Error("SQLAllocHandle", "the database connection is not open");
  SQLHDBC hDbc = static_cast<SQLHDBC>(m_database.GetConnectionHandle());
  SQLRETURN nReturn = SQLAllocHandle(SQL_HANDLE_STMT, hDbc, &m_hStmt);
  if (!OdbcOk(nReturn)) {
    // Kept null so the destructor neither frees nor counts a handle that was never allocated; the
    // diagnostics are read from the connection handle because no statement handle exists.
    m_hStmt = SQL_NULL_HSTMT;
    m_lastError = CDbError::FromHandle(SQL_HANDLE_DBC, hDbc, nReturn);
    return m_lastError.ToStatus("SQLAllocHandle");
  }
  m_database.NoteStatementOpened();
  return CStatus::Ok();
}

CStatus CODBCStatement::SetCursor(bool bScrollable, bool bKeyset) {
  // Example: SetCursor(true, false) asks for SQL_CURSOR_STATIC, SetCursor(false, true) for
  // forward-only, since bKeyset counts only when scrollable.
  SQLULEN nType = !bScrollable ? SQL_CURSOR_FORWARD_ONLY : bKeyset ? SQL_CURSOR_KEYSET_DRIVEN : SQL_CURSOR_STATIC;
  // A driver without keyset cursors answers 01S02 and hands out a static one: that is fine.
  SQLRETURN nReturn = SQLSetStmtAttr(m_hStmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(nType), 0);
  if (!OdbcOk(nReturn)) return Error("SQLSetStmtAttr(CURSOR_TYPE)", nReturn);
  return CStatus::Ok();
}

CResult<SQLSMALLINT> CODBCStatement::ColumnType(int nColumn) {
  SQLSMALLINT nType = 0;
  SQLULEN nSize = 0;
  SQLSMALLINT nDigits = 0;
  SQLSMALLINT nNullable = 0;
  // Only the type is wanted, so the name buffer is null with length 0 and the size, digits and
  // nullability are read into throwaway locals.
  SQLRETURN nReturn = SQLDescribeCol(m_hStmt, static_cast<SQLUSMALLINT>(nColumn), nullptr, 0, nullptr, &nType,
                                     &nSize, &nDigits, &nNullable);
  if (!OdbcOk(nReturn)) return Error("SQLDescribeCol", nReturn);
  return nType;
}

CStatus CODBCStatement::Execute(const std::string& strSQL, const std::vector<CSqlParam>& arrParams) {
  // Indicators and timestamp buffers must stay put while the statement runs.
  std::vector<SQLLEN> arrIndicators(arrParams.size());
  std::vector<SQL_TIMESTAMP_STRUCT> arrTimestamps(arrParams.size());
  // One static byte that serves as a non-null data address for an empty binary value or a NULL;
  // the driver reads no bytes from it because the length or indicator says there are none.
  static unsigned char s_cEmpty = 0;
  for (size_t i = 0; i < arrParams.size(); ++i) {
    const CSqlParam& param = arrParams[i];
    SQLUSMALLINT nNumber = static_cast<SQLUSMALLINT>(i + 1);
    SQLSMALLINT nCType = SQL_C_CHAR;
    SQLSMALLINT nSqlType = SQL_VARCHAR;
    // Defaults give a NULL of any kind a VARCHAR type of size 1 until its case below sets the real
    // type.
    SQLULEN nColumnSize = 1;
    SQLSMALLINT nDigits = 0;
    SQLPOINTER pValue = nullptr;
    SQLLEN nBufferLength = 0;
    // A reference into arrIndicators, whose storage is sized once before the loop, so the address
    // handed to SQLBindParameter stays valid until SQLExecDirect has run.
    SQLLEN& nIndicator = arrIndicators[i];
    const std::string& strText = param.TextValue();
    switch (param.Kind()) {
      case CSqlParam::EKind::Text:
        // Example: a 300-character text goes as SQL_LONGVARCHAR, a 255-character one still as
        // SQL_VARCHAR.
        nSqlType = strText.size() > kShortText ? SQL_LONGVARCHAR : SQL_VARCHAR;
        // An empty text gets column size 1 while its indicator stays 0, so it binds as an empty
        // text rather than NULL.
        nColumnSize = std::max<size_t>(strText.size(), 1);
        pValue = const_cast<char*>(strText.data());
        // The indicator carries the byte length, so the text needs no terminator and may hold
        // embedded zero bytes.
        nBufferLength = nIndicator = static_cast<SQLLEN>(strText.size());
        break;
      case CSqlParam::EKind::Number: {
        nSqlType = SQL_NUMERIC;
        size_t nDot = strText.find('.');
        // Decimal digits are counted after the first dot. Example: "1234.57" has its dot at 4 in 7
        // characters, so 7 - 4 - 1 = 2 digits, with a column size of 7.
        nDigits = nDot == std::string::npos ? 0 : static_cast<SQLSMALLINT>(strText.size() - nDot - 1);
        nColumnSize = std::max<size_t>(strText.size(), 1);
        pValue = const_cast<char*>(strText.data());
        nBufferLength = nIndicator = static_cast<SQLLEN>(strText.size());
        break;
      }
      case CSqlParam::EKind::Binary:
        nCType = SQL_C_BINARY;
        nSqlType = SQL_LONGVARBINARY;
        nColumnSize = std::max<size_t>(param.BinaryLength(), 1);
        // A null data pointer is replaced by the static byte; Binary() has already marked such a
        // value NULL.
        pValue = param.BinaryData() ? const_cast<unsigned char*>(param.BinaryData()) : &s_cEmpty;
        nBufferLength = nIndicator = static_cast<SQLLEN>(param.BinaryLength());
        break;
      case CSqlParam::EKind::Timestamp: {
        const CDbTimestamp& ts = param.TimestampValue();
        // Copied into arrTimestamps[i] rather than a local so the struct outlives this loop pass
        // until execution.
        arrTimestamps[i] = {static_cast<SQLSMALLINT>(ts.m_nYear),   static_cast<SQLUSMALLINT>(ts.m_nMonth),
                            static_cast<SQLUSMALLINT>(ts.m_nDay),   static_cast<SQLUSMALLINT>(ts.m_nHour),
                            static_cast<SQLUSMALLINT>(ts.m_nMinute), static_cast<SQLUSMALLINT>(ts.m_nSecond),
                            ts.m_nFraction};
        nCType = SQL_C_TYPE_TIMESTAMP;
        nSqlType = SQL_TYPE_TIMESTAMP;
        // 26 is the length of "yyyy-mm-dd hh:mm:ss.ffffff", with 6 fractional digits.
        nColumnSize = 26;
        nDigits = 6;
        pValue = &arrTimestamps[i];
        nBufferLength = sizeof(SQL_TIMESTAMP_STRUCT);
        nIndicator = 0;
        break;
      }
    }
    // NULL overrides whatever indicator the case set, so a NULL of any kind keeps its kind's SQL
    // type but sends no value.
    if (param.IsNull()) {
      nIndicator = SQL_NULL_DATA;
      if (pValue == nullptr) pValue = &s_cEmpty;
    }
    SQLRETURN nReturn = SQLBindParameter(m_hStmt, nNumber, SQL_PARAM_INPUT, nCType, nSqlType, nColumnSize, nDigits,
                                         pValue, nBufferLength, &nIndicator);
    if (!OdbcOk(nReturn)) return Error("SQLBindParameter", nReturn);
  }
  // SQL_NTS lets the driver find the length from the terminator that c_str supplies.
  SQLRETURN nReturn = SQLExecDirect(m_hStmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(strSQL.c_str())), SQL_NTS);
  CStatus status = CStatus::Ok();
  // A searched UPDATE or DELETE that touches no row answers SQL_NO_DATA; that is no failure.
  if (!OdbcOk(nReturn) && nReturn != SQL_NO_DATA) status = Error("SQLExecDirect", nReturn);
  // Unbinding here is needed because the bound addresses point into arrIndicators, arrTimestamps
  // and the caller's parameters, all of which may be gone after return; it runs whether or not
  // execution succeeded.
  SQLFreeStmt(m_hStmt, SQL_RESET_PARAMS);
  return status;
}

CResult<long> CODBCStatement::RowCount() {
  SQLLEN nRows = 0;
  SQLRETURN nReturn = SQLRowCount(m_hStmt, &nRows);
  if (!OdbcOk(nReturn)) return Error("SQLRowCount", nReturn);
  // A driver can report -1 when the count is unavailable, for instance after a SELECT; the value
  // is passed through unchanged.
  return static_cast<long>(nRows);
}

CResult<bool> CODBCStatement::Fetch(SQLSMALLINT nOrientation, SQLLEN nOffset) {
  SQLRETURN nReturn = SQLFetchScroll(m_hStmt, nOrientation, nOffset);
  // SQL_NO_DATA means the cursor moved past the result: a plain false, not an error.
  if (nReturn == SQL_NO_DATA) return false;
  if (!OdbcOk(nReturn)) return Error("SQLFetchScroll", nReturn);
  return true;
}

CStatus CODBCStatement::BindTextColumn(int nColumn, size_t nMaxLength) {
  // One extra character for the terminator SQLBindCol writes. Example: nMaxLength 40 gives a
  // 41-byte buffer. The vector is reassigned on every call, and only the last bound column is
  // remembered.
  m_arrBound.assign(nMaxLength + 1, '\0');
  SQLRETURN nReturn = SQLBindCol(m_hStmt, static_cast<SQLUSMALLINT>(nColumn), SQL_C_CHAR, m_arrBound.data(),
                                 static_cast<SQLLEN>(m_arrBound.size()), &m_nBoundIndicator);
  if (!OdbcOk(nReturn)) return Error("SQLBindCol", nReturn);
  m_nBoundColumn = nColumn;
  return CStatus::Ok();
}

CStatus CODBCStatement::GetText(int nColumn, std::string& strValue, bool& bNull) {
  strValue.clear();
  bNull = false;
  // The bound column is never read with SQLGetData; its value is already in m_arrBound after the
  // fetch.
  if (nColumn == m_nBoundColumn) {
    bNull = m_nBoundIndicator == SQL_NULL_DATA;
    if (bNull) return CStatus::Ok();
    // An indicator at or above the buffer size means the driver truncated. Example: with 41 bytes,
    // a 41-character value reports 41 and fails, while 40 fits.
    if (m_nBoundIndicator == SQL_NO_TOTAL || m_nBoundIndicator >= static_cast<SQLLEN>(m_arrBound.size()))
      return CStatus::Error("SQLFetchScroll", "column " + std::to_string(nColumn) + " is longer than " +
                                                  std::to_string(m_arrBound.size() - 1) + " characters");
    strValue.assign(m_arrBound.data(), static_cast<size_t>(m_nBoundIndicator));
    return CStatus::Ok();
  }
  // Columns that are not bound are read in 8 KiB pieces; each truncated piece holds 8191
  // characters plus a terminator.
  char szPiece[8192];
  for (;;) {
    SQLLEN nIndicator = 0;
    SQLRETURN nReturn = SQLGetData(m_hStmt, static_cast<SQLUSMALLINT>(nColumn), SQL_C_CHAR, szPiece,
                                   sizeof(szPiece), &nIndicator);
    // The call after the last piece answers SQL_NO_DATA, which ends the loop without error.
    if (nReturn == SQL_NO_DATA) break;  // every piece read
    if (!OdbcOk(nReturn)) return Error("SQLGetData", nReturn);
    if (nIndicator == SQL_NULL_DATA) {
      bNull = true;
      break;
    }
    // Example: a 10000-character value first reports 10000, so 8191 characters are appended; the
    // next call reports 1809, those are appended, and the loop stops.
    bool bMore = nIndicator == SQL_NO_TOTAL || nIndicator >= static_cast<SQLLEN>(sizeof(szPiece));
    strValue.append(szPiece, bMore ? sizeof(szPiece) - 1 : static_cast<size_t>(nIndicator));
    if (!bMore) break;
  }
  return CStatus::Ok();
}

CStatus CODBCStatement::GetBinary(int nColumn, std::unique_ptr<unsigned char[]>& pData, size_t& nLength,
                                  bool& bNull) {
  pData.reset();
  nLength = 0;
  bNull = false;
  std::vector<unsigned char> arrPiece(kPiece);
  SQLLEN nIndicator = 0;
  SQLRETURN nReturn = SQLGetData(m_hStmt, static_cast<SQLUSMALLINT>(nColumn), SQL_C_BINARY, arrPiece.data(),
                                 kPiece, &nIndicator);
  // SQL_NO_DATA on the very first read is taken as an empty value of length 0, not as NULL.
  if (nReturn == SQL_NO_DATA) nIndicator = 0;
  else if (!OdbcOk(nReturn)) return Error("SQLGetData", nReturn);
  if (nIndicator == SQL_NULL_DATA) {
    bNull = true;
    return CStatus::Ok();
  }
  // With the total known, the first piece is copied and the rest is read straight into the final
  // block, with no further copies.
  if (nIndicator != SQL_NO_TOTAL) {
    // The driver told the whole length: one block of exactly that size, the rest in one read.
    nLength = static_cast<size_t>(nIndicator);
    // At least one byte is allocated, so even a zero-length value gets a non-null block.
    pData.reset(new (std::nothrow) unsigned char[std::max<size_t>(nLength, 1)]);
    if (!pData) return CStatus::Error("SQLGetData", "out of memory for a value of " + std::to_string(nLength) + " bytes");
    // Example: a 100000-byte value copies 65536 bytes from the first piece and then asks for the
    // remaining 34464 directly at pData + 65536.
    size_t nFirst = std::min<size_t>(nLength, kPiece);
    std::memcpy(pData.get(), arrPiece.data(), nFirst);
    size_t nDone = nFirst;
    while (nDone < nLength) {
      SQLLEN nRest = 0;
      nReturn = SQLGetData(m_hStmt, static_cast<SQLUSMALLINT>(nColumn), SQL_C_BINARY, pData.get() + nDone,
                           static_cast<SQLLEN>(nLength - nDone), &nRest);
      if (nReturn == SQL_NO_DATA) break;
      if (!OdbcOk(nReturn)) return Error("SQLGetData", nReturn);
      // Each read adds at most what is still missing; an unknown or oversized indicator means the
      // buffer was filled to its end.
      nDone += (nRest == SQL_NO_TOTAL || static_cast<size_t>(nRest) > nLength - nDone) ? nLength - nDone
                                                                                      : static_cast<size_t>(nRest);
    }
    // A driver that stops early with SQL_NO_DATA leaves nDone short, which becomes an error
    // instead of a block with uninitialised bytes.
    if (nDone != nLength) return CStatus::Error("SQLGetData", "the driver delivered fewer bytes than it announced");
    return CStatus::Ok();
  }
  // Length unknown up front: collect pieces.
  std::vector<unsigned char> arrAll(arrPiece.begin(), arrPiece.end());
  for (;;) {
    nReturn = SQLGetData(m_hStmt, static_cast<SQLUSMALLINT>(nColumn), SQL_C_BINARY, arrPiece.data(), kPiece,
                         &nIndicator);
    if (nReturn == SQL_NO_DATA) break;
    if (!OdbcOk(nReturn)) return Error("SQLGetData", nReturn);
    // A full or unknown-length piece counts kPiece bytes; a last, shorter piece counts its
    // indicator.
    size_t nGot = (nIndicator == SQL_NO_TOTAL || nIndicator > kPiece) ? kPiece : static_cast<size_t>(nIndicator);
    arrAll.insert(arrAll.end(), arrPiece.begin(), arrPiece.begin() + static_cast<long>(nGot));
    // SQL_SUCCESS marks the last piece; SQL_SUCCESS_WITH_INFO means truncated, so another read
    // follows.
    if (nReturn == SQL_SUCCESS) break;
  }
  nLength = arrAll.size();
  pData.reset(new (std::nothrow) unsigned char[std::max<size_t>(nLength, 1)]);
  if (!pData) return CStatus::Error("SQLGetData", "out of memory for a value of " + std::to_string(nLength) + " bytes");
  std::memcpy(pData.get(), arrAll.data(), nLength);
  return CStatus::Ok();
}

CStatus CODBCStatement::GetTimestamp(int nColumn, CDbTimestamp& timestamp, bool& bNull) {
  SQL_TIMESTAMP_STRUCT value = {};
  SQLLEN nIndicator = 0;
  SQLRETURN nReturn = SQLGetData(m_hStmt, static_cast<SQLUSMALLINT>(nColumn), SQL_C_TYPE_TIMESTAMP, &value,
                                 sizeof(value), &nIndicator);
  if (!OdbcOk(nReturn)) return Error("SQLGetData", nReturn);
  // On NULL the caller's timestamp is left untouched; only bNull tells the caller about it.
  bNull = nIndicator == SQL_NULL_DATA;
  if (!bNull)
    timestamp = {value.year, value.month, value.day, value.hour, value.minute, value.second, value.fraction};
  return CStatus::Ok();
}
