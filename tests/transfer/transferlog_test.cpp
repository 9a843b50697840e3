// The transfer log: what a pass report becomes (time, well, summary, indented details with the
// failures), the folder it is written to (made private), rotation by size that keeps a fixed
// number of old files, and failures to write that come back as values naming the path.
#include "transfer/transferlog.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tempdir.h"
#include "transfer/updatepass.h"

namespace fs = std::filesystem;

namespace {

CPassReport StoppedPass() {
  CPassReport report;
  report.strUWI = "100/01-01-001-01W5/00";
  report.bStoppedAtLookUp = true;
  report.lookUp.bStopPass = true;
  report.lookUp.arrLines = {"Well 100/01-01-001-01W5/00 not found"};
  report.nRequests = 1;
  return report;
}

TEST(TransferLogTest, PassBecomesTimeWellSummaryThenIndentedDetails) {
  CPassReport report = StoppedPass();
  std::vector<std::string> arrLines =
      CTransferLog::FormatPass(report, std::chrono::system_clock::now(), "6507/7-A-42", "w-12");
  ASSERT_EQ(arrLines.size(), 1 + report.Lines().size());
  std::smatch match;
  ASSERT_TRUE(std::regex_match(arrLines[0], match,
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  well 6507/7-A-42 \(w-12\): (.*))")))
      << arrLines[0];
  EXPECT_EQ(match[1].str(), report.SummaryLine());
  for (size_t i = 0; i < report.Lines().size(); ++i) EXPECT_EQ(arrLines[i + 1], "    " + report.Lines()[i]);
  bool bFailureLogged = false;
  for (const std::string& strLine : arrLines)
    bFailureLogged |= strLine.find("Well 100/01-01-001-01W5/00 not found") != std::string::npos;
  EXPECT_TRUE(bFailureLogged) << "a pass's failures are part of its lines";
  // A store well without a name is named by its uid alone.
  EXPECT_NE(CTransferLog::FormatPass(report, std::chrono::system_clock::now(), "", "w-12")[0].find("  well (w-12): "),
            std::string::npos);
}

TEST(TransferLogTest, AppendMakesAPrivateFolderAndKeepsEarlierLines) {
  CTempDir dir;
  std::string strFolder = dir.File("state/quorvel");
  CTransferLog log(strFolder);
  ASSERT_TRUE(log.Append({"first", "second"}).IsOk());
  ASSERT_TRUE(log.Append({"third"}).IsOk());
  EXPECT_EQ(ReadWholeFile(log.FilePath()), "first\nsecond\nthird\n");
  EXPECT_EQ(log.FilePath(), strFolder + "/transfer.log");
  struct stat info {};
  ASSERT_EQ(::stat(strFolder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder holds well names and database UWIs";
}

TEST(TransferLogTest, FullFileIsRotatedAndOnlyTheNewestOldFilesAreKept) {
  CTempDir dir;
  CTransferLog log(dir.Path().string(), 5, 2);  // every append fills the file
  for (const char* szLine : {"pass one", "pass two", "pass three", "pass four"}) ASSERT_TRUE(log.Append({szLine}).IsOk());
  EXPECT_EQ(ReadWholeFile(log.FilePath()), "pass four\n");
  EXPECT_EQ(ReadWholeFile(log.FilePath() + ".1"), "pass three\n");
  EXPECT_EQ(ReadWholeFile(log.FilePath() + ".2"), "pass two\n");
  EXPECT_FALSE(fs::exists(log.FilePath() + ".3"));
}

TEST(TransferLogTest, FailuresNameThePathAndTheReason) {
  CTempDir dir;
  WriteWholeFile(dir.File("plain-file"), "x");
  struct CCase {
    const char* szName;
    std::string strFolder;
    const char* szExpected;
  };
  const CCase arrCases[] = {
      {"folder is a file", dir.File("plain-file"), "plain-file"},
      {"folder below a file", dir.File("plain-file/quorvel"), "plain-file/quorvel"},
      {"no folder known", "", "no folder"},
  };
  for (const CCase& row : arrCases) {
    CStatus status = CTransferLog(row.strFolder).Append({"line"});
    ASSERT_FALSE(status.IsOk()) << row.szName;
    EXPECT_NE(status.Message().find(row.szExpected), std::string::npos) << row.szName << ": " << status.Message();
  }
}

// Sets an environment variable for one scope and puts the old value back.
class CEnvGuard {
 public:
  CEnvGuard(const char* szName, const char* szValue) : m_szName(szName) {
    if (const char* szOld = std::getenv(szName)) m_strOld = szOld;
    if (szValue != nullptr) ::setenv(szName, szValue, 1);
    else ::unsetenv(szName);
  }
  ~CEnvGuard() {
    if (m_strOld) ::setenv(m_szName, m_strOld->c_str(), 1);
    else ::unsetenv(m_szName);
  }

 private:
  const char* m_szName;
  std::optional<std::string> m_strOld;
};

TEST(TransferLogTest, DefaultFolderFollowsTheStateDirectoryRules) {
  struct CCase {
    const char* szState;
    const char* szHome;
    const char* szExpected;
  };
  const CCase arrCases[] = {
      {"/var/state", "/home/op", "/var/state/quorvel"},
      {nullptr, "/home/op", "/home/op/.local/state/quorvel"},
      {"relative/state", "/home/op", "/home/op/.local/state/quorvel"},  // relative paths are ignored
      // Without HOME: the account's home folder (never the current folder or /tmp).
      {nullptr, nullptr, nullptr},
  };
  const std::string strAccountState = std::string(::getpwuid(::geteuid())->pw_dir) + "/.local/state/quorvel";
  for (const CCase& row : arrCases) {
    CEnvGuard state("XDG_STATE_HOME", row.szState);
    CEnvGuard home("HOME", row.szHome);
    EXPECT_EQ(CTransferLog::DefaultDirectory(), row.szExpected ? row.szExpected : strAccountState)
        << (row.szState ? row.szState : "(unset)");
  }
}

}  // namespace
