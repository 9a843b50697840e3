// CCurlTransport: the HTTPS transport on libcurl. One fresh handle per request, so nothing (no
// connection, cookie or cache) outlives a call; certificates are always verified; credentials go
// to libcurl's HTTP authentication, which answers a Basic or Digest challenge. It keeps a copy
// of the settings it is given. Not thread-safe: one request at a time per object.
#pragma once

#include "witsml/httptransport.h"
#include "witsml/storesettings.h"

class CCurlTransport : public CHttpTransport {
 public:
  explicit CCurlTransport(CStoreSettings settings);

  // Fails (status not OK, message at most kMaxErrorText characters, libcurl's own words) when no
  // HTTP answer could be had: name resolution, connection, certificate, time-out, a dropped
  // connection, a reply larger than the size cap. An HTTP status of any kind is not a failure.
  CHttpReply Post(const CHttpRequest& request) override;

  // The error file has always held at most this many characters of a failure text.
  static constexpr size_t kMaxErrorText = 259;

 private:
  CStoreSettings m_settings;
};
