// The per-well lock: file names that a store's uid can never turn into another path, distinct
// names for distinct wells, and the lock itself refusing a second holder until the first lets go.
#include "common/welllock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tempdir.h"

namespace {

// One row of the name table. szName also names the generated test and is what PrintTo shows;
// strUid and strUWI go straight into CWellLock::FileName.
struct CNameCase {
  const char* szName;
  std::string strUid;
  std::string strUWI;
  const char* szExpected;  // nullptr: only checked for safety
};

// gtest finds this overload by argument-dependent lookup, so a failing row is printed by its name
// rather than as raw bytes of the struct.
void PrintTo(const CNameCase& c, std::ostream* pOut) { *pOut << c.szName; }

class WellLockNameTest : public ::testing::TestWithParam<CNameCase> {};

TEST_P(WellLockNameTest, NameIsOneSafeFolderEntry) {
  const CNameCase& c = GetParam();
  std::string strName = CWellLock::FileName(c.strUid, c.strUWI);
  if (c.szExpected != nullptr) {
    EXPECT_EQ(strName, c.szExpected);
  }
  // These checks hold for every row, VeryLong included, where 300 slashes would escape to 900
  // bytes. 255 bytes is the usual limit for one entry name on Linux file systems. With no '/' the
  // name stays one entry, and with no leading '.' it can be neither "." nor "..".
  EXPECT_LE(strName.size(), 255u);
  EXPECT_EQ(strName.find('/'), std::string::npos);
  EXPECT_NE(strName.front(), '.');
  // Escapes are '%' plus two upper-case hex digits taken from the bytes. For example, '.' becomes
  // %2E, '/' becomes %2F, '@' becomes %40, a space becomes %20, and the UTF-8 bytes C3 B8 become
  // %C3%B8. '-' and '_' pass through unchanged, as in "w-12".
  EXPECT_EQ(strName.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_%@~."),
            std::string::npos)
      << strName;
}

// The generator lambda names each instance after szName, for example
// Names/WellLockNameTest.NameIsOneSafeFolderEntry/Plain. Every szName must therefore stay a plain
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Names, WellLockNameTest,
    ::testing::Values(CNameCase{"Plain", "w-12", "15_9-F-11", "w-12@15_9-F-11.lock"},
                      CNameCase{"SlashesAndDots", "../../etc/passwd", "15/9-F-11",
                                "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd@15%2F9-F-11.lock"},
                      CNameCase{"SeparatorInAField", "a@b", "c", "a%40b@c.lock"},
                      CNameCase{"NonAscii", "br\xc3\xb8nn", "U 1", "br%C3%B8nn@U%201.lock"},
                      CNameCase{"Empty", "", "", "@.lock"},
                      CNameCase{"VeryLong", std::string(300, '/'), std::string(300, 'u'), nullptr}),
    [](const ::testing::TestParamInfo<CNameCase>& row) { return std::string(row.param.szName); });

TEST(WellLockNamesTest, DifferentWellsGetDifferentNames) {
  EXPECT_NE(CWellLock::FileName("a@b", "c"), CWellLock::FileName("a", "b@c"));
  EXPECT_NE(CWellLock::FileName("a%40b", "c"), CWellLock::FileName("a@b", "c"));
  // Cut names keep apart through the hash of the whole.
  std::string strLong(300, 'x');
  // The two uids differ only in their 301st character, which lies beyond the 255-byte limit on the
  // name.
  EXPECT_NE(CWellLock::FileName(strLong + "1", "U"), CWellLock::FileName(strLong + "2", "U"));
}

class WellLockTest : public ::testing::Test {
 protected:
  // The lock folder is made under XDG_RUNTIME_DIR, so each test points that variable at its own
  // temporary folder. m_bHadOld keeps an unset variable apart from one set to the empty string,
  // which m_strOld alone cannot do.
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
  CWellLock first;
  ASSERT_EQ(first.Acquire("w-12", "15/9-F-11"), CWellLock::EOutcome::Held) << first.Status().ToString();
  // The lock file sits directly in <XDG_RUNTIME_DIR>/quorvel.
  EXPECT_EQ(std::filesystem::path(first.Path()).parent_path(), m_dir.Path() / "quorvel");
  struct stat st {};
  ASSERT_EQ(::stat((m_dir.Path() / "quorvel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the lock folder is the user's alone";

  // Another open file description: to flock that is another holder, as another process is.
  CWellLock second;
  pid_t nHolder = 0;
  // "W-12" and "w-12" give different file names, because FileName keeps case. So this is a
  // separate lock, and it is granted.
  EXPECT_EQ(second.Acquire("W-12", "15/9-F-11", &nHolder), CWellLock::EOutcome::Held) << "uids differ in case";
  // This call finds first's lock on the same well. It returns Busy and writes the holder's pid
  // through the out parameter.
  EXPECT_EQ(second.Acquire("w-12", "15/9-F-11", &nHolder), CWellLock::EOutcome::Busy);
  // The first holder is in this same process, so the reported pid is this test's own.
  EXPECT_EQ(nHolder, ::getpid());
  // After the Busy outcome, the object reports holding nothing, even though it held the W-12 lock
  // just before.
  EXPECT_FALSE(second.IsHeld());

  CWellLock other;
  // Same uid, different UWI: a different file, so there is no conflict with first.
  EXPECT_EQ(other.Acquire("w-12", "15/9-F-12"), CWellLock::EOutcome::Held);

  first.Release();
  // Once first releases, the same second object succeeds on the well it was refused.
  EXPECT_EQ(second.Acquire("w-12", "15/9-F-11"), CWellLock::EOutcome::Held);
}

TEST_F(WellLockTest, LockFolderThatCannotBeMadeFails) {
  // A plain file named "quorvel" stands where the lock folder goes, so the folder cannot be made.
  // The outcome is Failed, not Busy, and the status names the folder.
  WriteWholeFile(m_dir.File("quorvel"), "a file where the folder should be");
  CWellLock lock;
  EXPECT_EQ(lock.Acquire("w-12", "U"), CWellLock::EOutcome::Failed);
  EXPECT_NE(lock.Status().ToString().find("quorvel"), std::string::npos) << lock.Status().ToString();
}

}  // namespace
