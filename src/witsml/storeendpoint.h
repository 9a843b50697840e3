// CStoreEndpoint: where a request goes, read from the operator's Server field. A bare host name
// is the classic form (HTTPS on port 443); "host:port", "[v6-address]:port" and an "https://" URL
// with a path are accepted too, as many stores serve at a path of their own. Plain value; any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

class CStoreEndpoint {
 public:
  // Reads a Server field. Fails, with the reason, on an empty field, a scheme other than https,
  // credentials inside the URL, a port that is not 1..65535, or characters that cannot stand in a
  // host name or path (so nothing the operator types can change the request line).
  static CResult<CStoreEndpoint> Parse(std::string_view strServer);

  // The request path: the URL's own path when the field gave one, else strObjectPath (the path
  // the store client keeps between requests), else the root.
  std::string RequestPath(const std::string& strObjectPath) const;

  std::string m_strHost;      // name or address; a v6 address without brackets
  int m_nPort = 443;
  std::string m_strPath;      // path given in the field, empty when none
};
