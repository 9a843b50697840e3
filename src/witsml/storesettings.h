// CStoreSettings: the store-connection settings that are not typed into the window. They come
// from the settings file (section "Store") with the defaults below; plain value.
#pragma once

#include <string>

class CProfile;

struct CStoreSettings {
  // Placeholders of our own: the operator names the real store and provider in the settings.
  static constexpr char kDefaultServer[] = "store.witsml-hub.example";
  static constexpr char kDefaultProviderDomain[] = ".witsml-hub.example";

  std::string strDefaultServer = kDefaultServer;          // shown in the Server field at start-up
  std::string strProviderDomain = kDefaultProviderDomain;  // servers containing it are served at
                                                           // CStoreClient::kProviderStorePath
  std::string strCaBundle;        // extra trusted CA certificates (PEM file); empty: system store
  long nConnectTimeoutSeconds = 30;
  long nStallTimeoutSeconds = 120;  // a reply that sends nothing for this long is abandoned
  // No request, however steadily its reply trickles in, holds the program longer than this.
  // Generous: a reply at the size cap over a slow line still fits.
  long nRequestTimeoutSeconds = 1800;
  bool bCompressReplies = true;  // ask for compressed replies (log answers are highly compressible text)
  long long nMaxReplyBytes = 1024LL * 1024 * 1024;
  // witlog.txt in the user's private state folder (tests point it into a folder of their own).
  // Never read from the settings file: other users and programs may write that file, and a path
  // there would let them choose a file this program overwrites.
  std::string strTransportLogPath = DefaultTransportLogPath();

  // Reads section "Store" of the settings file ("Default Server", "Provider Domain", "CA Bundle",
  // "Connect Timeout", "Stall Timeout", "Request Timeout", "Max Reply MB", "Compress Replies"). A
  // missing key, or a number that is not positive, keeps the default.
  static CStoreSettings Load(const CProfile& profile);
  // "<state folder>/witlog.txt"; "" when no home folder is known (nothing is written then).
  static std::string DefaultTransportLogPath();
};
