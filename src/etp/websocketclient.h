// CWebSocketClient: one WebSocket connection to a store's live-data endpoint, whole binary
// messages in and out. The upgrade asks for the settings' subprotocol and fails unless the store
// names it; credentials go on the upgrade request only. TLS always verifies the certificate chain
// (the system's CAs plus the "CA Bundle" setting, as the SOAP transport does) and the host name.
//
// Built on Boost.Beast over Boost.Asio with OpenSSL: Debian packages (libboost-dev, libssl-dev),
// header-only, no Qt, so it fits the plain layers quorvel-cli links; OpenSSL does the certificate
// and host-name checks. Beast stays inside websocketclient.cpp: this header pulls in none of it.
//
// All I/O runs on the caller's thread inside the calls below; nothing runs between calls, so the
// caller should call Receive regularly (it answers the store's pings while it waits). Cancel() is
// the one call another thread may make. Every failure is a CStatus with a readable reason; no
// exception leaves the class. After any failure, a close or a Cancel the connection is gone for
// good: reconnecting takes a new object.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "common/status.h"
#include "etp/websocketsettings.h"

// What one Receive brought.
struct CWebSocketReceive {
  enum class EKind {
    kMessage,    // strMessage holds one whole message
    kNoMessage,  // the wait ended first; the connection stays open
    kEnded,      // the connection is over: status says why (the store's close included)
  };
  EKind eKind = EKind::kNoMessage;
  std::string strMessage;
  CStatus status;      // not OK when kEnded
  int nCloseCode = 0;  // the store's close code when it closed the connection itself
};

class CWebSocketClient {
 public:
  explicit CWebSocketClient(CWebSocketSettings settings);
  ~CWebSocketClient();  // drops a connection still open without the closing handshake
  CWebSocketClient(const CWebSocketClient&) = delete;
  CWebSocketClient& operator=(const CWebSocketClient&) = delete;

  // Opens the connection: name lookup, TCP, TLS, upgrade, within the connect time limit. Fails on
  // a bad URL, an unreadable CA bundle, a name that does not resolve, a refused or unreachable
  // port, a certificate not trusted or not for the host, an upgrade the store refused (its HTTP
  // status named), a missing or different subprotocol, the time limit, or a Cancel.
  // REQUIRES: called once.
  CStatus Connect(std::string_view strUrl);

  // Sends one binary message. Fails when the connection is not open, the store does not take the
  // message within the send time limit, the connection drops, or on a Cancel; the connection is
  // closed then.
  CStatus Send(std::string_view strMessage);

  // Waits at most `wait` for the next whole message (fragments joined); a zero wait takes what has
  // already arrived without blocking. kNoMessage when the wait ended first (a message half received stays half received for the next call); kEnded when the
  // store closed or dropped the connection, sent a message larger than the limit, went silent for
  // the idle time limit, or on a Cancel.
  CWebSocketReceive Receive(std::chrono::milliseconds wait);

  // The closing handshake: sends a normal close and waits (at most the connect time limit) for the
  // store's. Messages still on the way are dropped. OK when the connection is not open.
  CStatus Close();

  // Makes the call under way, and every later one, end at once with "cancelled"; the connection is
  // dropped. Any thread.
  void Cancel();

  bool IsOpen() const;

 private:
  class CEngine;
  template <class TNextLayer> class CEngineOn;
  struct CLoop;

  CWebSocketSettings m_settings;
  std::unique_ptr<CLoop> m_pLoop;      // the I/O context and the cancel flag, shared with Cancel()
  std::unique_ptr<CEngine> m_pEngine;  // made by Connect; destroyed before m_pLoop
};
