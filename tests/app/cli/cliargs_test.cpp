// quorvel-cli's argument reading: one table of options per command, one shape of usage error, and
// each command's own help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "childprocess.h"
#include "cliargs.h"
#include "clicommand.h"
#include "tempdir.h"

namespace {

// One row of the parse table: the arguments, the allowed range of positional arguments, and the
// exact error expected.
struct CParseCase {
  const char* szName;
  std::vector<std::string> arrArgs;
  // Inclusive bounds: TooManyPositionals gives 3 with a maximum of 2, and MissingPositional gives
  // 0 with a minimum of 1.
  size_t nMinPositionals, nMaxPositionals;
  const char* szFails;  // nullptr: parses
};

// Lets gtest name a failing row by szName instead of dumping its bytes.
void PrintTo(const CParseCase& c, std::ostream* pOut) { *pOut << c.szName; }

class CliArgsParseTest : public ::testing::TestWithParam<CParseCase> {};

TEST_P(CliArgsParseTest, ReadsByTheTable) {
  const CParseCase& c = GetParam();
  // The same option table for every row: --dsn takes one value, --curve may repeat, and --force
  // takes none.
  CResult<CCliArgs> args = CCliArgs::Parse(c.arrArgs,
                                           {{"--dsn", ECliOption::Value},
                                            {"--curve", ECliOption::Repeated},
                                            {"--force", ECliOption::Flag}},
                                           c.nMinPositionals, c.nMaxPositionals);
  if (c.szFails == nullptr) {
    // When a row that should parse fails, the status text shows in the failure output.
    ASSERT_TRUE(args.IsOk()) << args.Status().ToString();
  } else {
    ASSERT_FALSE(args.IsOk());
    // The message is compared whole, so any change to its wording must change this table too.
    EXPECT_EQ(args.Status().Message(), c.szFails);
  }
}

// Each row becomes its own test named by the last lambda, so each szName must be unique and
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliArgsParseTest,
    ::testing::Values(
        CParseCase{"Everything", {"U1", "--dsn", "D", "--curve", "GR", "--force", "--curve", "RHOB"}, 1, 1, nullptr},
        CParseCase{"UnknownOption", {"--dns", "D"}, 0, 0, "unknown option --dns"},
        CParseCase{"ValueMissing", {"--dsn"}, 0, 0, "--dsn needs a value"},
        CParseCase{"SingleValueTwice", {"--dsn", "A", "--dsn", "B"}, 0, 0, "--dsn given twice"},
        CParseCase{"FlagTwice", {"--force", "--force"}, 0, 0, "--force given twice"},
        CParseCase{"UnexpectedPositional", {"U1"}, 0, 0, "unexpected argument U1"},
        CParseCase{"TooManyPositionals", {"A", "B", "C"}, 1, 2, "too many arguments"},
        CParseCase{"MissingPositional", {"--force"}, 1, 1, "missing arguments"},
        // A value is taken as it stands, even when it looks like an option or is empty.
        CParseCase{"ValueLikeAnOption", {"--dsn", "--force"}, 0, 0, nullptr},
        CParseCase{"EmptyValue", {"--dsn", ""}, 0, 0, nullptr}),
    [](const ::testing::TestParamInfo<CParseCase>& row) { return std::string(row.param.szName); });

TEST(CliArgsTest, ValuesComeBackInCommandLineOrder) {
  // --dsn takes "--x" as its value even though it looks like an option, and W1 is the only
  // positional, within the bound of 0 to 1.
  CResult<CCliArgs> args = CCliArgs::Parse({"--curve", "GR", "W1", "--curve", "RHOB", "--dsn", "--x"},
                                           {{"--dsn", ECliOption::Value}, {"--curve", ECliOption::Repeated},
                                            {"--force", ECliOption::Flag}},
                                           0, 1);
  ASSERT_TRUE(args.IsOk()) << args.Status().ToString();
  // Repeated values keep the order they were given, GR before RHOB, although W1 lies between them.
  EXPECT_EQ(args.Value().Values("--curve"), (std::vector<std::string>{"GR", "RHOB"}));
  EXPECT_EQ(args.Value().Value("--dsn"), "--x");
  EXPECT_EQ(args.Value().Positionals(), (std::vector<std::string>{"W1"}));
  EXPECT_FALSE(args.Value().Has("--force"));
  // An option that was not given reads as an empty value rather than failing.
  EXPECT_EQ(args.Value().Value("--force"), "");
}

