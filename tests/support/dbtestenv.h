// CDbTestEnvironment: the real databases every ODBC test of this binary uses. Before the first
// test it writes a private odbcinst.ini/odbc.ini (ODBCSYSINI and ODBCINI point at a temporary
// folder, so the user's own files are never read or touched) with the SQLite ODBC driver and
// psqlODBC, gives this process its own SQLite file and its own PostgreSQL database (and a login
// role whose password holds ";", "}" and "="), and loads the schema scripts of tools/db into
// both. The PostgreSQL server is the one the CTest fixture started (tools/db/pgtestserver.sh);
// when the binary runs on its own it starts one itself and stops it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/status.h"
#include "tempdir.h"

class CDynaDatabase;

enum class EDriver { SQLite, PostgreSQL };

class CDbTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // Data source names, all containing "Lithovar" except the admin one.
  static const char* DSN(EDriver eDriver);
  static const char* kAdminDSN;
  // "ODBC;UID=..;PWD=.." for the test login of the driver's database.
  static std::string ConnectString(EDriver eDriver);
  static const std::string& PgUser();
  static const std::string& PgPassword();
  // The role with the awkward password, and that password.
  static const std::string& OddRole();
  static const char* OddPassword();
  static const std::string& PgDatabase();
  static const std::string& TempPath();

  // Runs the statements of a schema script (";" at a line end ends one; "--" lines skipped).
  static CStatus LoadScript(CDynaDatabase& database, const std::string& strPath);
  // Opens a connection to the driver's test database; fails the test when it cannot.
  static std::unique_ptr<CDynaDatabase> Connect(EDriver eDriver);

 private:
  void ReadOrStartServer();
  void WriteOdbcFiles();
};

inline std::string DriverName(EDriver eDriver) { return eDriver == EDriver::SQLite ? "SQLite" : "PostgreSQL"; }
