// CBenchDatabases: the two databases a benchmark writes into, made once per process: a SQLite file
// and a throw-away PostgreSQL server (tools/db/pgtestserver.sh), named by a private
// odbcinst.ini/odbc.ini in the folder handed over (ODBCSYSINI and ODBCINI point there, so child
// programs find the same data sources), each opened with the schema loaded. A database that cannot
// be set up only skips its own benchmarks: Problem says why. Owns the connections and the server,
// stopped when it goes. The benchmark's one thread.
#pragma once

#include <string>

#include "db/dynadatabase.h"

class CBenchDatabases {
 public:
  // nDb everywhere: 0 SQLite, 1 PostgreSQL.
  explicit CBenchDatabases(const std::string& strDir);
  ~CBenchDatabases();
  CBenchDatabases(const CBenchDatabases&) = delete;
  CBenchDatabases& operator=(const CBenchDatabases&) = delete;

  CDynaDatabase& Database(int nDb) { return nDb == 0 ? m_sqlite : m_pg; }
  // Why the database cannot be used; "" when it can.
  const std::string& Problem(int nDb) const { return nDb == 0 ? m_strSqliteProblem : m_strPgProblem; }
  // The data source name and the login, for a program started beside the benchmark.
  static std::string DSN(int nDb) { return nDb == 0 ? "Lithovar Bench" : "Lithovar Bench PG"; }
  const std::string& User(int nDb) const { return nDb == 0 ? m_strSqliteUser : m_strPgUser; }
  const std::string& Password(int nDb) const { return nDb == 0 ? m_strSqlitePassword : m_strPgPassword; }

 private:
  static void OpenOne(CDynaDatabase& database, const std::string& strDSN, const std::string& strConnect,
                      const std::string& strScript, std::string& strProblem);

  std::string m_strDir;
  std::string m_strPgStateDir;
  CDynaDatabase m_sqlite;
  CDynaDatabase m_pg;
  std::string m_strSqliteProblem;
  std::string m_strPgProblem;
  std::string m_strSqliteUser = "lithovar", m_strSqlitePassword = "unused";
  std::string m_strPgUser, m_strPgPassword;
};
