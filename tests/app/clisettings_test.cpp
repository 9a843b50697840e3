// quorvel-cli's settings file as a new user meets it: QUORVEL_INI and --ini name it, a program
// folder the user cannot write sends it to the user's configuration folder, and a store command
// without any store says how to name one instead of trying the built-in placeholder host.
// Real processes; the plain-user case runs as nobody when the test runs as root.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/profile.h"
#include "tempdir.h"

namespace {

struct CRun {
  int nExitCode = -1;
  std::string strErr;
};

// Runs strProgram with the arguments and only the given environment, in strFolder, without a
// terminal; as user nobody when bPlainUser and the test runs as root.
CRun RunProgram(const std::string& strFolder, std::string strProgram, std::vector<std::string> arrArgs,
                std::vector<std::string> arrEnv, bool bPlainUser = false) {
  std::string strErr = strFolder + "/cli.err";
  ::unlink(strErr.c_str());
  arrArgs.insert(arrArgs.begin(), strProgram);
  std::vector<char*> arrArgv;
  for (std::string& strArg : arrArgs) arrArgv.push_back(strArg.data());
  arrArgv.push_back(nullptr);
  arrEnv.push_back("PATH=/usr/bin:/bin");
  std::vector<char*> arrEnvp;
  for (std::string& strVar : arrEnv) arrEnvp.push_back(strVar.data());
  arrEnvp.push_back(nullptr);
  passwd* pNobody = ::getpwnam("nobody");

  pid_t nPid = ::fork();
  if (nPid == 0) {
    ::setsid();
    int fdIn = ::open("/dev/null", O_RDONLY);
    int fdOut = ::open("/dev/null", O_WRONLY);
    int fdErr = ::open(strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(fdIn, 0);
    ::dup2(fdOut, 1);
    ::dup2(fdErr, 2);
    if (bPlainUser && ::geteuid() == 0 &&
        (pNobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(pNobody->pw_gid) != 0 ||
         ::setuid(pNobody->pw_uid) != 0))
      ::_exit(125);
    if (::chdir(strFolder.c_str()) != 0) ::_exit(126);
    ::execve(arrArgv[0], arrArgv.data(), arrEnvp.data());
    ::_exit(127);
  }
  CRun run;
  int nStatus = 0;
  ::waitpid(nPid, &nStatus, 0);
  run.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  run.strErr = ReadWholeFile(strErr);
  return run;
}

const std::string kCli = std::string(QUORVEL_BIN_DIR) + "/quorvel-cli";

class CliSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0777), 0); }
  std::string ServerIn(const std::string& strIni) {
    return CProfile(strIni).GetProfileString("Store", "Default Server", "<none>");
  }
  CTempDir m_dir;
};

TEST_F(CliSettingsTest, StoreCommandsWithoutAStoreSayHowToNameOne) {
  std::string strIni = m_dir.File("empty.ini");
  for (std::vector<std::string> arrCommand : {std::vector<std::string>{"version"}, {"cap"}, {"wells"}, {"tree", "W-1"}}) {
    CRun run = RunProgram(m_dir.Path().string(), kCli, arrCommand, {"QUORVEL_INI=" + strIni});
    EXPECT_EQ(run.nExitCode, 2) << arrCommand[0] << ": " << run.strErr;
    EXPECT_NE(run.strErr.find("--server"), std::string::npos) << arrCommand[0] << ": " << run.strErr;
    EXPECT_NE(run.strErr.find("quorvel-cli set-store"), std::string::npos) << arrCommand[0];
    EXPECT_NE(run.strErr.find(strIni), std::string::npos) << arrCommand[0];
    EXPECT_EQ(run.strErr.find("resolve"), std::string::npos) << arrCommand[0] << ": no attempt on the placeholder";
  }
}

TEST_F(CliSettingsTest, QuorvelIniNamesTheFileAndIniBeatsIt) {
  std::string strEnvIni = m_dir.File("env.ini");
  std::string strGivenIni = m_dir.File("given.ini");
  CRun run = RunProgram(m_dir.Path().string(), kCli, {"set-store", "env.example:1"}, {"QUORVEL_INI=" + strEnvIni});
  ASSERT_EQ(run.nExitCode, 0) << run.strErr;
  run = RunProgram(m_dir.Path().string(), kCli, {"--ini", strGivenIni, "set-store", "given.example:2"},
                   {"QUORVEL_INI=" + strEnvIni});
  ASSERT_EQ(run.nExitCode, 0) << run.strErr;
  EXPECT_EQ(ServerIn(strEnvIni), "env.example:1");
  EXPECT_EQ(ServerIn(strGivenIni), "given.example:2");
}

TEST_F(CliSettingsTest, ProgramInAFolderTheUserCannotWriteKeepsSettingsInTheConfigFolder) {
  // An installation such as /usr/local/bin: the program's folder belongs to someone else.
  std::string strBin = m_dir.File("bin");
  std::string strConfig = m_dir.File("config");
  std::filesystem::create_directories(strBin);
  std::filesystem::create_directories(strConfig);
  std::filesystem::copy_file(kCli, strBin + "/quorvel-cli");
  ASSERT_EQ(::chmod(strBin.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(strConfig.c_str(), 0777), 0);
  std::vector<std::string> arrEnv = {"XDG_CONFIG_HOME=" + strConfig, "HOME=" + m_dir.Path().string()};
  CRun run = RunProgram(m_dir.Path().string(), strBin + "/quorvel-cli", {"set-store", "127.0.0.1:1"}, arrEnv, true);
  ASSERT_EQ(run.nExitCode, 0) << run.strErr;
  EXPECT_FALSE(std::filesystem::exists(strBin + "/LITHOVAR32.INI"));
  EXPECT_EQ(ServerIn(strConfig + "/quorvel/LITHOVAR32.INI"), "127.0.0.1:1");
  // The next run finds the store there.
  run = RunProgram(m_dir.Path().string(), strBin + "/quorvel-cli", {"wells"},
                   {"XDG_CONFIG_HOME=" + strConfig, "HOME=" + m_dir.Path().string()}, true);
  EXPECT_EQ(run.strErr.find("No store is configured"), std::string::npos) << run.strErr;
}

}  // namespace

namespace {

// set-etp writes the live-data endpoint the streams use, "" switches streaming off, and anything but
// a wss:// URL is refused without touching the file (the upgrade carries the login or a token).
TEST_F(CliSettingsTest, SetEtpWritesTheEndpointAndRefusesAPlainOne) {
  const std::string strIni = m_dir.File("etp.ini");
  auto endpoint = [&] { return CProfile(strIni).GetProfileString("Store", "ETP Endpoint", "<none>"); };
  struct CCase {
    const char* pszArg;
    int nExit;
    const char* pszAfter;
  };
  const CCase arrCases[] = {
      {"wss://store.example:8443/etp", 0, "wss://store.example:8443/etp"},
      {"ws://store.example/etp", 2, "wss://store.example:8443/etp"},
      {"https://store.example/etp", 2, "wss://store.example:8443/etp"},
      {"", 0, ""},
  };
  for (const CCase& c : arrCases) {
    CRun run = RunProgram(m_dir.Path().string(), kCli, {"--ini", strIni, "set-etp", c.pszArg}, {});
    EXPECT_EQ(run.nExitCode, c.nExit) << c.pszArg << ": " << run.strErr;
    EXPECT_EQ(endpoint(), c.pszAfter) << c.pszArg;
    if (c.nExit != 0) {
      EXPECT_NE(run.strErr.find("wss://"), std::string::npos) << run.strErr;
    }
  }
}

}  // namespace
