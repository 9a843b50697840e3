// The settings-file service: reads with the platform's profile semantics, edits in place,
// refuses what would break the format, and never leaves a half-written file.
#include "common/profile.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "childrun.h"
#include "tempdir.h"

namespace {

// The bytes every ProfileTest starts from: CRLF endings, a leading comment line, padded and quoted
// values, an empty value, and a later "[w-12]" that differs from "[W-12]" only in case. Several
// tests derive expected files from this text by position. The replace test swaps the 14 characters
// of "maxLog=1234.50", the new-key test inserts before "\r\n\r\n[W-12]", and the full-disk test
// uses its length as the size limit. Editing it moves those expectations.
const char kCompanionFile[] =
    "; written by the companion application\r\n"
    "[General]\r\n"
    "Database Name = Lithovar Demo \r\n"
    "Dynaset=y\r\n"
    "\r\n"
    "[W-12]\r\n"
    "maxLog=1234.50\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Number=  42abc\r\n"
    "Negative=-7\r\n"
    "NotNumber=abc\r\n"
    "Empty=\r\n"
    "\r\n"
    "[w-12]\r\n"
    "maxLog=shadowed\r\n";

// Each test gets a fresh temporary folder holding LITHOVAR32.INI with the companion text, and
// m_profile is already bound to that path.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strPath = m_dir.File("LITHOVAR32.INI");
    WriteWholeFile(m_strPath, kCompanionFile);
    m_profile.SetPath(m_strPath);
  }
  // Declared first, so the folder is built before, and destroyed after, the path and profile that
  // refer to it.
  CTempDir m_dir;
  std::string m_strPath;
  CProfile m_profile;
};

struct CReadCase {
  const char* szName;
  const char* szSection;
  const char* szKey;
  const char* szExpected;
};

// "Database Name = Lithovar Demo " gives "Lithovar Demo", so blanks around key and value are
// dropped. Asking for "w-12" reaches the earlier "[W-12]" and gives "1234.50", not "shadowed".
// "Empty=" gives "" rather than the default, so only an absent key or section falls back to
// "<default>".
TEST_F(ProfileTest, ReadsStringsWithPlatformSemantics) {
  const CReadCase arrCases[] = {
      {"TrimsValue", "General", "Database Name", "Lithovar Demo"},
      {"SectionAndKeyIgnoreCase", "GENERAL", "dynaset", "y"},
      {"DoubleQuotesRemoved", "W-12", "Quoted", "  spaced  "},
      {"SingleQuotesRemoved", "W-12", "Single", "x"},
      {"EmptyValueIsNotDefault", "W-12", "Empty", ""},
      {"FirstSectionOfANameWins", "w-12", "maxLog", "1234.50"},
      {"MissingKeyGivesDefault", "W-12", "maxTraj", "<default>"},
      {"MissingSectionGivesDefault", "W-99", "maxLog", "<default>"},
      {"CommentIsNotAKey", "General", "; written by the companion application", "<default>"},
  };
  for (const CReadCase& c : arrCases)
    EXPECT_EQ(m_profile.GetProfileString(c.szSection, c.szKey, "<default>"), c.szExpected) << c.szName;
}

// Integers come from the leading digits: "  42abc" gives 42. "abc" and an empty value give 0, not
// 5; the default 5 comes back only when the key is absent.
TEST_F(ProfileTest, ReadsIntegersLikeThePlatform) {
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "Number", 5), 42);
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "Negative", 5), -7);
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "NotNumber", 5), 0);
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "Empty", 5), 0);
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "Missing", 5), 5);
}

// With no file yet, the read gives the default. The first write creates the file with "\n"
// endings, since it has no line whose ending could be copied.
TEST_F(ProfileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  std::string strNew = m_dir.File("sub-new.ini");
  CProfile profile(strNew);
  EXPECT_EQ(profile.GetProfileString("WITS MRU", "MRU1", ""), "");
  ASSERT_TRUE(profile.WriteProfileString("WITS MRU", "MRU1", "Alder$UWI-1").IsOk());
  EXPECT_EQ(ReadWholeFile(strNew), "[WITS MRU]\nMRU1=Alder$UWI-1\n");
}

