/*
 * Builds a CDbError by reading an ODBC handle's diagnostic records in order. The state, the native
 * code and the origin come from the first record only, while every record's text, with its origin
 * stripped, is appended to one message. ToStatus and DetailText only format that stored value.
 */
#include "db/dberror.h"

#include <sqlext.h>

namespace {

// "[unixODBC][SQLite]no such table: X" -> origin "[unixODBC][SQLite]", text "no such table: X".
void SplitOrigin(const std::string& strFull, std::string& strOrigin, std::string& strText) {
  // Only bracket groups at the very start count. A "[" with no closing "]" stops the scan, so
  // "[a][b" gives origin "[a]" and text "[b".
  size_t nPos = 0;
  while (nPos < strFull.size() && strFull[nPos] == '[') {
    size_t nClose = strFull.find(']', nPos);
    if (nClose == std::string::npos) break;
    nPos = nClose + 1;
  }
  strOrigin = strFull.substr(0, nPos);
  strText = strFull.substr(nPos);
}

}  // namespace

CDbError CDbError::FromHandle(SQLSMALLINT nHandleType, SQLHANDLE hHandle, SQLRETURN nReturn) {
  CDbError error;
  // Records are numbered from 1. The loop ends at the first record SQLGetDiagRec does not return
  // successfully, which is SQL_NO_DATA after the last one. A null handle skips the loop entirely.
  for (SQLSMALLINT nRecord = 1; hHandle != SQL_NULL_HANDLE; ++nRecord) {
    SQLCHAR szState[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER nNative = 0;
    SQLCHAR szText[2048] = {};
    SQLSMALLINT nTextLength = 0;
    SQLRETURN nDiag = SQLGetDiagRec(nHandleType, hHandle, nRecord, szState, &nNative, szText,
                                    sizeof(szText), &nTextLength);
    if (!OdbcOk(nDiag)) break;
    std::string strOrigin;
    std::string strText;
    SplitOrigin(reinterpret_cast<const char*>(szText), strOrigin, strText);
    if (nRecord == 1) {
      error.m_strState = reinterpret_cast<const char*>(szState);
      error.m_nNative = nNative;
      error.m_strOrigin = strOrigin;
    } else {
      error.m_strMessage += "; ";
    }
    error.m_strMessage += strText;
  }
  // An empty state means no record was read. The fallback keeps the status from having a blank
  // state: for example, a return code of -1 gives "ODBC call failed with return code -1".
  if (error.m_strState.empty()) {
    error.m_strState = "HY000";
    error.m_strMessage = nReturn == SQL_INVALID_HANDLE ? "invalid ODBC handle"
                                                       : "ODBC call failed with return code " + std::to_string(nReturn);
  }
  return error;
}

CStatus CDbError::ToStatus(std::string_view strCall) const {
  return CStatus::Error(std::string(strCall) + " " + m_strState, m_strMessage);
}

std::string CDbError::DetailText() const {
  return "State:" + m_strState + ",Native:" + std::to_string(m_nNative) + ",Origin:" + m_strOrigin;
}
