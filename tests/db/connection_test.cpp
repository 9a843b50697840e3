// The connection layer against the driver manager and real drivers: data source listing, the
// quoted connect string, login failures, and that nothing stays open on the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "dbtestenv.h"
#include "db/datasource.h"
#include "db/dynadatabase.h"
#include "db/odbcstatement.h"
#include "db/wellset.h"

namespace {

// One row of the quoting table: the user and password handed to BuildConnectString and the exact
// connect string it must return, with szName printed to tell a failing row apart.
struct CQuoteCase {
  const char* szName;
  const char* szUser;
  const char* szPassword;
  const char* szExpected;
};

// The rows show the quoting rule: a value holding ';' is wrapped in braces so it cannot add an
// attribute such as DATABASE, a '}' inside braces is doubled (a}b gives {a}}b}), a value starting
// with '{' or a blank is braced as well, and plain or empty values stay bare.
TEST(ConnectStringTest, ValuesAreQuotedByOdbcRulesWhereNeeded) {
  const CQuoteCase arrCases[] = {
      {"PlainValues", "lithovar", "secret", "ODBC;UID=lithovar;PWD=secret"},
      {"SemicolonCannotAddAnAttribute", "lithovar", "x;DATABASE=other", "ODBC;UID=lithovar;PWD={x;DATABASE=other}"},
      {"ClosingBraceDoubled", "lithovar", "a}b", "ODBC;UID=lithovar;PWD={a}}b}"},
      {"OpeningBrace", "lithovar", "{ab", "ODBC;UID=lithovar;PWD={{ab}"},
      {"LeadingBlankKept", "lithovar", " ab", "ODBC;UID=lithovar;PWD={ ab}"},
      {"UserQuotedToo", "a;b", "p", "ODBC;UID={a;b};PWD=p"},
      {"EmptyPassword", "lithovar", "", "ODBC;UID=lithovar;PWD="},
  };
  // EXPECT rather than ASSERT, so every failing row is reported in one run.
  for (const CQuoteCase& c : arrCases)
    EXPECT_EQ(CDynaDatabase::BuildConnectString(c.szUser, c.szPassword), c.szExpected) << c.szName;
}

TEST(ConnectStringTest, ClearSecretEmptiesTheText) {
  std::string strSecret = "ODBC;UID=a;PWD=b";
  // Only emptiness is checked afterwards, not how the text was cleared.
  CDynaDatabase::ClearSecret(strSecret);
  EXPECT_TRUE(strSecret.empty());
}

// Connecting with the role and password the environment supplies for this case checks that a real
// driver accepts the braced form that BuildConnectString produces.
TEST(ConnectionTest, PasswordWithSemicolonBraceAndEqualsConnects) {
  CDynaDatabase database;
  std::string strConnect = CDynaDatabase::BuildConnectString(CDbTestEnvironment::OddRole(),
                                                             CDbTestEnvironment::OddPassword());
  // The second argument is the exclusive flag, as the failure table below passes it.
  CResult<bool> open = database.Open(CDbTestEnvironment::kAdminDSN, false, false, strConnect, false);
  // IsOk only says the call finished without error; Value then says whether the connection opened,
  // so both are checked.
  ASSERT_TRUE(open.IsOk()) << open.Status().ToString();
  EXPECT_TRUE(open.Value());
}

TEST(ConnectionTest, WrongPasswordFailsWithTheDriversMessageAndLeavesNoConnection) {
  CDynaDatabase database;
  // A known user with a bad password, so the failure comes from the server's authentication rather
  // than from the connect string.
  std::string strConnect = CDynaDatabase::BuildConnectString(CDbTestEnvironment::PgUser(), "wrong");
  CResult<bool> open = database.Open(CDbTestEnvironment::DSN(EDriver::PostgreSQL), false, false, strConnect, false);
  ASSERT_FALSE(open.IsOk());
  EXPECT_NE(open.Status().Message().find("password authentication failed"), std::string::npos)
      << open.Status().ToString();
  // Context must name the ODBC call that failed, apart from the driver's own message text.
  EXPECT_NE(open.Status().Context().find("SQLDriverConnect"), std::string::npos);
  // "wrong" is the password itself, so finding it anywhere in the status text would mean the
  // connect string was copied into the error.
  EXPECT_EQ(open.Status().ToString().find("wrong"), std::string::npos) << "the password must not be shown";
  EXPECT_FALSE(database.IsOpen());
}

// One refused open: the data source name, the exclusive flag and a piece of text the status
// message must contain.
struct COpenFailureCase {
  const char* szName;
  const char* szDSN;
  bool bExclusive;
  const char* szReason;
};

// Each row must be refused before a working connection exists: an unknown name, exclusive access,
// and a name whose ';' and '=' would end the connect string and add an attribute, which is
// rejected rather than quoted.
TEST(ConnectionTest, OpenRefusesWhatCannotWork) {
  const COpenFailureCase arrCases[] = {
      {"UnknownDataSource", "Lithovar Nowhere", false, "not found"},
      {"ExclusiveAccess", "Lithovar SQLite Test", true, "exclusive"},
      {"NameThatWouldEndTheConnectString", "Lithovar;DATABASE=x", false, "not a valid data source name"},
  };
  for (const COpenFailureCase& c : arrCases) {
    CDynaDatabase database;
    // "ODBC;" carries no user or password, so any refusal comes from the name or the flag.
    CResult<bool> open = database.Open(c.szDSN, c.bExclusive, false, "ODBC;", false);
    ASSERT_FALSE(open.IsOk()) << c.szName;
    EXPECT_NE(open.Status().Message().find(c.szReason), std::string::npos) << c.szName << ": " << open.Status().ToString();
    EXPECT_FALSE(database.IsOpen()) << c.szName;
  }
}

// Backends of this process's test database, seen from another database.
int ServerConnections() {
  // A fresh admin connection on each call, so a dead or busy test connection cannot skew the
  // count; gtest's ASSERT macros need a void function, hence EXPECT throughout here.
  CDynaDatabase admin;
  CResult<bool> open = admin.Open(CDbTestEnvironment::kAdminDSN, false, false,
                                  CDbTestEnvironment::ConnectString(EDriver::PostgreSQL), false);
  EXPECT_TRUE(open.IsOk());
  CODBCStatement statement(admin);
  EXPECT_TRUE(statement.Allocate().IsOk());
  // COUNT(*) gives one row; its value is read back as text and turned into an int with std::stoi.
  EXPECT_TRUE(statement.Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?",
                                {CSqlParam::Text(CDbTestEnvironment::PgDatabase())}).IsOk());
  std::string strCount;
  bool bNull = false;
  EXPECT_TRUE(statement.Fetch(SQL_FETCH_NEXT, 0).IsOk());
  EXPECT_TRUE(statement.GetText(1, strCount, bNull).IsOk());
  return std::stoi(strCount);
}

