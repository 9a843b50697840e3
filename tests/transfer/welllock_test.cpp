// The per-well lock: file names that a store's uid can never turn into another path, distinct
// names for distinct wells, and the lock itself refusing a second holder until the first lets go.
#include "transfer/welllock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "childrun.h"
#include "tempdir.h"

namespace {

struct CNameCase {
  const char* szName;
  std::string strUid;
  const char* szStem;  // the name before "@<hash>.lock"; nullptr: only checked for safety
};

void PrintTo(const CNameCase& c, std::ostream* pOut) { *pOut << c.szName; }

class WellLockNameTest : public ::testing::TestWithParam<CNameCase> {};

TEST_P(WellLockNameTest, NameIsOneSafeFolderEntry) {
  const CNameCase& c = GetParam();
  std::string strName = CWellLock::FileName("/x/LITHOVAR32.INI", c.strUid);
  if (c.szStem != nullptr) {
    EXPECT_EQ(strName.substr(0, strName.rfind('@')), c.szStem);
  }
  EXPECT_EQ(strName.size() - strName.rfind('@'), 1u + 16u + 5u) << strName;
  EXPECT_LE(strName.size(), 255u);
  EXPECT_EQ(strName.find('/'), std::string::npos);
  EXPECT_NE(strName.front(), '.');
  EXPECT_EQ(strName.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_%@~.ABCDEF"), std::string::npos)
      << strName;
}

INSTANTIATE_TEST_SUITE_P(
    Names, WellLockNameTest,
    ::testing::Values(CNameCase{"Plain", "w-12", "w-12"},
                      CNameCase{"CaseFolded", "W-Fix_1", "w-fix_1"},
                      CNameCase{"SlashesAndDots", "../../etc/passwd", "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
                      CNameCase{"Separator", "a@b", "a%40b"},
                      CNameCase{"NonAscii", "Br\xc3\xb8nn 1", "br%C3%B8nn%201"},
                      CNameCase{"Empty", "", ""},
                      CNameCase{"VeryLong", std::string(300, '/'), nullptr}),
    [](const ::testing::TestParamInfo<CNameCase>& row) { return std::string(row.param.szName); });

TEST(WellLockNamesTest, OneNamePerStoreWellAndSettingsFile) {
  CTempDir dir;
  WriteWholeFile(dir.File("LITHOVAR32.INI"), "");
  std::filesystem::create_symlink(dir.File("LITHOVAR32.INI"), dir.File("link.ini"));
  EXPECT_EQ(CWellLock::FileName(dir.File("LITHOVAR32.INI"), "W-1"), CWellLock::FileName(dir.File("link.ini"), "w-1"))
      << "one settings file through a link, one store well in another case";
  EXPECT_NE(CWellLock::FileName(dir.File("LITHOVAR32.INI"), "W-1"), CWellLock::FileName(dir.File("other.ini"), "W-1"));
  EXPECT_NE(CWellLock::FileName(dir.File("LITHOVAR32.INI"), "a%40b"), CWellLock::FileName(dir.File("LITHOVAR32.INI"), "a@b"));
  // Cut names keep apart through the hash of the whole.
  std::string strLong(300, 'x');
  EXPECT_NE(CWellLock::FileName("/x.ini", strLong + "1"), CWellLock::FileName("/x.ini", strLong + "2"));
}

class WellLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pszOld = std::getenv("XDG_RUNTIME_DIR");
    m_strOld = pszOld != nullptr ? pszOld : "";
    m_bHadOld = pszOld != nullptr;
    ::setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_bHadOld) ::setenv("XDG_RUNTIME_DIR", m_strOld.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }
  CTempDir m_dir;
  std::string m_strOld;
  bool m_bHadOld = false;
};

TEST_F(WellLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  std::string strIni = m_dir.File("LITHOVAR32.INI");
  CWellLock first;
  ASSERT_EQ(first.Acquire(strIni, "w-12", "15/9-F-11"), CWellLock::EOutcome::Held) << first.Status().ToString();
  EXPECT_EQ(std::filesystem::path(first.Path()).parent_path(), m_dir.Path() / "quorvel");
  struct stat st {};
  ASSERT_EQ(::stat((m_dir.Path() / "quorvel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the lock folder is the user's alone";

  // Another open file description: to flock that is another holder, as another process is. The
  // same store well into another database well is the same claim: the marks are the well's.
  CWellLock second;
  CWellLock::CHolder holder;
  EXPECT_EQ(second.Acquire(strIni, "W-12", "15/9-F-12", &holder), CWellLock::EOutcome::Busy);
  EXPECT_EQ(holder.nPid, ::getpid());
  EXPECT_EQ(holder.strUWI, "15/9-F-11");
  EXPECT_FALSE(second.IsHeld());

  CWellLock otherWell, otherFile;
  EXPECT_EQ(otherWell.Acquire(strIni, "w-13", "15/9-F-11"), CWellLock::EOutcome::Held);
  EXPECT_EQ(otherFile.Acquire(m_dir.File("other.ini"), "w-12", "15/9-F-11"), CWellLock::EOutcome::Held);

  first.Release();
  EXPECT_EQ(second.Acquire(strIni, "w-12", "15/9-F-12"), CWellLock::EOutcome::Held);
}

TEST_F(WellLockTest, LockFolderThatCannotBeMadeFails) {
  WriteWholeFile(m_dir.File("quorvel"), "a file where the folder should be");
  CWellLock lock;
  EXPECT_EQ(lock.Acquire(m_dir.File("x.ini"), "w-12", "U"), CWellLock::EOutcome::Failed);
  EXPECT_NE(lock.Status().ToString().find("quorvel"), std::string::npos) << lock.Status().ToString();
}

// Another user made the lock folder first (as anyone could in a shared place) and holds a lock
// there: the folder is refused with the reason instead of letting that user keep every sync of
// this user from starting.
TEST_F(WellLockTest, LockFolderOfAnotherUserIsRefused) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root to act as user nobody";
  ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0777), 0);
  std::string strFolder = m_dir.File("quorvel");
  ASSERT_EQ(RunInChild([&] { return ::mkdir(strFolder.c_str(), 0777) == 0 && ::chmod(strFolder.c_str(), 0777) == 0 ? 0 : 1; },
                       true),
            0);
  CWellLock lock;
  EXPECT_EQ(lock.Acquire(m_dir.File("x.ini"), "w-12", "U"), CWellLock::EOutcome::Failed);
  EXPECT_NE(lock.Status().ToString().find("owned by another user"), std::string::npos) << lock.Status().ToString();
}

// Without XDG_RUNTIME_DIR, XDG_STATE_HOME and HOME the locks go to the account's home folder,
// never to a fixed name in /tmp.
TEST_F(WellLockTest, WithoutEnvironmentTheAccountsHomeIsUsed) {
  std::vector<std::pair<std::string, std::string>> arrSaved;
  for (const char* pszName : {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "HOME"}) {
    if (const char* pszValue = std::getenv(pszName)) arrSaved.emplace_back(pszName, pszValue);
    ::unsetenv(pszName);
  }
  std::string strFolder = CWellLock::Folder();
  for (const auto& [strName, strValue] : arrSaved) ::setenv(strName.c_str(), strValue.c_str(), 1);
  EXPECT_EQ(strFolder.rfind("/tmp", 0), std::string::npos) << strFolder;
  EXPECT_NE(strFolder.find("/.local/state/quorvel/locks"), std::string::npos) << strFolder;
}

}  // namespace
