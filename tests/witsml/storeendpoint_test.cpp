// Reading the Server field: the classic bare host keeps its behaviour, the added forms (port,
// URL with a path) land where they should, and nothing typed can bend the request line.
#include "witsml/storeendpoint.h"

#include <gtest/gtest.h>

namespace {

// One accepted Server text with the host, port and path that Parse must produce from it; szName
// only labels failures.
struct CEndpointCase {
  const char* szName;
  const char* szServer;
  const char* szHost;
  int nPort;
  const char* szPath;  // explicit path, "" when none
};

// Bare hosts and URLs without a port get 443, and brackets are stripped from IPv6 hosts. For
// example, "[::1]:8443" gives host "::1" and port 8443. A lone "/" path is stored as no path.
TEST(StoreEndpointTest, AcceptedForms) {
  const CEndpointCase arrCases[] = {
      {"BareHostIsHttpsOn443", "store.example.com", "store.example.com", 443, ""},
      {"SurroundingBlanksIgnored", "  store.example.com ", "store.example.com", 443, ""},
      {"HostAndPort", "localhost:8443", "localhost", 8443, ""},
      {"V4AddressAndPort", "127.0.0.1:1", "127.0.0.1", 1, ""},
      {"V6AddressInBrackets", "[::1]:8443", "::1", 8443, ""},
      {"V6AddressWithoutPort", "[fe80::1]", "fe80::1", 443, ""},
      {"UrlWithPath", "https://h.example/witsml/store", "h.example", 443, "/witsml/store"},
      {"UrlSchemeAnyCase", "HTTPS://h.example:9443/s?x=1", "h.example", 9443, "/s?x=1"},
      {"UrlRootPathIsNoPath", "https://h.example/", "h.example", 443, ""},
      {"UrlWithoutPath", "https://h.example:444", "h.example", 444, ""},
  };
  for (const CEndpointCase& c : arrCases) {
    CResult<CStoreEndpoint> endpoint = CStoreEndpoint::Parse(c.szServer);
    // ASSERT rather than EXPECT: reading Value() of a refused result is not meaningful, so the
    // first refused case ends the test, named and with its status text.
    ASSERT_TRUE(endpoint.IsOk()) << c.szName << ": " << endpoint.Status().ToString();
    EXPECT_EQ(endpoint.Value().m_strHost, c.szHost) << c.szName;
    EXPECT_EQ(endpoint.Value().m_nPort, c.nPort) << c.szName;
    EXPECT_EQ(endpoint.Value().m_strPath, c.szPath) << c.szName;
  }
}

struct CRefusedCase {
  const char* szName;
  const char* szServer;
  const char* szReason;  // part of the message
};

// Every refused input must fail, and its message must contain the expected fragment. Its context
// must name the Server field, so the operator knows which field to correct.
TEST(StoreEndpointTest, RefusedFormsSayWhy) {
  const CRefusedCase arrCases[] = {
      {"Empty", "   ", "no store server"},
      {"PlainHttp", "http://h.example/", "only https://"},
      {"OtherScheme", "ftp://h.example", "only https://"},
      {"CredentialsInUrl", "https://user:pw@h.example/", "Userid field"},
      {"PortZero", "h.example:0", "port"},
      {"PortTooLarge", "h.example:65536", "port"},
      {"PortNotNumber", "h.example:https", "port"},
      {"EmptyPort", "h.example:", "empty port"},
      {"BlankInHost", "h example", "host name"},
      {"LineBreakInHost", "h.example\r\nX-Injected: 1", "host name"},
      {"BlankInPath", "https://h.example/a b", "path"},
      {"FragmentInPath", "https://h.example/a#b", "path"},
      {"UnclosedBracket", "[::1", "unclosed"},
      {"NoHost", "https://:443/x", "no host"},
  };
  for (const CRefusedCase& c : arrCases) {
    CResult<CStoreEndpoint> endpoint = CStoreEndpoint::Parse(c.szServer);
    ASSERT_FALSE(endpoint.IsOk()) << c.szName;
    // A substring check, so the wording around the reason can change without breaking the case.
    EXPECT_NE(endpoint.Status().Message().find(c.szReason), std::string::npos)
        << c.szName << ": " << endpoint.Status().Message();
    EXPECT_NE(endpoint.Status().Context().find("Server"), std::string::npos) << c.szName;
  }
}

// RequestPath picks the endpoint's own path first, then the path passed in, and "/" only when both
// are empty.
TEST(StoreEndpointTest, OwnPathWinsOverKeptPathAndRootIsTheLastResort) {
  CStoreEndpoint bare = CStoreEndpoint::Parse("h.example").Value();
  EXPECT_EQ(bare.RequestPath(""), "/");
  EXPECT_EQ(bare.RequestPath("/hub/witsml/store"), "/hub/witsml/store");
  // "/own" came from the URL, so it beats the "/hub/witsml/store" passed in.
  CStoreEndpoint url = CStoreEndpoint::Parse("https://h.example/own").Value();
  EXPECT_EQ(url.RequestPath("/hub/witsml/store"), "/own");
}

}  // namespace
