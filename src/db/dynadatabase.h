// CDynaDatabase: one ODBC connection through the driver manager, shared by every recordset of the
// program (the application owns it; recordsets and importers hold a plain pointer and must not
// outlive it). It carries the dynaset flag that makes recordsets use a keyset cursor, and runs
// single statements with bound parameters. The password passed in is never kept, logged or shown.
// UI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "db/sqlparam.h"

class CDynaDatabase {
 public:
  CDynaDatabase();
  virtual ~CDynaDatabase();  // closes the connection
  CDynaDatabase(const CDynaDatabase&) = delete;
  CDynaDatabase& operator=(const CDynaDatabase&) = delete;

  // "ODBC;UID=<user>;PWD=<password>", each value quoted by ODBC's rules where it needs it (in
  // braces, "}" doubled), so a ";" or "}" in a password cannot end the value and add attributes.
  static std::string BuildConnectString(std::string_view strUserId, std::string_view strPassword);
  // One attribute value: as it is when plain, else in braces with "}" doubled.
  static std::string QuoteConnectValue(std::string_view strValue);
  // Overwrites a secret's bytes before emptying it.
  static void ClearSecret(std::string& strSecret);

  // Seconds to wait for the server while opening; 0 waits as long as the driver likes.
  void SetLoginTimeout(int nSeconds) { m_nLoginTimeout = nSeconds; }
  // Connects to data source strDSN. strConnect carries further attributes ("ODBC;UID=..;PWD=..",
  // the "ODBC;" prefix optional). bUseCursorLib puts the driver manager's cursor library between
  // program and driver wherever the driver lacks scrollable cursors. Result: true when open; false when the driver ended the attempt without
  // an error; an error with the driver's SQLSTATE and text otherwise (bad login, unknown data
  // source, unreachable server). Exclusive access does not exist in ODBC and is refused. Nothing
  // stays allocated after a failure.
  virtual CResult<bool> Open(const std::string& strDSN, bool bExclusive, bool bReadOnly,
                             const std::string& strConnect, bool bUseCursorLib);
  bool IsOpen() const { return m_hDbc != nullptr; }
  // Whether the connection may be lost (the server restarted, the link dropped): the driver's own
  // word (SQL_ATTR_CONNECTION_DEAD, which drivers set once a call met a broken connection), and
  // true when the driver cannot tell or nothing is open. Asks the server nothing.
  bool MayBeDead() const;
  // Disconnects; recordsets still open on the connection become unusable.
  void Close();

  // Executes one statement; "?" marks take arrParams in order. An error carries the driver's
  // message and, on a second line, its state/native/origin line, ready to show the operator.
  virtual CStatus RunSQL(const std::string& strSQL, const std::vector<CSqlParam>& arrParams = {});
  // Executes one statement without showing anything; pnRowCount receives the rows it changed.
  CStatus ExecuteSQL(const std::string& strSQL, const std::vector<CSqlParam>& arrParams = {},
                     long* pnRowCount = nullptr);

  // Recordsets opened on this connection use a keyset cursor when set, whatever they ask for.
  bool IsDynaset() const { return m_bDynaset; }
  void SetDynaset(bool bDynaset) { m_bDynaset = bDynaset; }
  bool UsesCursorLibrary() const { return m_bCursorLib; }
  const std::string& GetDSN() const { return m_strDSN; }
  // The database product the driver reports ("SQLite", "PostgreSQL"), for the few statements
  // whose SQL differs between products; "" when the driver does not say.
  const std::string& DbmsName() const { return m_strDbmsName; }
  // The ODBC driver manager's own version ("03.52.0002.0003"); "" when it does not say.
  static std::string DriverManagerVersion();

  // For the statement wrapper: the SQLHDBC and the count of statements open on it.
  void* GetConnectionHandle() const { return m_hDbc; }
  int GetOpenStatementCount() const { return m_nOpenStatements; }
  void NoteStatementOpened() { ++m_nOpenStatements; }
  void NoteStatementClosed() { --m_nOpenStatements; }

 protected:
  // Keeps the driver manager's installer library loaded; harmless when it is missing.
  static void PinInstallerLibrary();

 private:
  CStatus Execute(const std::string& strSQL, const std::vector<CSqlParam>& arrParams, long* pnRowCount,
                  std::string* pstrDetail);

  void* m_hEnv = nullptr;
  void* m_hDbc = nullptr;
  bool m_bDynaset = true;
  bool m_bCursorLib = false;
  int m_nLoginTimeout = 15;
  int m_nOpenStatements = 0;
  std::string m_strDSN;
  std::string m_strDbmsName;
};
