// Reading the live-data endpoint setting: wss:// only (ws:// when the caller allows it), the Server
// field's host and port rules, and the Host header the upgrade carries.
#include "etp/websocketurl.h"

#include <gtest/gtest.h>

namespace {

// One address Parse must accept, with the parts it should yield.
struct CUrlCase {
  const char* szName;
  const char* szUrl;
  bool bAllowPlain;
  const char* szHost;
  int nPort;
  // Path plus query as sent in the upgrade request; "/" when the address has no path.
  const char* szTarget;
  const char* szHostHeader;
};

TEST(WebSocketUrlTest, AcceptedForms) {
  const CUrlCase arrCases[] = {
      {"SecureDefaultPort", "wss://etp.example/etp", false, "etp.example", 443, "/etp", "etp.example"},
      {"SecureOwnPort", "WSS://etp.example:8443/", false, "etp.example", 8443, "/", "etp.example:8443"},
      {"NoPathIsRoot", "wss://etp.example", false, "etp.example", 443, "/", "etp.example"},
      {"QueryKept", "wss://etp.example/etp?x=1", false, "etp.example", 443, "/etp?x=1", "etp.example"},
      {"V6Address", "wss://[::1]:9000/etp", false, "::1", 9000, "/etp", "[::1]:9000"},
      {"PlainDefaultPort", "ws://etp.example/etp", true, "etp.example", 80, "/etp", "etp.example"},
      {"PlainOwnPort", "ws://[::1]:8080", true, "::1", 8080, "/", "[::1]:8080"},
      {"PlainOn443", "ws://etp.example:443/", true, "etp.example", 443, "/", "etp.example:443"},
  };
  for (const CUrlCase& c : arrCases) {
    CResult<CWebSocketUrl> url = CWebSocketUrl::Parse(c.szUrl, c.bAllowPlain);
    ASSERT_TRUE(url.IsOk()) << c.szName << ": " << url.Status().ToString();
    EXPECT_EQ(url.Value().m_strHost, c.szHost) << c.szName;
    EXPECT_EQ(url.Value().m_nPort, c.nPort) << c.szName;
    EXPECT_EQ(url.Value().m_strTarget, c.szTarget) << c.szName;
    EXPECT_EQ(url.Value().HostHeader(), c.szHostHeader) << c.szName;
    EXPECT_EQ(url.Value().m_bSecure, !c.bAllowPlain) << c.szName;
  }
}

struct CRefusedCase {
  const char* szName;
  const char* szUrl;
  const char* szReason;  // part of the message
};

TEST(WebSocketUrlTest, RefusedFormsSayWhy) {
  // Each reason is only part of the message; "Empty" is a lone blank, so a setting of blanks
  // counts as no address.
  const CRefusedCase arrCases[] = {
      {"Empty", " ", "no address"},
      {"PlainNotAllowed", "ws://etp.example/", "only wss://"},
      {"Https", "https://etp.example/", "must start with wss://"},
      {"BareHost", "etp.example", "must start with wss://"},
      {"CredentialsInUrl", "wss://user:pw@etp.example/", "Userid"},
      {"PortTooLarge", "wss://etp.example:70000/", "port"},
      {"Fragment", "wss://etp.example/etp#x", "fragment"},
      {"LineBreakInPath", "wss://etp.example/a\r\nX-Injected: 1", "path"},
      {"BlankInHost", "wss://etp example/", "host name"},
  };
  for (const CRefusedCase& c : arrCases) {
    CResult<CWebSocketUrl> url = CWebSocketUrl::Parse(c.szUrl);
    ASSERT_FALSE(url.IsOk()) << c.szName;
    // A substring match, so the rest of the wording can change without breaking the test.
    EXPECT_NE(url.Status().Message().find(c.szReason), std::string::npos)
        << c.szName << ": " << url.Status().ToString();
  }
}

}  // namespace
