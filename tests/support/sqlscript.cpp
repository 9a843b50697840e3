/*
 * Runs a script as separate statements: a line ending in ';' closes one, its last ';' is removed,
 * and the first failing statement's status is returned at once.
 */
#include "sqlscript.h"

#include <fstream>

#include "db/dynadatabase.h"

CStatus RunSqlScript(CDynaDatabase& database, const std::string& strPath) {
  std::ifstream in(strPath);
  if (!in) return CStatus::Error(strPath, "cannot read the script");
  std::string strLine;
  std::string strStatement;
  while (std::getline(in, strLine)) {
    // Only lines that start with "--" are skipped. Indented or trailing comments stay in the
    // statement.
    if (strLine.rfind("--", 0) == 0) continue;
    strStatement += strLine + "\n";
    if (!strLine.empty() && strLine.back() == ';') {
      strStatement.erase(strStatement.find_last_of(';'));
      CStatus status = database.ExecuteSQL(strStatement);
      if (!status.IsOk()) return status;
      strStatement.clear();
    }
  }
  return CStatus::Ok();
}