TEST_F(ProfileTest, ReplacingAKeyKeepsEveryOtherLineAndTheLineEndings) {
  ASSERT_TRUE(m_profile.WriteProfileString("w-12", "MAXLOG", "1300.00").IsOk());
  std::string strExpected = kCompanionFile;
  // 14 is the length of "maxLog=1234.50". The write through "w-12" edits that entry in the first
  // section of the name. The key takes the write's spelling "MAXLOG", its CRLF stays, and the
  // "[w-12]" entry is untouched.
  strExpected.replace(strExpected.find("maxLog=1234.50"), 14, "MAXLOG=1300.00");
  EXPECT_EQ(ReadWholeFile(m_strPath), strExpected);
}

TEST_F(ProfileTest, NewKeyGoesAfterTheSectionsLastEntryBeforeBlankLines) {
  ASSERT_TRUE(m_profile.WriteProfileString("General", "CursorLib", "n").IsOk());
  std::string strExpected = kCompanionFile;
  // The "+ 2" skips the CRLF after "Dynaset=y". The new key therefore lands right after the
  // section's last entry and ahead of the blank line, with a CRLF ending.
  strExpected.insert(strExpected.find("\r\n\r\n[W-12]") + 2, "CursorLib=n\r\n");
  EXPECT_EQ(ReadWholeFile(m_strPath), strExpected);
}

TEST_F(ProfileTest, NewSectionIsAppended) {
  ASSERT_TRUE(m_profile.WriteProfileString("B-01", "BHA", "20.00").IsOk());
  // The new section follows the last byte directly, with no blank line before it, and uses CRLF
  // like the rest of the file.
  EXPECT_EQ(ReadWholeFile(m_strPath), std::string(kCompanionFile) + "[B-01]\r\nBHA=20.00\r\n");
}

// "NoEnding" gains "\n", the file's only ending. "StrayCarriageReturn" has its lone CR completed
// to CRLF, while the new lines use "\n", its first full ending. "StrayCarriageReturnOnly" has no
// full ending, and there CRLF is used throughout.
TEST_F(ProfileTest, FileWithoutFinalLineEndGainsOneBeforeNewLines) {
  struct CEndCase {
    const char* szName;
    const char* szBefore;
    const char* szAfter;
  } arrCases[] = {
      {"NoEnding", "[A]\nx=1", "[A]\nx=1\n[B]\ny=2\n"},
      // A lone CR ends no line here, so a section written after it would be glued to the last
      // line and never found again.
      {"StrayCarriageReturn", "[A]\nx=1\r", "[A]\nx=1\r\n[B]\ny=2\n"},
      {"StrayCarriageReturnOnly", "x=1\r", "x=1\r\n[B]\r\ny=2\r\n"},
  };
  for (const CEndCase& c : arrCases) {
    WriteWholeFile(m_strPath, c.szBefore);
    ASSERT_TRUE(m_profile.WriteProfileString("B", "y", "2").IsOk()) << c.szName;
    EXPECT_EQ(ReadWholeFile(m_strPath), c.szAfter) << c.szName;
    // Reading the key back proves the new section starts on its own line.
    EXPECT_EQ(m_profile.GetProfileString("B", "y", "missing"), "2") << c.szName;
  }
}

// Each row would change the file's structure if written. A key "a=b" would read back as key "a",
// and a line break in a value would insert a "[General]" section.
TEST_F(ProfileTest, RefusesNamesAndValuesThatWouldBreakTheFormat) {
  struct CBadWrite {
    const char* szName;
    std::string strSection, strKey, strValue;
  } arrCases[] = {
      {"LineBreakInSection", "W\n[General]", "maxLog", "1"},
      {"BracketInSection", "W]x", "maxLog", "1"},
      {"EmptySection", "", "maxLog", "1"},
      {"EqualsInKey", "W-12", "a=b", "1"},
      {"LineBreakInKey", "W-12", "a\rb", "1"},
      {"EmptyKey", "W-12", "", "1"},
      {"LineBreakInValue", "W-12", "maxLog", "1\n[General]\nDynaset=y"},
  };
  for (const CBadWrite& c : arrCases) {
    CStatus status = m_profile.WriteProfileString(c.strSection, c.strKey, c.strValue);
    EXPECT_FALSE(status.IsOk()) << c.szName;
    // A refusal must carry a message, not just a failed status.
    EXPECT_FALSE(status.Message().empty()) << c.szName;
  }
  // After all seven refusals the file still equals the companion text byte for byte, so a refusal
  // writes nothing.
  EXPECT_EQ(ReadWholeFile(m_strPath), kCompanionFile);
}

