/*
 * Sets up and tears down the benchmark's two databases. The constructor starts a private
 * PostgreSQL server through a shell script and reads the key=value lines that the script leaves in
 * the state folder's env file (user, password, port, database). It then writes odbcinst.ini and
 * odbc.ini, which name both data sources, and points ODBCSYSINI and ODBCINI at them. Only after
 * that does it open each database and load its schema. A failure at any step is recorded in that
 * database's problem string instead of throwing, and the destructor closes both connections before
 * it stops the server.
 */
#include "benchdatabases.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include "sqlscript.h"
#include "tempdir.h"

namespace {

std::string PgScript() { return std::string(QUORVEL_SOURCE_DIR) + "/tools/db/pgtestserver.sh"; }

}  // namespace

CBenchDatabases::CBenchDatabases(const std::string& strDir) : m_strDir(strDir) {
  std::map<std::string, std::string> mapPg;
  m_strPgStateDir = strDir + "/pg";
  std::string strStart = "sh '" + PgScript() + "' start '" + m_strPgStateDir + "' >'" + strDir + "/pg.log' 2>&1";
  // A nonzero exit leaves mapPg empty, so the PostgreSQL login, port and database come out empty
  // and the PostgreSQL open below is skipped.
  if (std::system(strStart.c_str()) == 0) {
    std::ifstream env(m_strPgStateDir + "/env");
    for (std::string strLine; std::getline(env, strLine);)
      if (size_t nEq = strLine.find('='); nEq != std::string::npos) mapPg[strLine.substr(0, nEq)] = strLine.substr(nEq + 1);
  } else {
    m_strPgProblem = "PostgreSQL server did not start: " + ReadWholeFile(strDir + "/pg.log");
  }
  m_strPgUser = mapPg["USER"];
  m_strPgPassword = mapPg["PASSWORD"];
  std::string strDrivers = QUORVEL_ODBC_DRIVER_DIR;
  WriteWholeFile(strDir + "/odbcinst.ini", "[Quorvel SQLite3]\nDriver=" + strDrivers +
                                               "/libsqlite3odbc.so\n\n[Quorvel PostgreSQL]\nDriver=" + strDrivers +
                                               "/psqlodbcw.so\n");
  WriteWholeFile(strDir + "/odbc.ini", "[" + DSN(0) + "]\nDriver=Quorvel SQLite3\nDatabase=" + strDir +
                                           "/bench.db\nTimeout=5000\n\n[" + DSN(1) +
                                           "]\nDriver=Quorvel PostgreSQL\nServername=127.0.0.1\nPort=" + mapPg["PORT"] +
                                           "\nSSLmode=disable\nDatabase=" + mapPg["DATABASE"] + "\n");
  // The environment is set before either open, so the ODBC driver manager reads the two files
  // written just above.
  setenv("ODBCSYSINI", strDir.c_str(), 1);
  setenv("ODBCINI", (strDir + "/odbc.ini").c_str(), 1);
  OpenOne(m_sqlite, DSN(0), CDynaDatabase::BuildConnectString(m_strSqliteUser, m_strSqlitePassword),
          "schema-sqlite.sql", m_strSqliteProblem);
  if (m_strPgProblem.empty())
    OpenOne(m_pg, DSN(1), CDynaDatabase::BuildConnectString(m_strPgUser, m_strPgPassword), "schema-postgresql.sql",
            m_strPgProblem);
}

CBenchDatabases::~CBenchDatabases() {
  m_sqlite.Close();
  m_pg.Close();
  // The stop runs even when the start failed, and its output and exit status are both discarded.
  std::string strStop = "sh '" + PgScript() + "' stop '" + m_strPgStateDir + "' >/dev/null 2>&1";
  (void)!std::system(strStop.c_str());
}

// Opens strDSN and runs the schema script; strProblem says why when something fails.
void CBenchDatabases::OpenOne(CDynaDatabase& database, const std::string& strDSN, const std::string& strConnect,
                              const std::string& strScript, std::string& strProblem) {
  CResult<bool> open = database.Open(strDSN, false, false, strConnect, false);
  // An open that succeeds at the call level but yields false is reported the same way, with the
  // status text as the reason.
  if (!open.IsOk() || !open.Value()) {
    strProblem = strDSN + ": " + open.Status().ToString();
    return;
  }
  // The schema runs only after a successful open; a script failure is recorded, but the connection
  // stays open.
  if (CStatus status = RunSqlScript(database, std::string(QUORVEL_SOURCE_DIR) + "/tools/db/" + strScript); !status.IsOk())
    strProblem = strScript + ": " + status.ToString();
}
