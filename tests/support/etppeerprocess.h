// CEtpPeerProcess: the ETP test store (tools/etpstore) running as a child process for one test,
// serving the demo data over wss:// on loopback, with the SOAP test store in the same process (so
// the two grow together). Started the way CTestStoreProcess starts the SOAP store; the ETP side's
// URL comes from its etp-ready.json. Owns the process and its state folder. One thread.
#pragma once

#include <string>
#include <vector>

#include "teststoreprocess.h"

class CEtpPeerProcess {
 public:
  // arrExtraArgs go to etpstore.py (a --fault, --scale ...).
  explicit CEtpPeerProcess(const std::vector<std::string>& arrExtraArgs = {});

  bool IsRunning() const { return !m_strUrl.empty(); }
  const std::string& StartError() const { return m_strStartError; }
  const std::string& Url() const { return m_strUrl; }  // wss://localhost:PORT/
  const std::string& CaFile() const { return m_store.CaFile(); }
  int SoapPort() const { return m_store.Port(); }
  std::string StateDir() const { return m_store.StateDir(); }
  // Replaces control.json (faults, growByTime); the peer reads it at every session and while
  // streaming.
  void SetControl(const std::string& strJson) { m_store.SetControl(strJson); }
  // The SOAP side of the same process (its requests, its port).
  CTestStoreProcess& Soap() { return m_store; }

 private:
  CTestStoreProcess m_store;
  std::string m_strUrl;
  std::string m_strStartError;
};