TEST_F(ProfileTest, WriteLeavesNoTemporaryFilesAndKeepsPermissions) {
  ::chmod(m_strPath.c_str(), 0600);
  ASSERT_TRUE(m_profile.WriteProfileString("W-12", "maxTraj", "10.00").IsOk());
  int nFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
    (void)entry;
    ++nFiles;
  }
  // Only the settings file may remain in the folder, so any temporary file used for the write is
  // gone; the 0600 set before the write must survive it.
  EXPECT_EQ(nFiles, 1);
  struct stat st {};
  ASSERT_EQ(::stat(m_strPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfileTest, UnwritableLocationReportsTheReason) {
  // A path below a plain file cannot be created, whoever runs the test.
  CProfile profile(m_strPath + "/LITHOVAR32.INI");
  // The path lies below a regular file, so nothing can be created there. The status text must hold
  // "INI ", the prefix seen in the full-disk report, and the real file stays unchanged.
  CStatus status = profile.WriteProfileString("W-12", "maxTraj", "10.00");
  EXPECT_FALSE(status.IsOk());
  EXPECT_NE(status.ToString().find("INI "), std::string::npos);
  EXPECT_EQ(ReadWholeFile(m_strPath), kCompanionFile);
}

// ---- names with blanks, line endings ------------------------------------------------------------

TEST_F(ProfileTest, NamesWithOuterBlanksFindTheTrimmedEntry) {
  // A store uid " W-1 " must reach the one section "[W-1]", however often it is written.
  WriteWholeFile(m_strPath, "[W-1]\nmaxLog=1.00\n");
  // Blanks and tabs around section and key names are trimmed on write and on read. " W-1 " and "
  // maxLog " update the existing entry, and "maxTraj\t" joins "[W-1]". The file ends up with no
  // padding, and the new "[W-2]" uses the file's "\n" endings.
  ASSERT_TRUE(m_profile.WriteProfileString(" W-1 ", " maxLog ", "2.00").IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(" W-1 ", "maxTraj\t", "3.00").IsOk());
  ASSERT_TRUE(m_profile.WriteProfileString(" W-2 ", " BHA ", "4.00").IsOk());
  EXPECT_EQ(m_profile.GetProfileString(" W-1 ", " maxLog ", ""), "2.00");
  EXPECT_EQ(m_profile.GetProfileString("W-1", "maxTraj", ""), "3.00");
  EXPECT_EQ(m_profile.GetProfileString(" W-2 ", " BHA ", ""), "4.00");
  EXPECT_EQ(ReadWholeFile(m_strPath), "[W-1]\nmaxLog=2.00\nmaxTraj=3.00\n[W-2]\nBHA=4.00\n");
}

// Replaced lines keep their own ending. A new key or section line takes the file's first ending:
// "\n" for "NewKeyTakesFirstEnding", "\r\n" for "NewSectionTakesFirstEnding". An unended last line
// gains that ending only when a line must follow it, and stays unended when it is itself replaced.
TEST_F(ProfileTest, EachLineKeepsItsOwnEnding) {
  struct {
    const char* szName;
    const char* szBefore;
    const char* szSection;
    const char* szKey;
    const char* szAfter;
  } arrCases[] = {
      {"ReplaceInMixedFile", "[A]\r\nx=1\ny=2\r\n[B]\nz=3\n", "A", "y",
       "[A]\r\nx=1\ny=9\r\n[B]\nz=3\n"},
      {"NewKeyTakesFirstEnding", "[A]\nx=1\r\n[B]\r\nz=3\r\n", "B", "w",
       "[A]\nx=1\r\n[B]\r\nz=3\r\nw=9\n"},
      {"NewSectionTakesFirstEnding", "[A]\r\nx=1\n", "C", "v", "[A]\r\nx=1\n[C]\r\nv=9\r\n"},
      {"LastLineWithoutEndingGainsFirstEnding", "[A]\r\nx=1\nq=2", "A", "p",
       "[A]\r\nx=1\nq=2\r\np=9\r\n"},
      {"LastLineWithoutEndingStaysSo", "[A]\nx=1\r\nq=2", "A", "q", "[A]\nx=1\r\nq=9"},
  };
  for (const auto& c : arrCases) {
    WriteWholeFile(m_strPath, c.szBefore);
    ASSERT_TRUE(m_profile.WriteProfileString(c.szSection, c.szKey, "9").IsOk()) << c.szName;
    EXPECT_EQ(ReadWholeFile(m_strPath), c.szAfter) << c.szName;
  }
}

// ---- the shared file keeps its identity ---------------------------------------------------------

struct stat StatOf(const std::string& strPath) {
  struct stat st {};
  // lstat describes a link itself rather than its target, which the link tests need. EXPECT is
  // used because gtest's fatal assertions compile only in functions returning void.
  EXPECT_EQ(::lstat(strPath.c_str(), &st), 0) << strPath;
  return st;
}

TEST_F(ProfileTest, WriteThroughSymbolicLinksReachesTheSharedFile) {
  std::filesystem::create_directory(m_dir.Path() / "shared");
  std::string strReal = m_dir.File("shared/real.ini");
  WriteWholeFile(strReal, "[General]\nDynaset=y\n");
  struct {
    const char* szName;
    std::string strLinkTarget;  // as written into the link
  } arrCases[] = {{"Absolute", strReal}, {"Relative", "shared/real.ini"}};
  for (const auto& c : arrCases) {
    std::string strLink = m_dir.File(std::string("link-") + c.szName + ".ini");
    // The relative target "shared/real.ini" resolves from the link's own folder, m_dir.
    ASSERT_EQ(::symlink(c.strLinkTarget.c_str(), strLink.c_str()), 0);
    // A link to a link: every hop is followed.
    std::string strLinkToLink = strLink + ".2";
    ASSERT_EQ(::symlink(strLink.c_str(), strLinkToLink.c_str()), 0);
    CProfile profile(strLinkToLink);
    ASSERT_TRUE(profile.WriteProfileString("General", c.szName, "1").IsOk()) << c.szName;
    // Both links are still links after the write, so the write reached the real file rather than
    // putting a plain file at a link's path.
    EXPECT_TRUE(S_ISLNK(StatOf(strLink).st_mode)) << c.szName;
    EXPECT_TRUE(S_ISLNK(StatOf(strLinkToLink).st_mode)) << c.szName;
    EXPECT_EQ(CProfile(strReal).GetProfileString("General", c.szName, ""), "1") << c.szName;
  }
  // Both writes landed in the one real file, each after the last entry of "[General]".
  EXPECT_EQ(ReadWholeFile(strReal), "[General]\nDynaset=y\nAbsolute=1\nRelative=1\n");
}

TEST_F(ProfileTest, DanglingLinkCreatesTheFileItPointsTo) {
  std::filesystem::create_directory(m_dir.Path() / "shared");
  std::string strLink = m_dir.File("dangling.ini");
  ASSERT_EQ(::symlink("shared/new.ini", strLink.c_str()), 0);
  // The link points to a file that does not exist yet. The write creates that target and leaves
  // the link in place.
  ASSERT_TRUE(CProfile(strLink).WriteProfileString("General", "Dynaset", "y").IsOk());
  EXPECT_TRUE(S_ISLNK(StatOf(strLink).st_mode));
  EXPECT_EQ(ReadWholeFile(m_dir.File("shared/new.ini")), "[General]\nDynaset=y\n");
}

TEST_F(ProfileTest, WriteKeepsHardLinksTogether) {
  std::string strOther = m_dir.File("companion-name.ini");
  ASSERT_EQ(::link(m_strPath.c_str(), strOther.c_str()), 0);
  ino_t nInode = StatOf(m_strPath).st_ino;
  ASSERT_TRUE(m_profile.WriteProfileString("W-12", "maxTraj", "10.00").IsOk());
  // The same inode and still two links mean the file was rewritten in place rather than replaced,
  // so the second name sees the new key.
  EXPECT_EQ(StatOf(m_strPath).st_ino, nInode);
  EXPECT_EQ(StatOf(m_strPath).st_nlink, 2u);
  EXPECT_EQ(CProfile(strOther).GetProfileString("W-12", "maxTraj", ""), "10.00");
}

// A full disk, as a child process whose files may not grow past the settings file's present size
// (the kernel's EFBIG stands in for ENOSPC; neither needs root). Whether the file is replaced
// whole or, for a hard-linked file, rewritten in place, the failed write leaves it byte for byte
// as it was, leaves no temporary file, and says which file and why.
TEST_F(ProfileTest, FullDiskLeavesTheOldFileIntactAndSaysWhy) {
  struct CDiskCase {
    const char* szName;
    bool bHardLinked;
  } arrCases[] = {{"ReplacedWhole", false}, {"RewrittenInPlace", true}};
  for (const CDiskCase& c : arrCases) {
    // Each row gets its own folder, so the entry count covers only this row's files.
    CTempDir dir;
    std::string strPath = dir.File("LITHOVAR32.INI");
    WriteWholeFile(strPath, kCompanionFile);
    if (c.bHardLinked) {
      ASSERT_EQ(::link(strPath.c_str(), dir.File("companion-name.ini").c_str()), 0);
    }
    int arrPipe[2];
    ASSERT_EQ(::pipe(arrPipe), 0);
    pid_t nChild = ::fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
      ::close(arrPipe[0]);
      // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of ending the
      // child.
      std::signal(SIGXFSZ, SIG_IGN);
      // sizeof counts the terminating NUL, so minus one is the file's present byte count, and
      // adding "maxTraj=1234.50\r\n" must exceed it.
      rlimit limit{sizeof kCompanionFile - 1, sizeof kCompanionFile - 1};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      CStatus status = CProfile(strPath).WriteProfileString("W-12", "maxTraj", "1234.50");
      std::string strReport = status.ToString();
      // The report goes to the parent through the pipe. Exit 3 flags a failed pipe write, 0 a
      // successful write, 1 a refusal; _exit skips the child's copy of atexit handlers and static
      // destructors.
      ssize_t nWritten = ::write(arrPipe[1], strReport.data(), strReport.size());
      ::_exit(nWritten < 0 ? 3 : status.IsOk() ? 0 : 1);
    }
    ::close(arrPipe[1]);
    std::string strReport;
    char buffer[512];
    // The parent closed its write end, so read returns 0 once the child exits and the loop ends.
    for (ssize_t n; (n = ::read(arrPipe[0], buffer, sizeof buffer)) > 0;) strReport.append(buffer, static_cast<size_t>(n));
    ::close(arrPipe[0]);
    int nStatus = 0;
    ASSERT_EQ(::waitpid(nChild, &nStatus, 0), nChild);
    ASSERT_TRUE(WIFEXITED(nStatus)) << c.szName;
    EXPECT_EQ(WEXITSTATUS(nStatus), 1) << c.szName << ": " << strReport;
    // The report must be exactly "INI write ", the path as given, then the system's text for
    // EFBIG.
    EXPECT_EQ(strReport, "INI write " + strPath + ": " + std::strerror(EFBIG)) << c.szName;
    EXPECT_EQ(ReadWholeFile(strPath), kCompanionFile) << c.szName;
    int nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      (void)entry;
      ++nFiles;
    }
    // A hard-linked row has two names by design; any further entry is a leftover temporary file.
    EXPECT_EQ(nFiles, c.bHardLinked ? 2 : 1) << c.szName << ": a temporary file was left";
    // With room again, the same write goes through.
    EXPECT_TRUE(CProfile(strPath).WriteProfileString("W-12", "maxTraj", "1234.50").IsOk()) << c.szName;
    EXPECT_EQ(CProfile(strPath).GetProfileString("W-12", "maxTraj", ""), "1234.50") << c.szName;
  }
}

