// RunSqlScript: loads one of the schema scripts of tools/db into a database, statement by
// statement (";" at a line end ends one; lines starting "--" are skipped). Shared by the database
// tests' environment and the benchmarks that make their own databases. Any thread.
#pragma once

#include <string>

#include "common/status.h"

class CDynaDatabase;

CStatus RunSqlScript(CDynaDatabase& database, const std::string& strPath);
