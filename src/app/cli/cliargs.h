// CCliArgs: one quorvel-cli command's arguments, read against the command's table of options:
// flags ("--once"), options with one value ("--dsn DSN"), options that may repeat ("--curve M"),
// and the positionals between them. Every command reads its arguments here, so every usage error
// has one shape: the reason, then the command's usage line (CliUsageError). Plain values; the
// program's one thread.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "common/status.h"

enum class ECliOption { Flag, Value, Repeated };

struct CCliOptionSpec {
  const char* pszName;  // "--dsn"
  ECliOption eKind;
};

class CCliArgs {
 public:
  // Reads arrArgs by the table: an option the table does not name, an option without its value,
  // a single-valued option given twice, or a count of positionals outside nMinPositionals to
  // nMaxPositionals fails with the reason ("unknown option --x", "--dsn needs a value", ...).
  static CResult<CCliArgs> Parse(const std::vector<std::string>& arrArgs, std::initializer_list<CCliOptionSpec> table,
                                 size_t nMinPositionals = 0, size_t nMaxPositionals = 0);

  bool Has(const std::string& strName) const { return m_values.count(strName) != 0; }
  // The value of a single-valued option, "" when not given.
  std::string Value(const std::string& strName) const;
  // Every value of a repeated option, in command-line order.
  std::vector<std::string> Values(const std::string& strName) const;
  const std::vector<std::string>& Positionals() const { return m_arrPositionals; }

 private:
  std::map<std::string, std::vector<std::string>> m_values;  // a flag holds one empty value
  std::vector<std::string> m_arrPositionals;
};

// The usage error of a command on standard error: "quorvel-cli COMMAND: REASON", then its usage
// line. Returns the exit code of a usage error (2).
int CliUsageError(const char* pszCommand, const std::string& strReason);
// The usage line and help of a command ("quorvel-cli COMMAND --help").
int CliCommandHelp(const char* pszCommand);
