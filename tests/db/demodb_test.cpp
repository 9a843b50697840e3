// tools/db/demodb.py: the demo database and its user-level data source, read back through the
// driver manager the way the program reads them, and by quorvel-cli's dsn and dbwells. Private
// ODBC files only (ODBCSYSINI/ODBCINI).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>

#include <algorithm>
#include <string>
#include <vector>

#include "db/datasource.h"
#include "db/dynadatabase.h"
#include "db/wellset.h"
#include "childprocess.h"
#include "tempdir.h"

namespace {

// The fixture writes a private driver file naming the SQLite3 driver and an odbc.ini holding one
// existing source, "Keep Me", which the tool must leave in place.
class DemoDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile(m_dir.File("odbcinst.ini"), "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" QUORVEL_ODBC_DRIVER_DIR
                                               "/libsqlite3odbc.so\n");
    WriteWholeFile(m_dir.File("odbc.ini"), "[Keep Me]\nDriver=SQLite3\nDatabase=/nowhere.db\n");
    // The last argument 1 overwrites any value already in the environment, so the driver manager
    // reads only the files in the temporary directory.
    setenv("ODBCSYSINI", m_dir.Path().c_str(), 1);
    setenv("ODBCINI", m_dir.File("odbc.ini").c_str(), 1);
  }
  // The command gets the program's binary and an --ini file inside the temporary directory put in
  // front; stdout and stderr come back joined, the exit code through nExit.
  std::string Cli(std::vector<std::string> arrArgs, int& nExit) {
    arrArgs.insert(arrArgs.begin(), {BinPath("quorvel-cli"), "--ini", m_dir.File("LITHOVAR32.INI")});
    CProgramRun run = RunProgram(arrArgs);
    nExit = run.nExitCode;
    return run.strOut + run.strErr;
  }
  CTempDir m_dir;
};

// The tool writes demo.db into the same temporary directory that holds the ODBC files.
int RunTool(const CTempDir& dir) {
  return RunProgram({"python3", std::string(QUORVEL_SOURCE_DIR) + "/tools/db/demodb.py", "--db", dir.File("demo.db")})
      .nExitCode;
}

TEST_F(DemoDatabaseTest, RegistersALithovarSourceWithTheDemoWellsAndKeepsOtherSources) {
  ASSERT_EQ(RunTool(m_dir), 0);
  // The second run checks that the tool can repeat: the lists below must match what a single run
  // gives.
  ASSERT_EQ(RunTool(m_dir), 0) << "running it again must work and change nothing";

  CDataSource source;
  std::vector<std::string> arrEntries;
  std::string strEntry;
  for (CResult<bool> more = source.GetFirstDataSource(strEntry); more.IsOk() && more.Value();
       more = source.GetNextDataSource(strEntry))
    arrEntries.push_back(strEntry);
  // Exactly two entries in this order: the existing source kept and the demo source added once.
  EXPECT_EQ(arrEntries, (std::vector<std::string>{"Keep Me (SQLite3)", "Lithovar Demo (SQLite3)"}));

  CDynaDatabase database;
  CResult<bool> open = database.Open("Lithovar Demo", false, false,
                                     CDynaDatabase::BuildConnectString("lithovar", "demo"), false);
  ASSERT_TRUE(open.IsOk() && open.Value()) << open.Status().ToString();
  CWellSet wells;
  wells.m_pDatabase = &database;
  wells.m_strSort = "WELL_NAME";
  ASSERT_TRUE(wells.Open().IsOk());
  std::vector<std::string> arrNames;
  // MoveNext's result is dropped; the loop ends only on IsEOF.
  for (; !wells.IsEOF(); (void)wells.MoveNext()) arrNames.push_back(wells.m_strWellName);
  ASSERT_GE(arrNames.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(arrNames.begin(), arrNames.begin() + 3),
            (std::vector<std::string>{"Alder", "Birch", "Cedar"}));
  // Six wells after two runs, so the second run added none.
  EXPECT_EQ(arrNames.size(), 6u) << "the second run must not add wells twice";
}

}  // namespace

namespace {

TEST_F(DemoDatabaseTest, CliListsSourcesAndTheWellsSortedByName) {
  ASSERT_EQ(RunTool(m_dir), 0);
  int nExit = -1;
  std::string strSources = Cli({"dsn"}, nExit);
  EXPECT_EQ(nExit, 0) << strSources;
  // The demo source is listed with a leading "* ", the other source with two blanks.
  EXPECT_NE(strSources.find("* Lithovar Demo (SQLite3)\n"), std::string::npos) << strSources;
  EXPECT_NE(strSources.find("  Keep Me (SQLite3)\n"), std::string::npos) << strSources;

  // dbwells takes the password from this variable; it is unset at the end, which is reached since
  // only EXPECTs come before it.
  setenv("QUORVEL_DB_PASSWORD", "demo", 1);
  std::string strWells = Cli({"dbwells", "Lithovar Demo"}, nExit);
  EXPECT_EQ(nExit, 0) << strWells;
  // rfind with position 0 only looks for a match at the start, so 0 means the output begins with
  // these three lines, sorted by name.
  EXPECT_EQ(strWells.rfind("100/01-01-001-01W5/00\tAlder\n100/02-11-002-03W5/00\tBirch\n100/07-21-003-04W5/00\tCedar\n", 0),
            0u)
      << strWells;

  std::string strMissing = Cli({"dbwells", "Lithovar Missing"}, nExit);
  // An unknown source gives exit code 1 and the driver manager's message.
  EXPECT_EQ(nExit, 1);
  EXPECT_NE(strMissing.find("Data source name not found"), std::string::npos) << strMissing;
  unsetenv("QUORVEL_DB_PASSWORD");
}

}  // namespace
