// dde_testpeer: the other process in the DDE tests.
//   dde_testpeer serve SERVICE --log FILE [--data-topic NAME] [--echo-topic NAME]
//     registers SERVICE, writes every status report of the library to FILE (one line each),
//     prints "ready" and serves until SIGTERM. --data-topic adds a topic whose item "Value"
//     takes pokes and answers requests in the text format; --echo-topic adds a topic that
//     answers a request for item S by asking service S for "Topics" on its System topic first.
//   dde_testpeer poke SERVICE TOPIC ITEM VALUE
//     pokes VALUE (text) once; exit 0 accepted, 1 refused, 2 no conversation.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dde/ddeconv.h"
#include "dde/ddeitem.h"
#include "dde/ddeserver.h"
#include "dde/ddetopic.h"

namespace {

volatile sig_atomic_t s_bStop = 0;
void OnStopSignal(int) { s_bStop = 1; }

class CPeerServer : public CDDEServer {
 public:
  explicit CPeerServer(const std::string& strLog) : m_log(strLog, std::ios::app) {}
  void ReportStatus(const char* pszFormat, ...) override __attribute__((format(printf, 2, 3))) {
    char buffer[1024];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(buffer, sizeof buffer, pszFormat, args);
    va_end(args);
    m_log << buffer << std::endl;
  }

 private:
  std::ofstream m_log;
};

class CValueItem : public CDDEItem {
 public:
  const uint16_t* FormatList() override {
    static const uint16_t kFormats[] = {static_cast<uint16_t>(CF_TEXT), 0};
    return kFormats;
  }
  bool PokeData(uint32_t nFormat, const void* pData, uint32_t nSize) override {
    if (nFormat != CF_TEXT) return false;
    m_strValue.assign(static_cast<const char*>(pData), nSize);
    return true;
  }
  bool RequestData(uint32_t, const void** ppData, uint32_t* pnSize) override {
    *ppData = m_strValue.data();
    *pnSize = static_cast<uint32_t>(m_strValue.size());
    return true;
  }

 private:
  std::string m_strValue = std::string("0", 2);
};

class CEchoTopic : public CDDETopic {
 public:
  bool RequestData(uint32_t, const char* pszItem, const void** ppData, uint32_t* pnSize) override {
    auto* pConv = new CDDEConv(m_pServer);
    pConv->AddRef();
    std::vector<uint8_t> arrAnswer;
    if (pConv->Connect(pszItem, "System")) {
      pConv->Request("Topics", arrAnswer);
      pConv->Disconnect();
    }
    pConv->Release();
    m_strAnswer.assign(arrAnswer.begin(), arrAnswer.end());
    *ppData = m_strAnswer.data();
    *pnSize = static_cast<uint32_t>(m_strAnswer.size());
    return !arrAnswer.empty();
  }

 private:
  std::string m_strAnswer;
};

int Serve(int argc, char** argv) {
  std::string strService = argv[2];
  std::string strLog = "/dev/null";
  CDDETopic dataTopic;
  CValueItem valueItem;
  CEchoTopic echoTopic;
  bool bData = false;
  bool bEcho = false;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string strOption = argv[i];
    if (strOption == "--log") strLog = argv[i + 1];
    if (strOption == "--data-topic") {
      dataTopic.SetName(argv[i + 1]);
      bData = true;
    }
    if (strOption == "--echo-topic") {
      echoTopic.SetName(argv[i + 1]);
      bEcho = true;
    }
  }
  CPeerServer server(strLog);
  if (!server.Initialize(strService.c_str())) {
    std::cout << "failed " << (server.Instance() ? server.Instance()->LastErrorText() : "") << std::endl;
    return 1;
  }
  if (bData) {
    valueItem.SetName("Value");
    dataTopic.AddItem(&valueItem);
    server.AddTopic(&dataTopic);
  }
  if (bEcho) server.AddTopic(&echoTopic);
  std::cout << "ready" << std::endl;
  CDdeInstance* pInstance = server.Instance();
  while (!s_bStop) {
    pollfd watch{pInstance->EventDescriptor(), POLLIN, 0};
    if (::poll(&watch, 1, 200) > 0) pInstance->ProcessPending();
  }
  return 0;
}

int Poke(char** argv) {
  CDDEServer server;
  std::string strOwn = "PEER-POKE-" + std::to_string(::getpid());
  if (!server.Initialize(strOwn.c_str())) return 2;
  auto* pConv = new CDDEConv(&server);
  pConv->AddRef();
  int nExit = 2;
  if (pConv->Connect(argv[2], argv[3])) {
    std::string strValue = argv[5];
    nExit = pConv->Poke(CF_TEXT, argv[4], strValue.c_str(), static_cast<uint32_t>(strValue.size() + 1)) ? 0 : 1;
    pConv->Disconnect();
  }
  pConv->Release();
  return nExit;
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  std::string strMode = argc > 1 ? argv[1] : "";
  if (strMode == "serve" && argc >= 3) return Serve(argc, argv);
  if (strMode == "poke" && argc == 6) return Poke(argv);
  std::cerr << "usage: dde_testpeer serve SERVICE [--log FILE] [--data-topic NAME] [--echo-topic NAME]\n"
               "       dde_testpeer poke SERVICE TOPIC ITEM VALUE\n";
  return 2;
}
