// CTestStoreProcess: the HTTPS WITSML test store (tools/teststore) running as a child process for
// one test: private state folder, a free port on loopback, the build's test CA (testcertificates.h). The object owns the process
// (its whole process group) and the state folder; both are gone when it is destroyed. One thread.
#pragma once

#include <string>
#include <vector>

#include "childprocess.h"
#include "tempdir.h"

class CTestStoreProcess {
 public:
  // Starts python3 tools/teststore/<strScript> with the demo data, a temporary state folder, port 0
  // and the build's certificate set, plus arrExtraArgs, and waits (at most kStartSeconds) for its ready file. On failure
  // IsRunning() is false and StartError() says why (the store's own output included).
  explicit CTestStoreProcess(const std::string& strScript = "teststore.py",
                             const std::vector<std::string>& arrExtraArgs = {});
  ~CTestStoreProcess();
  CTestStoreProcess(const CTestStoreProcess&) = delete;
  CTestStoreProcess& operator=(const CTestStoreProcess&) = delete;

  static constexpr int kStartSeconds = 20;

  bool IsRunning() const { return m_nPort > 0; }
  const std::string& StartError() const { return m_strStartError; }
  int Port() const { return m_nPort; }
  // "localhost:PORT", as typed into the Server field (the certificate names localhost).
  std::string Server() const { return "localhost:" + std::to_string(m_nPort); }
  const std::string& CaFile() const { return m_strCaFile; }
  std::string StateDir() const { return m_stateDir.Path().string(); }

  // Replaces control.json atomically; the store reads it on every request.
  void SetControl(const std::string& strJson);

  // The requests the store received, counted from 1: the raw head (request line and headers up
  // to and including the empty line) and the raw body. "" when there is no such request.
  int RequestCount() const;
  std::string RequestHead(int n) const;
  std::string RequestBody(int n) const;
  // What the store answered to request n: the connection it came on (numbered from 1), the HTTP
  // status, the body bytes sent on the wire and its content encoding ("" when not compressed);
  // connection 0 when the request got no answer.
  struct CAnswerInfo {
    int nConnection = 0;
    int nStatus = 0;
    long long nBodyBytes = 0;
    std::string strEncoding;
  };
  CAnswerInfo RequestAnswer(int n) const;

 private:
  std::string RequestFile(int n, const char* pszExtension) const;

  CTempDir m_stateDir;
  CChildProcess m_process;  // in a process group of its own
  int m_nPort = 0;
  std::string m_strCaFile;
  std::string m_strStartError;
};
