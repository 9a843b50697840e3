// What another user of the machine can do with the files the program shares or writes: the
// private folder of the program's own files, the settings file's lock and links, and reads of
// files that are not plain files. The other user runs as "nobody" in a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <filesystem>
#include <string>

#include "childrun.h"
#include "common/fileio.h"
#include "common/privatefolder.h"
#include "common/profile.h"
#include "common/textutil.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

// Points the private folders of this process into a temporary folder for one test.
class SharedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0711), 0);  // nobody may pass through to shared parts
    ::setenv("XDG_RUNTIME_DIR", m_dir.File("runtime").c_str(), 1);
    ::setenv("XDG_STATE_HOME", m_dir.File("state").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_STATE_HOME");
  }
  // A folder inside the test's folder, with a mode and (as nobody) another owner.
  std::string Folder(const std::string& strName, mode_t nMode, bool bNobodys = false) {
    std::string strPath = m_dir.File(strName);
    EXPECT_EQ(::mkdir(strPath.c_str(), nMode), 0);
    EXPECT_EQ(::chmod(strPath.c_str(), nMode), 0);
    if (bNobodys) {
      EXPECT_EQ(::chown(strPath.c_str(), NobodyUid(), NobodyGid()), 0);
    }
    return strPath;
  }
  CTempDir m_dir;
};