TEST_F(ProfileTest, WriteKeepsOwnerGroupAndMode) {
  // As root a rename could hand the file to root; the new file must get the old owner.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
  passwd* pNobody = ::getpwnam("nobody");
  ASSERT_NE(pNobody, nullptr);
  // Ownership goes to nobody while the test runs as root, so a write through a new file would
  // leave it owned by root. Masking with 07777 also checks that setuid, setgid and sticky bits
  // stay clear.
  ASSERT_EQ(::chown(m_strPath.c_str(), pNobody->pw_uid, pNobody->pw_gid), 0);
  ASSERT_EQ(::chmod(m_strPath.c_str(), 0640), 0);
  ASSERT_TRUE(m_profile.WriteProfileString("W-12", "maxTraj", "10.00").IsOk());
  struct stat st = StatOf(m_strPath);
  EXPECT_EQ(st.st_uid, pNobody->pw_uid);
  EXPECT_EQ(st.st_gid, pNobody->pw_gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(m_profile.GetProfileString("W-12", "maxTraj", ""), "10.00");
}

// Another user writes the settings file: the file's owner, group and mode decide, as they do for
// the companion application, and a file that stays writable for its owner's group stays so.
struct COtherWriterCase {
  const char* szName;
  bool bFileOwnedByWriter;  // else root owns it, with the writer's group
  mode_t nFileMode;
  // Set last, after root has created and prepared the file inside the folder.
  mode_t nFolderMode;
  // True means nobody's write must go through; otherwise it must be refused with the path and
  // "Permission denied".
  bool bWritten;
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const COtherWriterCase& c, std::ostream* pOut) { *pOut << c.szName; }

class ProfileOtherUserTest : public ::testing::TestWithParam<COtherWriterCase> {};

TEST_P(ProfileOtherUserTest, WriteFollowsTheFilesPermissions) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to write the file as user nobody";
  const COtherWriterCase& c = GetParam();
  passwd* pNobody = ::getpwnam("nobody");
  ASSERT_NE(pNobody, nullptr);
  CTempDir dir;
  // 0711 lets nobody pass through to "program" without listing the temporary folder.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
  std::string strFolder = dir.File("program");
  ASSERT_EQ(::mkdir(strFolder.c_str(), 0700), 0);
  std::string strPath = strFolder + "/LITHOVAR32.INI";
  const std::string strBefore = "[General]\r\nDynaset=y\r\n";
  WriteWholeFile(strPath, strBefore);
  // In root-owned rows, nobody can reach the file only through the group bits.
  uid_t nOwner = c.bFileOwnedByWriter ? pNobody->pw_uid : 0;
  ASSERT_EQ(::chown(strPath.c_str(), nOwner, pNobody->pw_gid), 0);
  ASSERT_EQ(::chmod(strPath.c_str(), c.nFileMode), 0);
  ASSERT_EQ(::chmod(strFolder.c_str(), c.nFolderMode), 0);

  // The child reports through its exit code: 0 written, 1 refused with a reason, 2 refused
  // without one.
  int nResult = RunInChild(
      [&] {
        CStatus status = CProfile(strPath).WriteProfileString("W-1", "maxLog", "5.00");
        if (status.IsOk()) return 0;
        bool bReason = status.ToString().find(strPath) != std::string::npos &&
                       status.ToString().find("Permission denied") != std::string::npos;
        return bReason ? 1 : 2;
      },
      true);
  ASSERT_NE(nResult, kNotNobody) << "the child could not become user nobody";
  // Exit 1 is a refusal with a proper reason; 2 would be a refusal lacking the path or the errno
  // text.
  EXPECT_EQ(nResult, c.bWritten ? 0 : 1);
  if (c.bWritten)
    EXPECT_EQ(ReadWholeFile(strPath), strBefore + "[W-1]\r\nmaxLog=5.00\r\n");
  else
    EXPECT_EQ(ReadWholeFile(strPath), strBefore);
  // Owner, group and mode must be as set, whether or not the write went through.
  struct stat st = StatOf(strPath);
  EXPECT_EQ(st.st_uid, nOwner);
  EXPECT_EQ(st.st_gid, pNobody->pw_gid);
  EXPECT_EQ(st.st_mode & 07777, c.nFileMode);
  int nFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(strFolder)) {
    (void)entry;
    ++nFiles;
  }
  EXPECT_EQ(nFiles, 1) << "a temporary file was left behind";
}

