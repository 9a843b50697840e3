// CWebSocketUrl: where the store's live-data connection goes, read from the "wss://host:port/path"
// setting. Host, port and path follow the same rules as the SOAP Server field (CStoreEndpoint), so
// nothing typed into the setting can change the upgrade request. Plain value; any thread.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

class CWebSocketUrl {
 public:
  // Reads a URL. Fails, with the reason, on anything but a wss:// URL (ws:// too when bAllowPlain:
  // a local store while debugging or a test), credentials in the URL, a port outside 1..65535, a
  // fragment, or characters that cannot stand in a host name or path.
  static CResult<CWebSocketUrl> Parse(std::string_view strUrl, bool bAllowPlain = false);

  // What the Host header of the upgrade carries: the host, in brackets when a v6 address, and the
  // port unless it is the scheme's own.
  std::string HostHeader() const;

  bool m_bSecure = true;
  std::string m_strHost;  // name or address; a v6 address without brackets
  int m_nPort = 443;
  std::string m_strTarget = "/";  // path and query of the upgrade request
};
