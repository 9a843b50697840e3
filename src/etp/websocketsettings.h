// CWebSocketSettings: how CWebSocketClient connects to a store's live-data endpoint: the
// subprotocol it asks for, the credentials of the upgrade request, the certificates it trusts,
// its time limits and the largest message it takes. Plain value; any thread.
#pragma once

#include <string>

struct CStoreSettings;

struct CWebSocketSettings {
  static constexpr char kEtpSubprotocol[] = "energistics-tp";

  std::string strSubprotocol = kEtpSubprotocol;  // the store must name it in its answer
  // HTTP Basic on the upgrade request when either is given. Never written to any log.
  std::string strUserID;
  std::string strPassword;
  // "Authorization: Bearer <token>" instead of Basic when not empty. Never written to any log.
  std::string strBearerToken;
  // Extra trusted CA certificates (PEM file) on top of the system's; empty: the system's alone.
  // The same setting, with the same meaning, as the SOAP transport's.
  std::string strCaBundle;
  long nConnectTimeoutSeconds = 30;  // name lookup, TCP, TLS and the upgrade together
  // A store that sends nothing, not even the answer to our pings, for this long is taken as gone.
  long nIdleTimeoutSeconds = 120;
  long nSendTimeoutSeconds = 120;  // a message the store does not take in this long ends the connection
  long long nMaxMessageBytes = 64LL * 1024 * 1024;  // a larger message ends the connection
  bool bAllowPlain = false;  // ws:// accepted (tests, a local store while debugging)

  // The CA bundle and the connect and stall time limits of the store's SOAP settings, so both
  // transports trust the same certificates and give up alike.
  static CWebSocketSettings FromStore(const CStoreSettings& store);
};