TEST(ConnectionTest, NothingStaysOpenOnTheServerAfterFailures) {
  {
    // The inner block ends the connection and the recordset before the server is polled below.
    std::unique_ptr<CDynaDatabase> pDatabase = CDbTestEnvironment::Connect(EDriver::PostgreSQL);
    ASSERT_TRUE(pDatabase);
    CWellSet wells;
    wells.m_pDatabase = pDatabase.get();
    // Both calls are meant to fail; the open statement count must then be zero and the server must
    // still see exactly one backend, the connection's own.
    EXPECT_FALSE(wells.Open(CExtRecordset::EOpenType::Snapshot, "LV_MISSING").IsOk());
    EXPECT_FALSE(pDatabase->RunSQL("SELEC nonsense").IsOk());
    EXPECT_EQ(pDatabase->GetOpenStatementCount(), 0);
    EXPECT_EQ(ServerConnections(), 1);
  }
  // The server notes a closed session a moment after the client has gone; wait for it.
  int nConnections = ServerConnections();
  // At most 200 polls 25 ms apart, about five seconds, stopping as soon as the count reaches zero.
  for (int i = 0; i < 200 && nConnections != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    nConnections = ServerConnections();
  }
  EXPECT_EQ(nConnections, 0);
}

// A connection the server ended (as a restart does): the statement after it fails and the
// driver then calls the connection dead, so the caller knows to open another. A connection that
// merely met a bad statement stays alive; a closed one may be dead.
TEST(ConnectionTest, ConnectionTheServerEndedMayBeDead) {
  std::unique_ptr<CDynaDatabase> pDatabase = CDbTestEnvironment::Connect(EDriver::PostgreSQL);
  ASSERT_TRUE(pDatabase);
  // A statement the server refuses must not mark the connection as possibly dead.
  EXPECT_FALSE(pDatabase->RunSQL("SELEC nonsense").IsOk());
  EXPECT_FALSE(pDatabase->MayBeDead()) << "a refused statement leaves the connection alive";

  CDynaDatabase admin;
  ASSERT_TRUE(admin.Open(CDbTestEnvironment::kAdminDSN, false, false,
                         CDbTestEnvironment::ConnectString(EDriver::PostgreSQL), false).IsOk());
  // Ends every backend on the test database, including pDatabase's; admin is on another database
  // and survives.
  ASSERT_TRUE(admin.ExecuteSQL("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ?",
                               {CSqlParam::Text(CDbTestEnvironment::PgDatabase())}).IsOk());
  // WHERE 1=0 returns no rows even on a live connection, so this fails only because the session
  // was ended.
  EXPECT_FALSE(pDatabase->ExecuteSQL("SELECT UWI FROM LV_WELL WHERE 1=0").IsOk());
  EXPECT_TRUE(pDatabase->MayBeDead());

  // Close must not clear the dead mark.
  pDatabase->Close();
  EXPECT_TRUE(pDatabase->MayBeDead());
}

TEST(DataSourceTest, ListsEverySourceAsNameAndDriverDescription) {
  CDataSource source;
  std::vector<std::string> arrEntries;
  std::string strEntry;
  // GetFirstDataSource then GetNextDataSource until Value is false; an error also stops the loop,
  // which the ASSERT below tells apart.
  CResult<bool> more = source.GetFirstDataSource(strEntry);
  while (more.IsOk() && more.Value()) {
    arrEntries.push_back(strEntry);
    more = source.GetNextDataSource(strEntry);
  }
  ASSERT_TRUE(more.IsOk()) << more.Status().ToString();
  auto Contains = [&arrEntries](const std::string& s) {
    return std::find(arrEntries.begin(), arrEntries.end(), s) != arrEntries.end();
  };
  EXPECT_TRUE(Contains("Lithovar SQLite Test (Quorvel SQLite3)"));
  EXPECT_TRUE(Contains("Lithovar PG Test (Quorvel PostgreSQL)"));
  EXPECT_TRUE(Contains("Other Source (Quorvel SQLite3)"));
  // The name part is 31 characters long here, so a longer registered name must still appear, cut
  // to that length.
  EXPECT_TRUE(Contains("Lithovar A Name Longer Than Thi (Quorvel SQLite3)")) << "cut to 31 characters, still listed";
}

}  // namespace
