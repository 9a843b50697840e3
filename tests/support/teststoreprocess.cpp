/*
 * Runs the Python test store as a child process and reads what it leaves in its private state
 * folder. The constructor launches the store on port 0, then polls ready.json to learn the port it
 * chose and its CA file. The destructor stops the process. While it runs, tests steer the store
 * through control.json and read each request it received from numbered files under requests/, one
 * .head, .body and .json file per request.
 */
#include "teststoreprocess.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "testcertificates.h"

namespace {

// The value of a "key": value pair in the small JSON the store writes.
std::string JsonValue(const std::string& strJson, const std::string& strKey) {
  std::smatch match;
  // Group 2 holds a quoted string value and group 3 a possibly negative integer, so {"port": 5000}
  // gives "5000" and an absent key gives "".
  std::regex pattern("\"" + strKey + "\"\\s*:\\s*(\"([^\"]*)\"|(-?[0-9]+))");
  if (!std::regex_search(strJson, match, pattern)) return "";
  return match[2].matched ? match[2].str() : match[3].str();
}

}  // namespace

CTestStoreProcess::CTestStoreProcess(const std::string& strScript,
                                     const std::vector<std::string>& arrExtraArgs) {
  std::string strSource = QUORVEL_SOURCE_DIR;
  std::string strState = StateDir();
  std::string strLog = strState + "/store.log";
  // Port 0 lets the store pick a free port, which it reports in ready.json; the certificate
  // arguments and then the caller's extra arguments follow the fixed ones.
  std::vector<std::string> arrArgs = {"python3", strSource + "/tools/teststore/" + strScript,
                                      "--data", strSource + "/tools/teststore/data/demo",
                                      "--state-dir", strState, "--host", "127.0.0.1", "--port", "0"};
  std::vector<std::string> arrCertArgs = TestCertificateArgs();
  arrArgs.insert(arrArgs.end(), arrCertArgs.begin(), arrCertArgs.end());
  arrArgs.insert(arrArgs.end(), arrExtraArgs.begin(), arrExtraArgs.end());
  CChildOptions options;
  // Both output streams go to one log, which the start error messages quote in full.
  options.strStdoutFile = options.strStderrFile = strLog;
  options.bOwnProcessGroup = true;  // so the end reaches anything the store starts
  if (!m_process.Start(arrArgs, options)) {
    m_strStartError = "fork failed";
    return;
  }

  std::string strReady = strState + "/ready.json";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // A ready file whose port does not read as above zero is not taken; it is read again on the
    // next pass until the deadline.
    if (std::filesystem::exists(strReady)) {
      std::string strJson = ReadWholeFile(strReady);
      m_nPort = std::atoi(JsonValue(strJson, "port").c_str());
      m_strCaFile = JsonValue(strJson, "ca");
      if (m_nPort > 0) return;
    }
    // Checked only after the ready file, so a store that wrote a valid ready file counts as
    // started even if it has already exited.
    if (m_process.HasExited()) {
      m_strStartError = "the test store exited at start:\n" + ReadWholeFile(strLog);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  m_strStartError = "the test store was not ready within " + std::to_string(kStartSeconds) +
                    " s:\n" + ReadWholeFile(strLog);
  // m_nPort is at most zero on this path, so IsRunning() reports the failure.
  m_process.Stop();
}

CTestStoreProcess::~CTestStoreProcess() { m_process.Stop(); }

void CTestStoreProcess::SetControl(const std::string& strJson) {
  std::string strPath = StateDir() + "/control.json";
  // Writing a .tmp file and renaming it over control.json replaces the file in one step on POSIX,
  // so a reader never sees it half written.
  WriteWholeFile(strPath + ".tmp", strJson);
  std::filesystem::rename(strPath + ".tmp", strPath);
}

std::string CTestStoreProcess::RequestFile(int n, const char* pszExtension) const {
  char szName[32];
  // The request number is zero-padded to four digits, so 3 with "head" gives requests/0003.head.
  std::snprintf(szName, sizeof szName, "%04d.%s", n, pszExtension);
  return StateDir() + "/requests/" + szName;
}

// Counts .head files from 0001 upward and stops at the first number with no file.
int CTestStoreProcess::RequestCount() const {
  int n = 0;
  while (std::filesystem::exists(RequestFile(n + 1, "head"))) ++n;
  return n;
}

CTestStoreProcess::CAnswerInfo CTestStoreProcess::RequestAnswer(int n) const {
  CAnswerInfo info;
  // A missing .json file reads as an empty string, so every field stays zero or empty, and
  // connection 0 then means no answer.
  std::string strJson = ReadWholeFile(RequestFile(n, "json"));
  info.nConnection = std::atoi(JsonValue(strJson, "connection").c_str());
  info.nStatus = std::atoi(JsonValue(strJson, "status").c_str());
  info.nBodyBytes = std::atoll(JsonValue(strJson, "bodyBytes").c_str());
  info.strEncoding = JsonValue(strJson, "contentEncoding");
  return info;
}

std::string CTestStoreProcess::RequestHead(int n) const { return ReadWholeFile(RequestFile(n, "head")); }
std::string CTestStoreProcess::RequestBody(int n) const { return ReadWholeFile(RequestFile(n, "body")); }
