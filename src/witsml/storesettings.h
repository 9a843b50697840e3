// CStoreSettings: the store-connection settings that are not typed into the window. They come
// from the settings file (section "Store") with the defaults below; plain value.
#pragma once

#include <string>

class CProfile;

struct CStoreSettings {
  std::string strDefaultServer;   // shown in the Server field at start-up
  std::string strProviderDomain;  // hosts ending in it are served at kProviderStorePath
  std::string strCaBundle;        // extra trusted CA certificates (PEM file); empty: system store
  long nConnectTimeoutSeconds = 30;
  long nStallTimeoutSeconds = 120;  // a reply that sends nothing for this long is abandoned
  long long nMaxReplyBytes = 1024LL * 1024 * 1024;
  std::string strTransportLogPath = "witlog.txt";

  // Reads section "Store" of the settings file.
  static CStoreSettings Load(const CProfile& profile);
};
