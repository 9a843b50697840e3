// CAppOdbcEnvironment: the one data source the start-up tests connect to. Before the first test
// it writes a private odbcinst.ini/odbc.ini (ODBCSYSINI and ODBCINI point at a temporary folder,
// so the user's own ODBC files are never read or touched) offering one "Lithovar" source on a
// fresh SQLite file, and one source the Connect Database dialog must not offer. Registered for
// the whole test program; the folder goes when the program ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tempdir.h"

class CAppOdbcEnvironment : public ::testing::Environment {
 public:
  static constexpr char kDSN[] = "Lithovar App Test";
  // The driver's name in the private driver list, which the driver manager gives as the
  // source's description.
  static constexpr char kDescription[] = "Quorvel SQLite3";

  void SetUp() override;
  void TearDown() override;

 private:
  std::unique_ptr<CTempDir> m_pDir;
};
