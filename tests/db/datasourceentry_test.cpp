// The data source entry rules: which entries the dialog offers, the name, the server type.
#include "db/datasourceentry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// szEntry is a listed entry of the form "name (description)"; the rest are what the entry rules
// must return for it.
struct CEntryCase {
  const char* szName;
  const char* szEntry;
  bool bOffered;
  const char* szDSN;  // nullptr: no "(" in the entry
  const char* szServerType;
};

// By the rows: an entry is offered when its name or description holds the fixed word in any case;
// the data source name is the text before the first "(" with the blank trimmed; the server type
// takes a default unless the text holds "oracle" in any case, and "Sybase" wins when both appear.
TEST(DataSourceEntryTest, OfferNameAndServerTypeFollowTheEntryText) {
  const CEntryCase arrCases[] = {
      {"NameMatchesInAnyCase", "Lithovar Test (SQL Server)", true, "Lithovar Test", "MICROSOFT JET"},
      {"DescriptionMatches", "Geo (LITHOVAR driver)", true, "Geo", "MICROSOFT JET"},
      {"NeitherMatches", "Payroll (SQLite3)", false, "Payroll", "MICROSOFT JET"},
      {"OracleInDescriptionAnyCase", "Lithovar Prod (oracle in OraClient11g)", true, "Lithovar Prod", "ORACLE"},
      {"SybaseWinsOverOracle", "Lithovar Oracle (Sybase ASE)", true, "Lithovar Oracle", "SYBASE"},
      {"NoParenthesis", "LithovarBare", true, nullptr, "MICROSOFT JET"},
      {"FirstParenthesisCounts", "Lithovar (a) (b)", true, "Lithovar", "MICROSOFT JET"},
  };
  for (const CEntryCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(CDataSourceEntry::IsOffered(c.szEntry), c.bOffered);
    std::optional<std::string> strDSN = CDataSourceEntry::DataSourceName(c.szEntry);
    if (c.szDSN == nullptr)
      EXPECT_FALSE(strDSN.has_value());
    else
      EXPECT_EQ(strDSN.value_or("<none>"), c.szDSN);
    EXPECT_EQ(CDataSourceEntry::ServerType(c.szEntry), c.szServerType);
  }
}

// What "quorvel-cli dsn" prints may be pasted where a data source name is asked for.
TEST(DataSourceEntryTest, ATextNamesASourceByItsNameOrByItsWholeEntry) {
  // The lookup list, standing in for what the driver manager lists.
  const std::vector<std::string> arrEntries = {"Lithovar Demo (SQLite3)", "Lithovar PG (PostgreSQL Unicode)",
                                               "Payroll (SQLite3)"};
  const struct {
    const char* szName;
    const char* szText;
    const char* szSource;  // nullptr: names no listed source
  } arrCases[] = {
      {"TheName", "Lithovar Demo", "Lithovar Demo"},
      {"TheWholeEntryAsListed", "Lithovar Demo (SQLite3)", "Lithovar Demo"},
      {"AnEntryWithBlanksInTheDriver", "Lithovar PG (PostgreSQL Unicode)", "Lithovar PG"},
      {"AnotherDriverIsNotThisEntry", "Lithovar Demo (PostgreSQL Unicode)", nullptr},
      {"NameInOtherCaseIsNotListed", "lithovar demo", nullptr},
      {"Unknown", "Nope", nullptr},
      {"Empty", "", nullptr},
  };
  // A text names a source when it equals a listed name, case included, or a whole entry; the same
  // name with another driver in parentheses matches nothing.
  for (const auto& c : arrCases) {
    SCOPED_TRACE(c.szName);
    std::optional<std::string> strSource = CDataSourceEntry::NamedSource(c.szText, arrEntries);
    if (c.szSource == nullptr) {
      // gtest builds the message only when the expectation fails, that is when a value is present,
      // so the dereference is reached only then.
      EXPECT_FALSE(strSource.has_value()) << *strSource;
    } else {
      EXPECT_EQ(strSource.value_or("<none>"), c.szSource);
    }
  }
}

}  // namespace
