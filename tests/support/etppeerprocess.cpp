#include "etppeerprocess.h"

#include <regex>

#include "tempdir.h"

namespace {

std::vector<std::string> PeerArgs(const std::vector<std::string>& arrExtraArgs) {
  std::vector<std::string> arrArgs = {"--soap-port", "0"};
  arrArgs.insert(arrArgs.end(), arrExtraArgs.begin(), arrExtraArgs.end());
  return arrArgs;
}

}  // namespace

CEtpPeerProcess::CEtpPeerProcess(const std::vector<std::string>& arrExtraArgs)
    : m_store("../etpstore/etpstore.py", PeerArgs(arrExtraArgs)) {
  if (!m_store.IsRunning()) {
    m_strStartError = m_store.StartError();
    return;
  }
  // The peer writes etp-ready.json before the SOAP side's ready.json, so it is there by now.
  std::string strJson = ReadWholeFile(m_store.StateDir() + "/etp-ready.json");
  std::smatch match;
  // By the name the test store's certificate is made for, as the SOAP tests reach it.
  if (std::regex_search(strJson, match, std::regex("\"port\"\\s*:\\s*([0-9]+)")))
    m_strUrl = "wss://localhost:" + match[1].str() + "/";
  else
    m_strStartError = "the ETP test store wrote no URL: " + strJson;
}