// As a program: "COMMAND --help" shows that command's usage, not the global one, and a usage error
// of any command names the command, the reason and its usage line, with exit code 2.
TEST(CliProgramTest, EveryCommandHasItsOwnHelp) {
  // --ini points each run at a file in a fresh temporary folder instead of the user's settings.
  CTempDir dir;
  for (const CCliCommand& command : CliCommands()) {
    CProgramRun run = RunProgram({BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI"), command.pszName, "--help"});
    // Help is not an error: the exit code is 0.
    EXPECT_EQ(run.nExitCode, 0) << command.pszName;
    EXPECT_NE(run.strOut.find(std::string("usage: quorvel-cli [GLOBAL OPTIONS] ") + command.pszName), std::string::npos)
        << command.pszName << ": " << run.strOut;
    EXPECT_NE(run.strOut.find(command.pszHelp), std::string::npos) << command.pszName;
    // Only the global usage carries a "commands:" list, so its absence shows that the command's
    // own help was printed.
    EXPECT_EQ(run.strOut.find("commands:"), std::string::npos) << command.pszName << " printed the global usage";
  }
  // What an operator needs beyond the usage line is in the command's own help.
  const std::pair<const char*, std::vector<const char*>> kDetails[] = {
      {"sync", {"[Job]", "well=", "uwi=", "dsn=", "selection=", "etp endpoint=", "QUORVEL_ETP_TOKEN", "exit codes:"}},
      {"dbwells", {"quorvel-cli dsn"}},
      {"export", {"quorvel-cli dsn", "exit codes:"}},
  };
  // Uses the short form -h, so both spellings of help are covered.
  for (const auto& [szCommand, arrTexts] : kDetails) {
    CProgramRun run = RunProgram({BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI"), szCommand, "-h"});
    EXPECT_EQ(run.nExitCode, 0) << szCommand;
    for (const char* szText : arrTexts) EXPECT_NE(run.strOut.find(szText), std::string::npos) << szCommand << ": " << szText;
  }
}

TEST(CliProgramTest, UsageErrorsHaveOneShape) {
  CTempDir dir;
  struct {
    std::vector<std::string> arrArgs;
    const char* szSays;
  } const kCases[] = {
      {{"export", "U1", "--dsn", "D"}, "quorvel-cli export: give --las FILE or --csv FILE"},
      {{"export", "U1", "--dsn", "D", "--las", "a.las", "--csv", "b.csv"}, "quorvel-cli export: give --las FILE or --csv FILE"},
      {{"dbwells"}, "quorvel-cli dbwells: missing arguments"},
      {{"dbwells", "A", "B"}, "quorvel-cli dbwells: too many arguments"},
      {{"notify", "--uwi", "X"}, "quorvel-cli notify: unknown option --uwi"},
      {{"pass", "--well", "W", "--well", "V"}, "quorvel-cli pass: --well given twice"},
      {{"pass", "--well", "W", "--uwi", "U"}, "quorvel-cli pass: no data source"},
      {{"dsn", "extra"}, "quorvel-cli dsn: takes no arguments"},
  };
  for (const auto& c : kCases) {
    // Global options come first, then the case's command and its arguments.
    std::vector<std::string> arrArgs = {BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI"), "--server",
                                        "localhost:1"};
    arrArgs.insert(arrArgs.end(), c.arrArgs.begin(), c.arrArgs.end());
    CProgramRun run = RunProgram(arrArgs);
    // Exit code 2 is the usage status for every command, whatever the reason.
    EXPECT_EQ(run.nExitCode, 2) << c.szSays;
    EXPECT_NE(run.strErr.find(c.szSays), std::string::npos) << run.strErr;
    // The usage line searched for is that of c.arrArgs.front(), so each case must begin with its
    // command's name.
    EXPECT_NE(run.strErr.find("usage: quorvel-cli [GLOBAL OPTIONS] " + c.arrArgs.front()), std::string::npos) << run.strErr;
  }
}

}  // namespace
