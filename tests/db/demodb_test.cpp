// tools/db/demodb.py: the demo database and its user-level data source, read back through the
// driver manager the way the program reads them. Private ODBC files only (ODBCSYSINI/ODBCINI).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/datasource.h"
#include "db/dynadatabase.h"
#include "db/wellset.h"
#include "tempdir.h"

namespace {

int RunTool(const CTempDir& dir) {
  std::string strCommand = "python3 '" + std::string(QUORVEL_SOURCE_DIR) + "/tools/db/demodb.py' --db '" +
                           dir.File("demo.db") + "' >/dev/null";
  return std::system(strCommand.c_str());
}

TEST(DemoDatabaseTest, RegistersALithovarSourceWithTheDemoWellsAndKeepsOtherSources) {
  CTempDir dir;
  WriteWholeFile(dir.File("odbcinst.ini"),
                 "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" QUORVEL_ODBC_DRIVER_DIR "/libsqlite3odbc.so\n");
  WriteWholeFile(dir.File("odbc.ini"), "[Keep Me]\nDriver=SQLite3\nDatabase=/nowhere.db\n");
  setenv("ODBCSYSINI", dir.Path().c_str(), 1);
  setenv("ODBCINI", dir.File("odbc.ini").c_str(), 1);
  ASSERT_EQ(RunTool(dir), 0);
  ASSERT_EQ(RunTool(dir), 0) << "running it again must work and change nothing";

  CDataSource source;
  std::vector<std::string> arrEntries;
  std::string strEntry;
  for (CResult<bool> more = source.GetFirstDataSource(strEntry); more.IsOk() && more.Value();
       more = source.GetNextDataSource(strEntry))
    arrEntries.push_back(strEntry);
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
  for (; !wells.IsEOF(); (void)wells.MoveNext()) arrNames.push_back(wells.m_strWellName);
  ASSERT_GE(arrNames.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(arrNames.begin(), arrNames.begin() + 3),
            (std::vector<std::string>{"Alder", "Birch", "Cedar"}));
  EXPECT_EQ(arrNames.size(), 5u) << "the second run must not add wells twice";
}

}  // namespace
