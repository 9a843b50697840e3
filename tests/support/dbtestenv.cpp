/*
 * Prepares the shared databases for the whole test binary, keeping everything in one
 * function-local CState that the static accessors read. SetUp runs in order: a temporary folder,
 * names unique to this process, a running server (shared or private), private ODBC files, a
 * PostgreSQL database and role created over the admin source, then the schema loaded through both
 * drivers. TearDown drops the database and role, stops only a server this process started, and
 * removes the temporary folder. Accessors that use pTemp need SetUp to have run.
 */
#include "dbtestenv.h"

#include "sqlscript.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "db/dynadatabase.h"

#ifndef QUORVEL_PG_STATE_DIR
// Empty means there is no shared server to read, so the process starts its own.
#define QUORVEL_PG_STATE_DIR ""
#endif
#ifndef QUORVEL_ODBC_DRIVER_DIR
// Used when the build names no driver folder.
#define QUORVEL_ODBC_DRIVER_DIR "/usr/lib/x86_64-linux-gnu/odbc"
#endif

const char* CDbTestEnvironment::kAdminDSN = "Quorvel PG Admin";

namespace {

struct CState {
  std::unique_ptr<CTempDir> pTemp;
  std::map<std::string, std::string> mapServer;  // PORT, USER, PASSWORD, DATABASE
  // Set only when this process started the server; TearDown stops it only then.
  std::string strOwnStateDir;                     // set when this process started the server
  std::string strDatabase;
  std::string strOddRole;
};

CState& State() {
  static CState s_state;
  return s_state;
}

// Each line is split at its first "=", e.g. "PORT=5433" gives PORT to 5433. Lines without "=" are
// skipped, a repeated key keeps its last value, and a missing file gives an empty map.
std::map<std::string, std::string> ReadEnvFile(const std::string& strPath) {
  std::map<std::string, std::string> mapValues;
  std::ifstream in(strPath);
  std::string strLine;
  while (std::getline(in, strLine)) {
    size_t nEqual = strLine.find('=');
    if (nEqual != std::string::npos) mapValues[strLine.substr(0, nEqual)] = strLine.substr(nEqual + 1);
  }
  return mapValues;
}

std::string ScriptPath() { return std::string(QUORVEL_SOURCE_DIR) + "/tools/db/pgtestserver.sh"; }

// Without PORT the check fails before pg_isready runs. With -q, pg_isready reports only through
// its exit code, and 0 means the server accepts connections.
bool ServerAnswers(const std::map<std::string, std::string>& mapServer) {
  auto it = mapServer.find("PORT");
  if (it == mapServer.end()) return false;
  std::string strCommand = "pg_isready -q -h 127.0.0.1 -p " + it->second + " >/dev/null 2>&1";
  return std::system(strCommand.c_str()) == 0;
}

}  // namespace

const char* CDbTestEnvironment::DSN(EDriver eDriver) {
  return eDriver == EDriver::SQLite ? "Lithovar SQLite Test" : "Lithovar PG Test";
}

// operator[] inserts an empty entry for a missing key, so the result is "" rather than an error.
const std::string& CDbTestEnvironment::PgUser() { return State().mapServer["USER"]; }
const std::string& CDbTestEnvironment::PgPassword() { return State().mapServer["PASSWORD"]; }
const std::string& CDbTestEnvironment::OddRole() { return State().strOddRole; }
const char* CDbTestEnvironment::OddPassword() { return "a;b}c=d{ e"; }
const std::string& CDbTestEnvironment::PgDatabase() { return State().strDatabase; }

// The path is copied into a static on each call so that a reference can be returned; pTemp must
// exist.
const std::string& CDbTestEnvironment::TempPath() {
  static std::string s_strPath;
  s_strPath = State().pTemp->Path().string();
  return s_strPath;
}

std::string CDbTestEnvironment::ConnectString(EDriver eDriver) {
  if (eDriver == EDriver::SQLite) return CDynaDatabase::BuildConnectString("lithovar", "unused");
  return CDynaDatabase::BuildConnectString(PgUser(), PgPassword());
}

// A shared server that does not answer, or has no readable env file, falls through to a private
// one.
void CDbTestEnvironment::ReadOrStartServer() {
  CState& state = State();
  std::string strStateDir = QUORVEL_PG_STATE_DIR;
  if (!strStateDir.empty()) {
    state.mapServer = ReadEnvFile(strStateDir + "/env");
    if (ServerAnswers(state.mapServer)) return;
  }
  // Run on its own (not through ctest): start a private server for this process.
  state.strOwnStateDir = state.pTemp->File("pgstate");
  std::string strCommand = "sh '" + ScriptPath() + "' start '" + state.strOwnStateDir + "' >/dev/null";
  // ASSERT_EQ only returns from this function, which is why SetUp checks HasFatalFailure after
  // calling it.
  ASSERT_EQ(std::system(strCommand.c_str()), 0) << "could not start the PostgreSQL test server";
  state.mapServer = ReadEnvFile(state.strOwnStateDir + "/env");
}

