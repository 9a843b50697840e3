#include "etp/websocketurl.h"

#include "common/textutil.h"
#include "witsml/storeendpoint.h"

namespace {

constexpr std::string_view kSecureScheme = "wss://";
constexpr std::string_view kPlainScheme = "ws://";

CStatus Refuse(std::string_view strUrl, std::string_view strReason) {
  return CStatus::Error("ETP endpoint \"" + std::string(strUrl) + "\"", strReason);
}

// True when the authority ("host", "host:port", "[v6]:port") names a port of its own.
bool HasPort(std::string_view strAuthority) {
  size_t nClose = strAuthority.rfind(']');
  size_t nColon = strAuthority.rfind(':');
  return nColon != std::string_view::npos && (nClose == std::string_view::npos || nColon > nClose);
}

}  // namespace

CResult<CWebSocketUrl> CWebSocketUrl::Parse(std::string_view strUrl, bool bAllowPlain) {
  std::string_view strRest = TrimWhitespace(strUrl);
  if (strRest.empty()) return Refuse(strUrl, "no address given");
  CWebSocketUrl url;
  if (strRest.size() >= kSecureScheme.size() && EqualsNoCase(strRest.substr(0, kSecureScheme.size()), kSecureScheme)) {
    strRest.remove_prefix(kSecureScheme.size());
  } else if (strRest.size() >= kPlainScheme.size() &&
             EqualsNoCase(strRest.substr(0, kPlainScheme.size()), kPlainScheme)) {
    // Credentials and the store's data would cross the network readable by anyone on the way.
    if (!bAllowPlain) return Refuse(strUrl, "only wss:// addresses are supported (ws:// is not encrypted)");
    url.m_bSecure = false;
    strRest.remove_prefix(kPlainScheme.size());
  } else {
    return Refuse(strUrl, "the address must start with wss://");
  }
  if (strRest.find('#') != std::string_view::npos) return Refuse(strUrl, "a URL fragment has no meaning here");

  // Host, port and path obey the SOAP Server field's rules; only the scheme and defaults differ.
  CResult<CStoreEndpoint> endpoint = CStoreEndpoint::Parse("https://" + std::string(strRest));
  if (!endpoint.IsOk()) return Refuse(strUrl, endpoint.Status().Message());
  url.m_strHost = endpoint.Value().m_strHost;
  url.m_nPort = endpoint.Value().m_nPort;
  if (!url.m_bSecure && !HasPort(strRest.substr(0, strRest.find('/')))) url.m_nPort = 80;
  url.m_strTarget = endpoint.Value().RequestPath("");
  return url;
}

std::string CWebSocketUrl::HostHeader() const {
  std::string strHost = m_strHost.find(':') != std::string::npos ? "[" + m_strHost + "]" : m_strHost;
  int nDefaultPort = m_bSecure ? 443 : 80;
  if (m_nPort != nDefaultPort) strHost += ":" + std::to_string(m_nPort);
  return strHost;
}