// "ReadOnlyOwnFile" is refused even though its open folder would allow a new file in its place, so
// the file's own mode decides. The "ClosedFolder" rows go through even though nobody cannot create
// files in the root-owned 0755 folder. The lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Permissions, ProfileOtherUserTest,
    ::testing::Values(
        COtherWriterCase{"ReadOnlyOwnFile", true, 0444, 0777, false},
        COtherWriterCase{"OwnFileInOpenFolder", true, 0644, 0777, true},
        COtherWriterCase{"OthersFileNotWritable", false, 0644, 0777, false},
        COtherWriterCase{"OthersFileGroupWritable", false, 0664, 0777, true},
        COtherWriterCase{"GroupWritableInClosedFolder", false, 0664, 0755, true},
        COtherWriterCase{"OwnFileInClosedFolder", true, 0600, 0755, true}),
    [](const ::testing::TestParamInfo<COtherWriterCase>& caseInfo) { return std::string(caseInfo.param.szName); });

// Writers in other processes on other wells: the window and several quorvel-cli sync processes
// write the same settings file at once. Each write must re-read the file and change only its own
// key under the lock, or a writer that read before another's write puts the old text back and
// the other's key is lost. Rows: the file replaced by rename, the file rewritten in place (it has
// a second hard link), and one writer reaching the file through a symbolic link in another folder.
struct CWritersCase {
  const char* szName;
  bool bHardLink;
  bool bSecondThroughLink;
};

