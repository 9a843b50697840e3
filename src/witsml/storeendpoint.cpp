#include "witsml/storeendpoint.h"

#include "common/textutil.h"

namespace {

constexpr std::string_view kHttpsScheme = "https://";

bool IsHostNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

bool IsV6AddressChar(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
         c == '.';
}

// Printable ASCII except blank and '#': the path goes into the request line as it stands.
bool IsPathChar(char c) { return c > ' ' && c < 0x7f && c != '#'; }

CStatus Refuse(std::string_view strServer, std::string_view strReason) {
  return CStatus::Error("Server \"" + std::string(strServer) + "\"", strReason);
}

}  // namespace

CResult<CStoreEndpoint> CStoreEndpoint::Parse(std::string_view strServer) {
  std::string_view strRest = TrimWhitespace(strServer);
  if (strRest.empty()) return Refuse(strServer, "no store server given");

  CStoreEndpoint endpoint;
  // Without "://" the whole text is host and port, so "store.example/witsml" is not split into a
  // path; the host-name check refuses its '/'.
  size_t nScheme = strRest.find("://");
  if (nScheme != std::string_view::npos) {
    if (!EqualsNoCase(strRest.substr(0, nScheme + 3), kHttpsScheme))
      return Refuse(strServer, "only https:// addresses are supported");
    strRest.remove_prefix(nScheme + 3);
    size_t nSlash = strRest.find('/');
    if (nSlash != std::string_view::npos) {
      endpoint.m_strPath = strRest.substr(nSlash);
      strRest = strRest.substr(0, nSlash);
      for (char c : endpoint.m_strPath)
        if (!IsPathChar(c)) return Refuse(strServer, "the path holds a character a URL cannot carry");
      // A bare "/" counts as no path, so RequestPath falls back to the kept object path.
      if (endpoint.m_strPath == "/") endpoint.m_strPath.clear();
    }
  }
  // This runs after the path is split off, so an '@' inside a URL path is allowed; only the host
  // and port part is searched.
  if (strRest.find('@') != std::string_view::npos)
    return Refuse(strServer, "user names go in the Userid field, not in the server address");

  // Host, then an optional ":port".
  std::string_view strPort;
  if (!strRest.empty() && strRest.front() == '[') {
    size_t nClose = strRest.find(']');
    if (nClose == std::string_view::npos) return Refuse(strServer, "unclosed '[' in the address");
    endpoint.m_strHost = strRest.substr(1, nClose - 1);
    for (char c : endpoint.m_strHost)
      if (!IsV6AddressChar(c)) return Refuse(strServer, "not an IPv6 address between '[' and ']'");
    strRest.remove_prefix(nClose + 1);
    if (!strRest.empty() && strRest.front() != ':')
      return Refuse(strServer, "unexpected text after ']'");
    // "[::1]:" leaves ":", of size 1, which is refused below; "[::1]" leaves nothing and keeps
    // port 443.
    if (!strRest.empty()) strPort = strRest.substr(1);
    if (strRest.size() == 1) return Refuse(strServer, "empty port after ':'");
  } else {
    size_t nColon = strRest.find(':');
    endpoint.m_strHost = strRest.substr(0, nColon);
    if (nColon != std::string_view::npos) {
      strPort = strRest.substr(nColon + 1);
      if (strPort.empty()) return Refuse(strServer, "empty port after ':'");
    }
    for (char c : endpoint.m_strHost)
      if (!IsHostNameChar(c)) return Refuse(strServer, "the host name holds a character a host name cannot");
  }
  if (endpoint.m_strHost.empty()) return Refuse(strServer, "no host name");

  if (!strPort.empty()) {
    long nPort = 0;
    // Checking the limit after each digit keeps nPort small however many digits are typed: "70000"
    // is refused at its fifth digit, and "0" or "000" end at zero and are refused below.
    for (char c : strPort) {
      if (c < '0' || c > '9') return Refuse(strServer, "the port must be a number from 1 to 65535");
      nPort = nPort * 10 + (c - '0');
      if (nPort > 65535) return Refuse(strServer, "the port must be a number from 1 to 65535");
    }
    if (nPort == 0) return Refuse(strServer, "the port must be a number from 1 to 65535");
    endpoint.m_nPort = static_cast<int>(nPort);
  }
  return endpoint;
}

std::string CStoreEndpoint::RequestPath(const std::string& strObjectPath) const {
  if (!m_strPath.empty()) return m_strPath;
  if (!strObjectPath.empty()) return strObjectPath;
  return "/";
}
