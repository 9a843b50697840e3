// Where the settings file is: the operator's path, QUORVEL_INI, beside the program, or the user's
// configuration folder when the program's folder takes nothing from this user. Real folders and
// permissions; the cases about another user's folder run as user nobody in a child process.
#include "common/settingsfilelocation.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "tempdir.h"

namespace {

// Sets (or with nullptr removes) an environment variable for one test, then puts it back.
class CScopedEnv {
 public:
  CScopedEnv(const char* pszName, const char* pszValue) : m_strName(pszName) {
    if (const char* pszOld = ::getenv(pszName)) m_strOld = pszOld;
    if (pszValue) ::setenv(pszName, pszValue, 1);
    else ::unsetenv(pszName);
  }
  ~CScopedEnv() {
    if (m_strOld) ::setenv(m_strName.c_str(), m_strOld->c_str(), 1);
    else ::unsetenv(m_strName.c_str());
  }

 private:
  std::string m_strName;
  std::optional<std::string> m_strOld;
};

class SettingsFileLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Folders another user can reach: the test folder is opened for passing through.
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0711), 0);
    m_strProgramFolder = m_dir.File("bin");
    ASSERT_EQ(::mkdir(m_strProgramFolder.c_str(), 0755), 0);
    m_strBeside = m_strProgramFolder + "//LITHOVAR32.INI";
    m_strConfigHome = m_dir.File("config");
    ASSERT_EQ(::mkdir(m_strConfigHome.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(m_strConfigHome.c_str(), 0777), 0);
  }

  // The choice as user nobody makes it (as this user when the test does not run as root).
  std::string ChooseAsPlainUser() {
    int arrPipe[2];
    EXPECT_EQ(::pipe(arrPipe), 0);
    pid_t nPid = ::fork();
    if (nPid == 0) {
      ::close(arrPipe[0]);
      if (::geteuid() == 0) {
        passwd* pNobody = ::getpwnam("nobody");
        if (pNobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(pNobody->pw_gid) != 0 ||
            ::setuid(pNobody->pw_uid) != 0)
          ::_exit(10);
      }
      std::string strPath = CSettingsFileLocation::Choose("", m_strBeside).Path();
      if (::write(arrPipe[1], strPath.data(), strPath.size()) < 0) ::_exit(11);
      ::_exit(0);
    }
    ::close(arrPipe[1]);
    std::string strPath;
    char szBuffer[512];
    for (ssize_t n; (n = ::read(arrPipe[0], szBuffer, sizeof(szBuffer))) > 0;) strPath.append(szBuffer, n);
    ::close(arrPipe[0]);
    int nStatus = 0;
    ::waitpid(nPid, &nStatus, 0);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "the child could not run the choice";
    return strPath;
  }

  CTempDir m_dir;
  std::string m_strProgramFolder;
  std::string m_strBeside;
  std::string m_strConfigHome;
  CScopedEnv m_noIni{CSettingsFileLocation::kEnvironmentName, nullptr};
};

TEST_F(SettingsFileLocationTest, GivenPathThenEnvironmentThenBesideTheProgram) {
  ASSERT_EQ(::chmod(m_strProgramFolder.c_str(), 0777), 0);
  EXPECT_EQ(CSettingsFileLocation::Choose("", m_strBeside).Path(), m_strBeside);
  EXPECT_EQ(CSettingsFileLocation::Choose("", m_strBeside).Source(), CSettingsFileLocation::ESource::BesideProgram);
  {
    CScopedEnv ini(CSettingsFileLocation::kEnvironmentName, "/srv/shared/LITHOVAR32.INI");
    EXPECT_EQ(CSettingsFileLocation::Choose("", m_strBeside).Path(), "/srv/shared/LITHOVAR32.INI");
    EXPECT_EQ(CSettingsFileLocation::Choose("given.ini", m_strBeside).Path(), "given.ini");
  }
  {
    CScopedEnv ini(CSettingsFileLocation::kEnvironmentName, "");
    EXPECT_EQ(CSettingsFileLocation::Choose("", m_strBeside).Path(), m_strBeside) << "an empty variable names nothing";
  }
}

TEST_F(SettingsFileLocationTest, ProgramFolderClosedToTheUserMeansTheConfigFolder) {
  CScopedEnv xdg("XDG_CONFIG_HOME", m_strConfigHome.c_str());
  ASSERT_EQ(::chmod(m_strProgramFolder.c_str(), 0555), 0);
  EXPECT_EQ(ChooseAsPlainUser(), m_strConfigHome + "/quorvel/LITHOVAR32.INI");
  EXPECT_TRUE(std::filesystem::is_directory(m_strConfigHome + "/quorvel")) << "made for the first write";
}

TEST_F(SettingsFileLocationTest, WithoutXdgConfigHomeTheHomeConfigFolder) {
  CScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
  CScopedEnv home("HOME", m_strConfigHome.c_str());
  ASSERT_EQ(::chmod(m_strProgramFolder.c_str(), 0555), 0);
  EXPECT_EQ(ChooseAsPlainUser(), m_strConfigHome + "/.config/quorvel/LITHOVAR32.INI");
}

TEST_F(SettingsFileLocationTest, WritableFileInAClosedFolderStaysBesideTheProgram) {
  // An administrator shares the file with the companion and lets the users write it.
  CScopedEnv xdg("XDG_CONFIG_HOME", m_strConfigHome.c_str());
  WriteWholeFile(m_strBeside, "[General]\n");
  ASSERT_EQ(::chmod(m_strBeside.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(m_strProgramFolder.c_str(), 0555), 0);
  EXPECT_EQ(ChooseAsPlainUser(), m_strBeside);
}

}  // namespace
