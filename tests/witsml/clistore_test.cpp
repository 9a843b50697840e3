// quorvel-cli as an operator runs it, against the real HTTPS test store: the well tree printed,
// the settings written by set-store used by the next run, failures in the exit code, and a
// password that never comes from the command line nor waits for a terminal that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <memory>

#include "childprocess.h"
#include "tempdir.h"
#include "teststoreprocess.h"

namespace {

using CRun = CProgramRun;

// Runs quorvel-cli in strFolder with the arguments, a password in the environment when given,
// and no controlling terminal.
CRun RunCli(const std::string& strFolder, std::vector<std::string> arrArgs, const char* pszPassword) {
  arrArgs.insert(arrArgs.begin(), BinPath("quorvel-cli"));
  CChildOptions options;
  options.strWorkDir = strFolder;
  options.bCleanEnvironment = true;
  // The program's own files (witlog.txt, locks) go to the test's folder.
  options.arrEnv = {"XDG_STATE_HOME=" + strFolder + "/state", "XDG_RUNTIME_DIR=" + strFolder + "/run"};
  if (pszPassword != nullptr) options.arrEnv.push_back(std::string("QUORVEL_STORE_PASSWORD=") + pszPassword);
  return RunProgram(arrArgs, options);
}

class CliStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pStore = std::make_unique<CTestStoreProcess>();
    ASSERT_TRUE(m_pStore->IsRunning()) << m_pStore->StartError();
    m_strIni = m_dir.File("LITHOVAR32.INI");
  }
  CRun Run(std::vector<std::string> arrArgs, const char* pszPassword = "demo") {
    arrArgs.insert(arrArgs.begin(), {"--ini", m_strIni});
    return RunCli(m_dir.Path().string(), arrArgs, pszPassword);
  }

  CTempDir m_dir;
  std::string m_strIni;
  std::unique_ptr<CTestStoreProcess> m_pStore;
};

TEST_F(CliStoreTest, SetStoreThenWellsPrintsTheWellTree) {
  CRun set = Run({"set-store", m_pStore->Server(), m_pStore->CaFile()});
  ASSERT_EQ(set.nExitCode, 0) << set.strErr;
  EXPECT_NE(ReadWholeFile(m_strIni).find("Default Server=" + m_pStore->Server()), std::string::npos);

  CRun wells = Run({"--user", "demo", "wells"});
  ASSERT_EQ(wells.nExitCode, 0) << wells.strErr;
  EXPECT_NE(wells.strOut.find("Name: 6507/7-A-42\n  UID: w-12\n  API: "), std::string::npos) << wells.strOut;
  EXPECT_NE(wells.strOut.find("Name: Snøhvit Ærø-1\n  UID: "), std::string::npos) << wells.strOut;
  EXPECT_EQ(wells.strErr, "");
}

struct CFailureCase {
  const char* szName;
  std::vector<std::string> arrArgs;
  const char* pszPassword;
  int nExitCode;
  const char* szErr;  // part of standard error
};

TEST_F(CliStoreTest, FailuresGiveNonZeroExitAndSayWhy) {
  std::string strServer = m_pStore->Server();
  std::string strCa = m_pStore->CaFile();
  const CFailureCase arrCases[] = {
      {"WrongPassword", {"--server", strServer, "--ca-bundle", strCa, "--user", "demo", "version"}, "nope", 1,
       "Cannot find WITSML Version: The store refused the user ID or password (HTTP 401)."},
      // No password in the environment and no terminal to ask on: an empty one, no waiting.
      {"NoPasswordNoTerminal", {"--server", strServer, "--ca-bundle", strCa, "--user", "demo", "wells"}, nullptr, 1,
       "refused the user ID or password"},
      {"UntrustedWithoutCaBundle", {"--server", strServer, "--user", "demo", "version"}, "demo", 1,
       "The store could not be reached: SSL certificate problem"},
      {"PasswordOptionRefused", {"--password", "demo", "version"}, nullptr, 2, "unknown option --password"},
      {"UnknownCommand", {"frobnicate"}, nullptr, 2, "unknown command frobnicate"},
      {"UnusableServerNotWritten", {"set-store", "http://plain.example/"}, nullptr, 2, "only https://"},
  };
  for (const CFailureCase& c : arrCases) {
    CRun run = Run(c.arrArgs, c.pszPassword);
    EXPECT_EQ(run.nExitCode, c.nExitCode) << c.szName << ": " << run.strErr;
    EXPECT_NE(run.strErr.find(c.szErr), std::string::npos) << c.szName << ": " << run.strErr;
  }
  // The transport failure also went to the error file in the user's state folder, not the current one.
  EXPECT_NE(ReadWholeFile(m_dir.File("state/quorvel/witlog.txt")).find("certificate"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("witlog.txt")));
}

// The settings file may be written by other users and programs: none of its values chooses a
// file the program writes. A transport log named there is not written; the failure goes to
// witlog.txt in the private state folder, a link put in its place is not followed.
TEST_F(CliStoreTest, NoSettingsValueChoosesAFileToOverwrite) {
  std::string strVictim = m_dir.File("victim.profile");
  WriteWholeFile(strVictim, "keep me\n");
  WriteWholeFile(m_strIni, "[Store]\nTransport Log=" + strVictim + "\n");
  CRun run = Run({"--server", "127.0.0.1:1", "--user", "demo", "version"});
  EXPECT_EQ(run.nExitCode, 1) << run.strErr;
  EXPECT_EQ(ReadWholeFile(strVictim), "keep me\n");
  std::string strLog = m_dir.File("state/quorvel/witlog.txt");
  EXPECT_NE(ReadWholeFile(strLog).find("127.0.0.1"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(strLog.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(m_dir.File("state/quorvel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::filesystem::remove(strLog);
  std::filesystem::create_symlink(strVictim, strLog);
  run = Run({"--server", "127.0.0.1:1", "--user", "demo", "version"});
  EXPECT_EQ(run.nExitCode, 1) << run.strErr;
  EXPECT_EQ(ReadWholeFile(strVictim), "keep me\n");
}

TEST_F(CliStoreTest, AStoreThatRefusesSaysSoAndPrintsNoEmptyCapabilities) {
  m_pStore->SetControl(
      R"({"fault": {"kind": "raw", "body": "<S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'><S:Body>)"
      R"(<ns1:WMLS_GetCapResponse xmlns:ns1='http://www.witsml.org/message/120'><Result>-423</Result>)"
      R"(<CapabilitiesOut></CapabilitiesOut><SuppMsgOut>OptionsIn dataVersion not supported</SuppMsgOut>)"
      R"(</ns1:WMLS_GetCapResponse></S:Body></S:Envelope>"}, "faultCount": 1})");
  CRun run = Run({"--server", m_pStore->Server(), "--ca-bundle", m_pStore->CaFile(), "--user", "demo", "cap"}, "demo");
  EXPECT_EQ(run.nExitCode, 1);
  EXPECT_EQ(run.strErr, "The store answered -423: OptionsIn dataVersion not supported\n");
  EXPECT_EQ(run.strOut, "");
}

}  // namespace