void PrintTo(const CWritersCase& c, std::ostream* pOut) { *pOut << c.szName; }

class ProfileWritersTest : public ::testing::TestWithParam<CWritersCase> {};

// Each child writes 150 distinct keys into its own well's section, so a key lost to the other
// writer shows up as a missing value.
TEST_P(ProfileWritersTest, TwoProcessesOnOtherWellsLoseNothing) {
  const CWritersCase& c = GetParam();
  constexpr int kWrites = 150;
  CTempDir dir;
  std::string strPath = dir.File("LITHOVAR32.INI");
  WriteWholeFile(strPath, "; shared with the companion\r\n[General]\r\nDynaset=y\r\n");
  if (c.bHardLink) {
    ASSERT_EQ(::link(strPath.c_str(), dir.File("second-name.ini").c_str()), 0);
  }
  std::string strSecondPath = strPath;
  if (c.bSecondThroughLink) {
    std::filesystem::create_directory(dir.File("elsewhere"));
    strSecondPath = dir.File("elsewhere/LITHOVAR32.INI");
    std::filesystem::create_symlink(strPath, strSecondPath);
  }

  // Both start together once the gate pipe closes; each exits with the count of failed writes.
  int arrGate[2];
  ASSERT_EQ(::pipe(arrGate), 0);
  std::vector<pid_t> arrChildren;
  // Both children open the same file, except in "ThroughLink", where W-B goes through the symbolic
  // link.
  for (const auto& [strWell, strFile] : {std::pair<std::string, std::string>{"W-A", strPath}, {"W-B", strSecondPath}}) {
    pid_t nPid = ::fork();
    ASSERT_GE(nPid, 0);
    if (nPid == 0) {
      ::close(arrGate[1]);
      char cByte = 0;
      (void)!::read(arrGate[0], &cByte, 1);
      CProfile profile(strFile);
      int nFailed = 0;
      for (int i = 0; i < kWrites; ++i)
        if (!profile.WriteProfileString(strWell, "key" + std::to_string(i), std::to_string(i) + ".00").IsOk())
          ++nFailed;
      ::_exit(nFailed > 100 ? 100 : nFailed);
    }
    arrChildren.push_back(nPid);
  }
  ::close(arrGate[0]);
  ::close(arrGate[1]);
  for (pid_t nPid : arrChildren) {
    int nStatus = 0;
    ASSERT_EQ(::waitpid(nPid, &nStatus, 0), nPid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "writes failed";
  }

  CProfile reader(strPath);
  int nMissing = 0;
  // Every key of both wells must hold its own value; on failure the whole file is printed.
  for (const char* szWell : {"W-A", "W-B"})
    for (int i = 0; i < kWrites; ++i)
      if (reader.GetProfileString(szWell, "key" + std::to_string(i), "") != std::to_string(i) + ".00") ++nMissing;
  EXPECT_EQ(nMissing, 0) << ReadWholeFile(strPath);
  EXPECT_EQ(reader.GetProfileString("General", "Dynaset", ""), "y");
  // rfind at position 0 checks that the file still begins with its comment line.
  EXPECT_EQ(ReadWholeFile(strPath).rfind("; shared with the companion\r\n", 0), 0u);
  if (c.bHardLink) {
    // Both names show the same bytes, so in-place rewrites kept the hard link intact.
    EXPECT_EQ(ReadWholeFile(dir.File("second-name.ini")), ReadWholeFile(strPath));
  }
  if (c.bSecondThroughLink) {
    EXPECT_TRUE(std::filesystem::is_symlink(strSecondPath));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileWritersTest,
                         ::testing::Values(CWritersCase{"Replaced", false, false}, CWritersCase{"InPlace", true, false},
                                           CWritersCase{"ThroughLink", false, true}),
                         [](const ::testing::TestParamInfo<CWritersCase>& row) { return std::string(row.param.szName); });

}  // namespace
