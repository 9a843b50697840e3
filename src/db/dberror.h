// CDbError: what the driver manager or the driver said about a failed ODBC call, read from the
// handle's diagnostic records right at the call, and turned into a CStatus once. The status
// context names the call and the SQLSTATE ("SQLExecDirect 42S02"); its message is the driver's
// own text without the "[vendor][component]" origin prefix. Plain value; any thread.
#pragma once

#include <sql.h>

#include <string>
#include <string_view>

#include "common/status.h"

class CDbError {
 public:
  // Reads every diagnostic record of the handle. A handle without records gives the state
  // "HY000" and a message naming the return code.
  static CDbError FromHandle(SQLSMALLINT nHandleType, SQLHANDLE hHandle, SQLRETURN nReturn);

  CStatus ToStatus(std::string_view strCall) const;
  // "State:42S02,Native:1,Origin:[unixODBC][SQLite]" for the operator's error box.
  std::string DetailText() const;

  const std::string& State() const { return m_strState; }
  const std::string& Message() const { return m_strMessage; }

 private:
  std::string m_strState;
  int m_nNative = 0;
  std::string m_strOrigin;   // of the first record
  std::string m_strMessage;  // every record's text, joined by "; "
};

// Whether an ODBC return code is a success (with or without information).
inline bool OdbcOk(SQLRETURN nReturn) { return nReturn == SQL_SUCCESS || nReturn == SQL_SUCCESS_WITH_INFO; }
