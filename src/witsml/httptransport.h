// CHttpTransport: the seam between the store client and HTTPS. One synchronous POST per call; a
// transport may keep its connection open between calls (CCurlTransport does, for the TLS session)
// but no call depends on an earlier one. The real one is CCurlTransport; tests also use fakes that
// record the request and answer from a script. Not thread-safe; one request at a time.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"

struct CHttpRequest {
  std::string strHost;       // host name or address, no scheme, no port
  int nPort = 443;
  std::string strPath;       // "/" when the store is served at the root
  std::string strUserID;     // handed to HTTP authentication, never put in a header by hand
  std::string strPassword;
  std::vector<std::string> arrHeaders;  // "Name:value" lines, sent as given
  std::string strBody;
};

struct CHttpReply {
  CStatus status;       // failure below HTTP (name, connection, TLS, time-out, size limit)
  long nHttpStatus = 0; // valid when status.IsOk()
  std::string strContentType;  // the Content-Type header as sent; "" when there was none
  std::string strBody;         // the bytes as sent; CReplyText makes text of them
};

class CHttpTransport {
 public:
  virtual ~CHttpTransport() = default;
  // Sends the request over HTTPS and reads the whole reply. Redirects are not followed.
  virtual CHttpReply Post(const CHttpRequest& request) = 0;
};