// The driver names in odbc.ini must match the section names in odbcinst.ini. The test source and
// the admin source share strPg and differ only in their database: this process's own versus the
// server's DATABASE.
void CDbTestEnvironment::WriteOdbcFiles() {
  CState& state = State();
  std::string strDir = state.pTemp->Path().string();
  std::string strDrivers = QUORVEL_ODBC_DRIVER_DIR;
  WriteWholeFile(state.pTemp->File("odbcinst.ini"),
                 "[Quorvel SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + strDrivers +
                     "/libsqlite3odbc.so\n\n[Quorvel PostgreSQL]\nDescription=PostgreSQL ODBC driver\nDriver=" +
                     strDrivers + "/psqlodbcw.so\n");
  std::string strPg = "Driver=Quorvel PostgreSQL\nServername=127.0.0.1\nPort=" + state.mapServer["PORT"] +
                      "\nSSLmode=disable\n";
  WriteWholeFile(state.pTemp->File("odbc.ini"),
                 std::string("[") + DSN(EDriver::SQLite) + "]\nDriver=Quorvel SQLite3\nDatabase=" + strDir +
                     "/lithovar.db\nTimeout=5000\n\n[" + DSN(EDriver::PostgreSQL) + "]\n" + strPg +
                     "Database=" + state.strDatabase + "\n\n[" + kAdminDSN + "]\n" + strPg + "Database=" +
                     state.mapServer["DATABASE"] + "\n\n[Lithovar A Name Longer Than Thirty One Chars]\n"
                     "Driver=Quorvel SQLite3\nDatabase=" + strDir + "/unused.db\n\n"
                     "[Other Source]\nDriver=Quorvel SQLite3\nDatabase=" + strDir + "/other.db\n");
  // Only these two files: the user's own ~/.odbc.ini and /etc/odbc*.ini stay out of reach.
  setenv("ODBCSYSINI", strDir.c_str(), 1);
  setenv("ODBCINI", state.pTemp->File("odbc.ini").c_str(), 1);
}

void CDbTestEnvironment::SetUp() {
  CState& state = State();
  state.pTemp = std::make_unique<CTempDir>();
  std::mt19937 random(std::random_device{}());
  // The pid keeps concurrent processes apart; the random part guards against a reused pid. For
  // example, pid 4242 and draw 17 give "quorvel_4242_17". Digits and underscores keep the names
  // usable as unquoted SQL identifiers.
  std::string strSuffix = std::to_string(getpid()) + "_" + std::to_string(random() % 1000000);
  state.strDatabase = "quorvel_" + strSuffix;
  state.strOddRole = "quorvel_odd_" + strSuffix;
  ReadOrStartServer();
  // A failed server start would leave no PORT for the ODBC files.
  if (::testing::Test::HasFatalFailure()) return;
  WriteOdbcFiles();

  // This process's own PostgreSQL database, so parallel test processes never meet.
  {
    CDynaDatabase admin;
    CResult<bool> open = admin.Open(kAdminDSN, false, false, ConnectString(EDriver::PostgreSQL), false);
    ASSERT_TRUE(open.IsOk() && open.Value()) << open.Status().ToString();
    // Created over the admin source, which connects to the server's own database, since the new
    // one does not exist yet.
    ASSERT_TRUE(admin.ExecuteSQL("CREATE DATABASE " + state.strDatabase).IsOk());
    std::string strQuotedPassword = OddPassword();
    // The password goes between single quotes as an SQL literal.
    ASSERT_TRUE(admin.ExecuteSQL("CREATE ROLE " + state.strOddRole + " LOGIN PASSWORD '" + strQuotedPassword + "'").IsOk());
  }
  std::string strSource = QUORVEL_SOURCE_DIR;
  // The same schema step runs for both drivers, so each test source starts with the tables in
  // place.
  for (EDriver eDriver : {EDriver::SQLite, EDriver::PostgreSQL}) {
    std::unique_ptr<CDynaDatabase> pDatabase = Connect(eDriver);
    ASSERT_TRUE(pDatabase);
    std::string strScript = strSource + (eDriver == EDriver::SQLite ? "/tools/db/schema-sqlite.sql"
                                                                      : "/tools/db/schema-postgresql.sql");
    CStatus status = LoadScript(*pDatabase, strScript);
    ASSERT_TRUE(status.IsOk()) << DriverName(eDriver) << ": " << status.ToString();
  }
}

void CDbTestEnvironment::TearDown() {
  CState& state = State();
  // TearDown also runs after a SetUp that stopped early, so it acts only on what was set.
  if (!state.mapServer.empty() && !state.strDatabase.empty()) {
    CDynaDatabase admin;
    CResult<bool> open = admin.Open(kAdminDSN, false, false, ConnectString(EDriver::PostgreSQL), false);
    if (open.IsOk() && open.Value()) {
      (void)admin.ExecuteSQL("DROP DATABASE IF EXISTS " + state.strDatabase + " WITH (FORCE)");
      (void)admin.ExecuteSQL("DROP ROLE IF EXISTS " + state.strOddRole);
    }
  }
  if (!state.strOwnStateDir.empty()) {
    std::string strCommand = "sh '" + ScriptPath() + "' stop '" + state.strOwnStateDir + "' >/dev/null";
    (void)!std::system(strCommand.c_str());
  }
  // Destroying the CTempDir ends the temporary folder's ownership, including the ODBC files and
  // the SQLite database.
  state.pTemp.reset();
}

CStatus CDbTestEnvironment::LoadScript(CDynaDatabase& database, const std::string& strPath) {
  return RunSqlScript(database, strPath);
}

std::unique_ptr<CDynaDatabase> CDbTestEnvironment::Connect(EDriver eDriver) {
  auto pDatabase = std::make_unique<CDynaDatabase>();
  CResult<bool> open = pDatabase->Open(DSN(eDriver), false, false, ConnectString(eDriver), false);
  // EXPECT rather than ASSERT, so the function can still return nullptr, and callers assert on the
  // pointer.
  EXPECT_TRUE(open.IsOk() && open.Value()) << DriverName(eDriver) << ": " << open.Status().ToString();
  if (!open.IsOk() || !open.Value()) return nullptr;
  return pDatabase;
}

// Registered for every binary that links this file.
static ::testing::Environment* const g_pDbEnvironment = ::testing::AddGlobalTestEnvironment(new CDbTestEnvironment);