TEST_F(SharedFilesTest, PrivateFolderRefusesWhatAnotherUserPrepared) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root to act as user nobody";
  std::string strOpen = Folder("open", 01777);
  struct {
    const char* szName;
    std::function<int()> plant;  // run as nobody
    const char* szWhy;           // "" : opened (and closed to others)
  } arrCases[] = {
      {"FolderMadeFirst", [&] { return ::mkdir((strOpen + "/made").c_str(), 0777) == 0 ? 0 : 1; }, "owned by another user"},
      {"LinkToAFolderOfTheirs", [&] { return ::symlink("/tmp", (strOpen + "/link").c_str()) == 0 ? 0 : 1; }, "symbolic link"},
      {"FileInItsPlace", [&] { return ::close(::open((strOpen + "/file").c_str(), O_CREAT | O_WRONLY, 0666)); }, "not a folder"},
  };
  const char* arrNames[] = {"made", "link", "file"};
  for (size_t i = 0; i < std::size(arrCases); ++i) {
    ASSERT_EQ(RunInChild(arrCases[i].plant, true), 0) << arrCases[i].szName;
    CResult<CPrivateFolder> folder = CPrivateFolder::Open(strOpen + "/" + arrNames[i], "test folder");
    ASSERT_FALSE(folder.IsOk()) << arrCases[i].szName;
    EXPECT_NE(folder.Status().ToString().find(arrCases[i].szWhy), std::string::npos)
        << arrCases[i].szName << ": " << folder.Status().ToString();
  }
  // A folder of the user's own that others may enter is closed.
  std::string strOwn = Folder("own", 0755);
  ASSERT_TRUE(CPrivateFolder::Open(strOwn, "test folder").IsOk());
  struct stat st {};
  ASSERT_EQ(::stat(strOwn.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SharedFilesTest, PrivateFileIsNeverReachedThroughALinkOrAnotherName) {
  CResult<CPrivateFolder> folder = CPrivateFolder::Open(m_dir.File("state/quorvel"), "test folder");
  ASSERT_TRUE(folder.IsOk()) << folder.Status().ToString();
  std::string strVictim = m_dir.File("victim");
  WriteWholeFile(strVictim, "keep me\n");
  ASSERT_EQ(::symlink(strVictim.c_str(), folder.Value().File("link.txt").c_str()), 0);
  ASSERT_EQ(::link(strVictim.c_str(), folder.Value().File("hard.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo(folder.Value().File("pipe.txt").c_str(), 0600), 0);
  for (const char* szName : {"link.txt", "hard.txt", "pipe.txt"}) {
    int nResult = RunInChild([&] { return folder.Value().OpenFile(szName, false).IsOk() ? 0 : 1; });
    EXPECT_EQ(nResult, 1) << szName;
  }
  EXPECT_EQ(ReadWholeFile(strVictim), "keep me\n");
  // A new file is the user's alone.
  CResult<int> file = folder.Value().OpenFile("new.txt", false);
  ASSERT_TRUE(file.IsOk()) << file.Status().ToString();
  ::close(file.Value());
  struct stat st {};
  ASSERT_EQ(::stat(folder.Value().File("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Another user who may only read the settings file's folder (or the file) takes an flock on it:
// the writers of this user are not held up, as their lock is one no other user can open.
TEST_F(SharedFilesTest, AnotherUsersLockDoesNotStopTheWriters) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root to act as user nobody";
  std::string strFolder = Folder("shared", 0755);
  std::string strIni = strFolder + "/LITHOVAR32.INI";
  WriteWholeFile(strIni, "[General]\n");
  ASSERT_EQ(::chmod(strIni.c_str(), 0644), 0);
  ASSERT_EQ(::link(strIni.c_str(), (strFolder + "/second-name.ini").c_str()), 0);  // rewritten in place
  int arrGate[2];
  ASSERT_EQ(::pipe(arrGate), 0);
  pid_t nHolder = ::fork();
  ASSERT_GE(nHolder, 0);
  if (nHolder == 0) {
    ::_exit(RunInChild(
        [&] {
          int fdFolder = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY);
          int fdFile = ::open(strIni.c_str(), O_RDONLY);
          bool bHeld = ::flock(fdFolder, LOCK_EX) == 0 && ::flock(fdFile, LOCK_EX) == 0;
          (void)!::write(arrGate[1], bHeld ? "y" : "n", 1);
          ::pause();
          return 0;
        },
        true));
  }
  char cHeld = 0;
  ASSERT_EQ(::read(arrGate[0], &cHeld, 1), 1);
  ASSERT_EQ(cHeld, 'y');
  int nResult = RunInChild([&] { return CProfile(strIni).WriteProfileString("W-1", "maxLog", "1.00").IsOk() ? 0 : 1; },
                           false, 20);
  ::kill(nHolder, SIGKILL);
  ::waitpid(nHolder, nullptr, 0);
  EXPECT_EQ(nResult, 0) << "the write waited on another user's lock";
  EXPECT_EQ(CProfile(strIni).GetProfileString("W-1", "maxLog", ""), "1.00");
}

// The lock is held by another writer of this user: a write waits a bounded time, or until the
// stop check says so, and fails with the reason.
TEST_F(SharedFilesTest, BusyLockFailsTheWriteAfterItsWaitOrOnStop) {
  std::string strIni = m_dir.File("LITHOVAR32.INI");
  CProfile profile(strIni);
  ASSERT_TRUE(profile.WriteProfileString("General", "Dynaset", "y").IsOk());  // makes the lock folder
  int fdLock = ::open(profile.LockFile().c_str(), O_RDWR);
  ASSERT_GE(fdLock, 0) << profile.LockFile();
  ASSERT_EQ(::flock(fdLock, LOCK_EX), 0);
  profile.SetLockWaitMs(100);
  CStatus waited = profile.WriteProfileString("General", "Dynaset", "n");
  EXPECT_NE(waited.ToString().find("held the lock " + profile.LockFile()), std::string::npos) << waited.ToString();
  profile.SetLockWaitMs(CProfile::kDefaultLockWaitMs);
  CProfile::SetStopCheck([] { return true; });
  CStatus stopped = profile.WriteProfileString("General", "Dynaset", "n");
  CProfile::SetStopCheck({});
  EXPECT_NE(stopped.ToString().find("stopped while waiting"), std::string::npos) << stopped.ToString();
  ::close(fdLock);
  EXPECT_EQ(profile.GetProfileString("General", "Dynaset", ""), "y");
}

// Links to the settings file are followed where the kernel would follow them: not one another
// user planted in a folder everyone may write (sticky, as /tmp is).
TEST_F(SharedFilesTest, WritesFollowOnlyLinksTheKernelWouldFollow) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root to act as user nobody";
  std::string strVictim = m_dir.File("victim.rc");
  WriteWholeFile(strVictim, "keep me\n");
  struct {
    const char* szName;
    mode_t nFolderMode;
    bool bNobodysFolder;
    bool bPlantedByNobody;
    bool bFollowed;
  } arrCases[] = {
      {"OthersLinkInStickyOpenFolder", 01777, false, true, false},
      {"OwnLinkInStickyOpenFolder", 01777, false, false, true},
      {"OthersLinkInTheirOwnFolder", 0755, true, true, true},
  };
  int n = 0;
  for (const auto& c : arrCases) {
    std::string strFolder = Folder("links" + std::to_string(n++), c.nFolderMode, c.bNobodysFolder);
    std::string strLink = strFolder + "/LITHOVAR32.INI";
    std::string strTarget = c.bFollowed ? m_dir.File(std::string(c.szName) + ".ini") : strVictim;
    auto plant = [&] { return ::symlink(strTarget.c_str(), strLink.c_str()) == 0 ? 0 : 1; };
    ASSERT_EQ(c.bPlantedByNobody ? RunInChild(plant, true) : plant(), 0) << c.szName;
    CStatus status = CProfile(strLink).WriteProfileString("W-1", "maxLog", "1.00");
    EXPECT_EQ(status.IsOk(), c.bFollowed) << c.szName << ": " << status.ToString();
    if (!c.bFollowed)
      EXPECT_NE(status.ToString().find(strLink), std::string::npos) << c.szName << ": " << status.ToString();
    else
      EXPECT_EQ(CProfile(strTarget).GetProfileString("W-1", "maxLog", ""), "1.00") << c.szName;
  }
  EXPECT_EQ(ReadWholeFile(strVictim), "keep me\n");
}

// Reads take a regular file of a bounded size: a device, a pipe or a folder reads as defaults at
// once, and a write refuses it with the reason.
TEST_F(SharedFilesTest, OnlyBoundedRegularFilesAreRead) {
  std::string strPipe = m_dir.File("pipe.ini");
  ASSERT_EQ(::mkfifo(strPipe.c_str(), 0600), 0);
  std::string strLarge = m_dir.File("large.ini");
  WriteWholeFile(strLarge, "[General]\nDynaset=y\n");
  ASSERT_EQ(::truncate(strLarge.c_str(), static_cast<off_t>(kMaxReadFileBytes) + 1), 0);
  for (const std::string& strPath : {std::string("/dev/zero"), strPipe, m_dir.Path().string(), strLarge}) {
    int nResult = RunInChild(
        [&] {
          CProfile profile(strPath);
          if (profile.GetProfileString("General", "Dynaset", "default") != "default") return 1;
          CStatus status = profile.WriteProfileString("General", "Dynaset", "n");
          return !status.IsOk() && status.ToString().find(strPath) != std::string::npos ? 0 : 2;
        },
        false, 30);
    EXPECT_EQ(nResult, 0) << strPath;
  }
}

TEST(EscapeControlsTest, OutsideTextCannotStartALineOrDriveATerminal) {
  struct {
    const char* szIn;
    const char* szOut;
  } arrCases[] = {
      {"w-12", "w-12"},
      {"x\n2026-12-14T01:52:31Z w-1: 999 stations added", "x\\n2026-12-14T01:52:31Z w-1: 999 stations added"},
      {"a\rb\tc", "a\\rb\\tc"},
      {"\x1b]0;owned\x07title", "\\x1B]0;owned\\x07title"},
      {"del\x7f", "del\\x7F"},
      {"csi\xc2\x9b" "31m", "csi\\u009B31m"},
      {"Bj\xc3\xb8" "rnefjell \xc2\xb0" "C", "Bj\xc3\xb8" "rnefjell \xc2\xb0" "C"},
  };
  for (const auto& c : arrCases) EXPECT_EQ(EscapeControls(c.szIn), c.szOut) << c.szIn;
}

}  // namespace
