// quorvel-cli sync run unattended with passwords: a wrong password is not retried every round
// (that could lock the store account), the process holding the passwords cannot be dumped or read
// by the user's other processes, and a password file other users may read is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "childprocess.h"
#include "childrun.h"
#include "tempdir.h"
#include "teststoreprocess.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitStopped = 4;

std::vector<std::string> SyncArgs(const std::string& strDir, const std::string& strServer,
                                  const std::vector<std::string>& arrExtra) {
  std::vector<std::string> arrArgs = {BinPath("quorvel-cli"), "--ini", strDir + "/LITHOVAR32.INI", "--server", strServer,
                                      "--user", "demo", "sync", "--well", "w-12", "--uwi", "U", "--dsn", "D",
                                      "--selection", strDir + "/ok.wst"};
  arrArgs.insert(arrArgs.end(), arrExtra.begin(), arrExtra.end());
  return arrArgs;
}

CChildOptions SyncOptions(const CTempDir& dir, const std::string& strPassword) {
  CChildOptions options;
  options.arrEnv = {"XDG_RUNTIME_DIR=" + dir.File("run"), "XDG_STATE_HOME=" + dir.File("state"),
                    "QUORVEL_DDE_DIR=" + dir.File("dde"), "QUORVEL_STORE_PASSWORD=" + strPassword,
                    "QUORVEL_DB_PASSWORD=x"};
  options.bNoTerminal = true;
  options.strStderrFile = dir.File("sync.err");
  return options;
}

// The store refuses the password: the round after it waits a minute at least (not the interval of
// 0 s) and says so; TERM ends the wait. One refused login reached the store.
TEST(SyncSafetyTest, RefusedLoginWaitsLongerAndSaysSo) {
  CTestStoreProcess store;
  ASSERT_TRUE(store.IsRunning()) << store.StartError();
  CTempDir dir;
  WriteWholeFile(dir.File("ok.wst"), "[WITS Settings]\nWB=B-01\n");
  CChildProcess sync;
  std::vector<std::string> arrArgs =
      SyncArgs(dir.Path().string(), store.Server(), {"--interval-seconds", "0"});
  arrArgs.insert(arrArgs.begin() + 1, {"--ca-bundle", store.CaFile()});
  ASSERT_TRUE(sync.Start(arrArgs, SyncOptions(dir, "wrong")));
  std::string strLine;
  ASSERT_TRUE(sync.ReadLine(strLine)) << ReadWholeFile(dir.File("sync.err"));
  EXPECT_NE(strLine.find("refused the user ID or password"), std::string::npos) << strLine;
  // The notice of the wait follows the pass line on standard error; read it once it is there.
  std::string strErr;
  for (int i = 0; i < 600 && strErr.find("next try in") == std::string::npos; ++i) {
    ::usleep(50 * 1000);
    strErr = ReadWholeFile(dir.File("sync.err"));
  }
  EXPECT_NE(strErr.find("refused the user ID or password 1 time in a row; the next try in 60 s"), std::string::npos)
      << strErr;
  sync.Signal(SIGTERM);
  EXPECT_EQ(sync.Wait(), kExitStopped);
  EXPECT_EQ(ReadWholeFile(dir.File("sync.err")).find("2 times in a row"), std::string::npos);
}

// Another process of the same user (here: any process of user nobody) cannot read the memory of
// a running sync (its environment holds the passwords), and it leaves no core dump: the kernel
// then gives the files of its /proc entry to root.
TEST(SyncSafetyTest, ProcessHoldingPasswordsIsNotDumpable) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root to run sync as user nobody";
  std::string strCli = BinPath("quorvel-cli");
  int nResult = RunInChild(
      [&] {
        std::string strHome = std::getenv("HOME");
        WriteWholeFile(strHome + "/ok.wst", "[WITS Settings]\nWB=B-01\n");
        int arrOut[2];
        if (::pipe(arrOut) != 0) return 10;
        pid_t nSync = ::fork();
        if (nSync == 0) {
          ::dup2(arrOut[1], STDOUT_FILENO);
          ::setenv("QUORVEL_STORE_PASSWORD", "secret", 1);
          ::setenv("QUORVEL_DB_PASSWORD", "secret", 1);
          ::setenv("QUORVEL_DDE_DIR", (strHome + "/dde").c_str(), 1);
          std::vector<std::string> arrArgs = SyncArgs(strHome, "127.0.0.1:1", {"--interval-seconds", "3600"});
          std::vector<char*> argv;
          for (std::string& strArg : arrArgs) argv.push_back(strArg.data());
          argv.push_back(nullptr);
          ::execv(strCli.c_str(), argv.data());
          ::_exit(127);
        }
        ::close(arrOut[1]);
        char c = 0;
        while (::read(arrOut[0], &c, 1) == 1 && c != '\n') {
        }  // its first pass line: it has its passwords and waits for the next round
        struct stat st {};
        int nStat = ::stat(("/proc/" + std::to_string(nSync) + "/environ").c_str(), &st);
        ::kill(nSync, SIGKILL);
        ::waitpid(nSync, nullptr, 0);
        if (c != '\n' || nStat != 0) return 11;
        return st.st_uid == 0 ? 0 : 1;
      },
      true);
  EXPECT_EQ(nResult, 0) << (nResult == 1 ? "its /proc entry belongs to the user: it can be dumped" : "the run failed");
}

// The service unit names the file its passwords came from: other users must not read it.
TEST(SyncSafetyTest, PasswordFileOthersMayReadIsRefused) {
  CTempDir dir;
  WriteWholeFile(dir.File("ok.wst"), "[WITS Settings]\nWB=B-01\n");
  std::string strEnv = dir.File("job.env");
  WriteWholeFile(strEnv, "QUORVEL_STORE_PASSWORD=x\n");
  for (mode_t nMode : {0644, 0640, 0604}) {
    ASSERT_EQ(::chmod(strEnv.c_str(), nMode), 0);
    CChildOptions options = SyncOptions(dir, "x");
    options.strStderrFile.clear();
    options.arrEnv.push_back("QUORVEL_ENV_FILE=" + strEnv);
    CProgramRun run = RunProgram(SyncArgs(dir.Path().string(), "127.0.0.1:1", {"--once"}), options);
    EXPECT_EQ(run.nExitCode, kExitUsage) << nMode;
    EXPECT_NE(run.strErr.find("chmod 600 " + strEnv), std::string::npos) << run.strErr;
  }
  ASSERT_EQ(::chmod(strEnv.c_str(), 0600), 0);
  CChildOptions options = SyncOptions(dir, "x");
  options.strStderrFile.clear();
  options.arrEnv.push_back("QUORVEL_ENV_FILE=" + strEnv);
  CProgramRun run = RunProgram(SyncArgs(dir.Path().string(), "127.0.0.1:1", {"--once"}), options);
  EXPECT_EQ(run.nExitCode, 1) << "a private file is used; the store is not there: " << run.strErr;
}

}  // namespace
