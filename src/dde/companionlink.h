// CCompanionLink: the program's side of the link to the companion geology application. It owns
// the program's DDE instance (CMyClient, service "QUORVEL") and, while one refresh notice is
// under way, the conversation with the companion's service "TARMISK" on the topic "REFRESHWITS".
// The application object holds one by value for the life of the process; one thread (the UI
// thread), and a notice blocks it for at most the transaction time-outs.
#pragma once

#include <string>

#include "common/status.h"
#include "dde/myclient.h"
#include "dde/myconv.h"


class CCompanionLink {
 public:
  static constexpr char kOwnService[] = "QUORVEL";
  static constexpr char kCompanionService[] = "TARMISK";
  static constexpr char kRefreshTopic[] = "REFRESHWITS";
  static constexpr char kUwiItemPrefix[] = "UWI ";

  // strOwnService: the name to register; the window program uses kOwnService.
  explicit CCompanionLink(std::string strOwnService = kOwnService);
  CCompanionLink(const CCompanionLink&) = delete;
  CCompanionLink& operator=(const CCompanionLink&) = delete;

  // Starts the DDE instance under the own service name. Fails with the context "Failed to
  // initialize DDE client" and the transport's reason; start-up then tells the operator and ends.
  CStatus InitDdeClient();
  // Opens the conversation with the companion; false when it is not running or refuses the topic.
  bool ConnectCompanion();
  // Tells the companion that the well has new data: request "UWI " + UWI, an advise start on the
  // name it answers, disconnect. True when a conversation could be opened, whatever the
  // companion answered. Nothing is ever shown; a silent companion costs at most the time-outs.
  bool NotifyCompanion(std::string strUWI);
  // Why the last notice's request could not be sent (an item name over 255 bytes: a UWI over
  // 251); OK when it went out, whatever the companion answered, or when there was no
  // conversation to send it on.
  const CStatus& RequestStatus() const { return m_requestStatus; }

  CMyClient& Client() { return m_ddeClient; }
  const std::string& DdeService() const { return m_strDdeService; }
  const std::string& DdeTopic() const { return m_strDdeTopic; }

 private:
  std::string m_strOwnService;
  CMyClient m_ddeClient;
  CMyConv* m_pCompanionConv = nullptr;
  std::string m_strDdeService;  // set once InitDdeClient succeeded
  std::string m_strDdeTopic;
  CStatus m_requestStatus;
};
