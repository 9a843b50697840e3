/*
 * Writes a driver list and a data source list into a fresh temporary folder, then points the
 * driver manager at them through ODBCSYSINI and ODBCINI; TearDown deletes the folder.
 */
#include "appodbcenv.h"

#include <stdlib.h>

#ifndef QUORVEL_ODBC_DRIVER_DIR
// Driver folder used when the build defines no other.
#define QUORVEL_ODBC_DRIVER_DIR "/usr/lib/x86_64-linux-gnu/odbc"
#endif

void CAppOdbcEnvironment::SetUp() {
  m_pDir = std::make_unique<CTempDir>();
  WriteWholeFile(m_pDir->File("odbcinst.ini"), std::string("[") + kDescription +
                                                   "]\nDescription=SQLite3 ODBC Driver\nDriver=" +
                                                   QUORVEL_ODBC_DRIVER_DIR + "/libsqlite3odbc.so\n");
  // A short busy time-out: a locked file answers "locked" at once instead of after the default wait.
  WriteWholeFile(m_pDir->File("odbc.ini"), std::string("[") + kDSN + "]\nDriver=" + kDescription +
                                               "\nDatabase=" + m_pDir->File("lithovar.db") +
                                               "\nTimeout=100\n\n[Other Source]\nDriver=" + kDescription +
                                               "\nDatabase=" + m_pDir->File("other.db") + "\n");
  // The third argument 1 replaces any value already in the environment, so the driver manager
  // reads only the test's files.
  setenv("ODBCSYSINI", m_pDir->Path().c_str(), 1);
  setenv("ODBCINI", m_pDir->File("odbc.ini").c_str(), 1);
}

void CAppOdbcEnvironment::TearDown() { m_pDir.reset(); }

static ::testing::Environment* const g_pAppOdbcEnvironment =
    ::testing::AddGlobalTestEnvironment(new CAppOdbcEnvironment);
