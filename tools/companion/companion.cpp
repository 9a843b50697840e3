// quorvel-companion: a stand-in for the companion geology application's side of the refresh
// link, for tests and demonstrations. It registers the service "TARMISK" with the topic
// "REFRESHWITS", answers a request for "UWI <uwi>" with a name, accepts an advise start on it and
// writes one line per event to standard output and, with --log FILE, to that file:
//   connect REFRESHWITS / request UWI <uwi> / answer <name> / advise start <name> / disconnect
// It prints "ready" once the service is registered and runs until SIGTERM or SIGINT.
//
//   quorvel-companion [--log FILE] [--service NAME] [--topic NAME] [--refuse-requests]
#include <poll.h>
#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "common/textutil.h"
#include "dde/ddeserver.h"
#include "dde/ddetopic.h"

namespace {

volatile sig_atomic_t s_bStop = 0;

void OnStopSignal(int) { s_bStop = 1; }

// Writes each event to standard output and the log file, flushed at once so a reader sees it
// as soon as the partner's transaction has returned.
class CEventLog {
 public:
  bool Open(const std::string& strPath) {
    m_file.open(strPath, std::ios::app);
    return m_file.is_open();
  }
  void Write(const std::string& strLine) {
    std::cout << strLine << std::endl;
    if (m_file.is_open()) m_file << strLine << std::endl;
  }

 private:
  std::ofstream m_file;
};

// The refresh topic: any item "UWI <uwi>" is answered with the name of that well's notice.
class CRefreshTopic : public CDDETopic {
 public:
  CRefreshTopic(CEventLog& log, bool bRefuseRequests) : m_log(log), m_bRefuseRequests(bRefuseRequests) {}

  bool RequestData(uint32_t, const char* pszItem, const void** ppData, uint32_t* pnSize) override {
    std::string strItem = pszItem != nullptr ? pszItem : "";
    m_log.Write("request " + strItem);
    if (m_bRefuseRequests || FindNoCase(strItem, "UWI ") != 0) return false;
    m_strAnswer = "Well " + strItem.substr(4);
    m_log.Write("answer " + m_strAnswer);
    *ppData = m_strAnswer.c_str();
    *pnSize = static_cast<uint32_t>(m_strAnswer.size() + 1);
    return true;
  }
  bool AcceptAdvise(uint32_t nFormat, const char* pszItem) override {
    m_log.Write(std::string(nFormat == CF_TEXT ? "advise start " : "advise refused ") + pszItem);
    return nFormat == CF_TEXT;
  }

 private:
  CEventLog& m_log;
  bool m_bRefuseRequests;
  std::string m_strAnswer;
};

// Turns the library's reports of conversations opening and closing into events.
class CCompanionServer : public CDDEServer {
 public:
  explicit CCompanionServer(CEventLog& log) : m_log(log) {}

  void ReportStatus(const char* pszFormat, ...) override __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, pszFormat);
    if (std::strcmp(pszFormat, "Connect to %s") == 0) {
      m_log.Write(std::string("connect ") + va_arg(args, const char*));
    } else if (std::strcmp(pszFormat, "Disconnect") == 0) {
      m_log.Write("disconnect");
    }
    va_end(args);
  }

 private:
  CEventLog& m_log;
};

}  // namespace

int main(int argc, char** argv) {
  std::string strService = "TARMISK";
  std::string strTopic = "REFRESHWITS";
  std::string strLog;
  bool bRefuseRequests = false;
  for (int i = 1; i < argc; ++i) {
    std::string strArg = argv[i];
    bool bHasValue = i + 1 < argc;
    if (strArg == "--log" && bHasValue) {
      strLog = argv[++i];
    } else if (strArg == "--service" && bHasValue) {
      strService = argv[++i];
    } else if (strArg == "--topic" && bHasValue) {
      strTopic = argv[++i];
    } else if (strArg == "--refuse-requests") {
      bRefuseRequests = true;
    } else {
      std::cerr << "usage: quorvel-companion [--log FILE] [--service NAME] [--topic NAME] [--refuse-requests]\n";
      return 2;
    }
  }

  CEventLog log;
  if (!strLog.empty() && !log.Open(strLog)) {
    std::cerr << "quorvel-companion: cannot write " << strLog << "\n";
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  CCompanionServer server(log);
  CRefreshTopic topic(log, bRefuseRequests);
  topic.SetName(strTopic);
  if (!server.Initialize(strService.c_str())) {
    CDdeInstance* pInstance = server.Instance();
    std::cerr << "quorvel-companion: cannot register " << strService << ": "
              << (pInstance != nullptr ? pInstance->LastErrorText() : std::string("no instance")) << "\n";
    return 1;
  }
  server.AddTopic(&topic);
  std::cout << "ready " << strService << "|" << strTopic << std::endl;

  CDdeInstance* pInstance = server.Instance();
  while (!s_bStop) {
    pollfd watch{pInstance->EventDescriptor(), POLLIN, 0};
    if (::poll(&watch, 1, 500) > 0) pInstance->ProcessPending();
  }
  server.Uninitialize();
  return 0;
}
