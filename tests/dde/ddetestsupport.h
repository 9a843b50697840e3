// Shared parts of the DDE tests: a fixture that gives every test a private socket folder
// (QUORVEL_DDE_DIR, inherited by the helper processes it starts) and starts the test peer, and
// a server that records the library's status reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "childprocess.h"
#include "dde/ddeconv.h"
#include "dde/ddeserver.h"
#include "tempdir.h"

// Names each row of a parameterized test after its pszName.
struct CCaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& caseInfo) const {
    return caseInfo.param.pszName;
  }
};

class CRecordingServer : public CDDEServer {
 public:
  void ReportStatus(const char* pszFormat, ...) override __attribute__((format(printf, 2, 3))) {
    char buffer[1024];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(buffer, sizeof buffer, pszFormat, args);
    va_end(args);
    m_arrReports.emplace_back(buffer);
  }
  bool Reported(const std::string& strReport) const {
    for (const std::string& strSeen : m_arrReports) {
      if (strSeen == strReport) return true;
    }
    return false;
  }
  std::vector<std::string> m_arrReports;
};

// A conversation that keeps what its advise loops deliver.
class CAdviseConv : public CDDEConv {
 public:
  using CDDEConv::CDDEConv;
  bool ReceiveAdvise(uint32_t, const char*, const char* pszItem, const void* pData, uint32_t nSize) override {
    m_arrAdvised.push_back(std::string(pszItem) + "=" + std::string(static_cast<const char*>(pData), nSize));
    return true;
  }
  std::vector<std::string> m_arrAdvised;
};

// Owns one reference to a heap conversation, as the library's users do.
template <class TConv = CDDEConv>
class CConvRef {
 public:
  explicit CConvRef(CDDEServer* pServer) : m_pConv(new TConv(pServer)) { m_pConv->AddRef(); }
  ~CConvRef() { m_pConv->Release(); }
  CConvRef(const CConvRef&) = delete;
  CConvRef& operator=(const CConvRef&) = delete;
  TConv* operator->() const { return m_pConv; }
  TConv* Get() const { return m_pConv; }

 private:
  TConv* m_pConv;
};

class CDdeProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strDdeDir = m_tempDir.File("dde");
    ::setenv("QUORVEL_DDE_DIR", m_strDdeDir.c_str(), 1);
  }
  void TearDown() override {
    m_arrPeers.clear();  // ends them before the folder goes
    ::unsetenv("QUORVEL_DDE_DIR");
  }

  // Starts the test peer serving strService and waits until it has registered.
  CChildProcess& StartPeer(const std::string& strService, const std::vector<std::string>& arrOptions = {}) {
    std::vector<std::string> arrArgs = {BinPath("dde_testpeer"), "serve", strService, "--log", PeerLogPath()};
    arrArgs.insert(arrArgs.end(), arrOptions.begin(), arrOptions.end());
    m_arrPeers.push_back(std::make_unique<CChildProcess>());
    CChildProcess& peer = *m_arrPeers.back();
    EXPECT_TRUE(peer.Start(arrArgs));
    EXPECT_TRUE(peer.WaitReady()) << "the test peer did not register " << strService;
    return peer;
  }
  std::string PeerLogPath() const { return m_tempDir.File("peer.log"); }
  bool PeerReported(const std::string& strReport) const {
    std::string strLog = "\n" + ReadWholeFile(PeerLogPath());
    return strLog.find("\n" + strReport + "\n") != std::string::npos;
  }

  CTempDir m_tempDir;
  std::string m_strDdeDir;
  std::vector<std::unique_ptr<CChildProcess>> m_arrPeers;
};
