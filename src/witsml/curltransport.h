// CCurlTransport: the HTTPS transport on libcurl. It keeps one handle for the life of the store
// session, so requests reuse the open connection and the TLS session instead of paying a
// handshake each; a connection the store dropped meanwhile is replaced transparently (libcurl
// retries a request once on a fresh connection when a kept one turns out dead). Nothing else
// (cookies, redirects) outlives a call. Certificates are always verified. Credentials go to
// libcurl's HTTP authentication, which answers a Basic or Digest challenge; once a store has asked
// for Basic, later requests to the same host and port carry the credentials at once (always over
// TLS) instead of collecting a 401 first. Replies may come compressed (a setting); the size limit
// holds for the decoded reply. It keeps a copy of the settings it is given. Not thread-safe: one
// request at a time per object.
#pragma once

#include <memory>
#include <string>

#include "witsml/httptransport.h"
#include "witsml/storesettings.h"

class CCurlTransport : public CHttpTransport {
 public:
  explicit CCurlTransport(CStoreSettings settings);
  ~CCurlTransport() override;

  // Fails (status not OK, message at most kMaxErrorText characters, libcurl's own words) when no
  // HTTP answer could be had: name resolution, connection, certificate, time-out, a dropped
  // connection, a reply larger than the size cap. An HTTP status of any kind is not a failure.
  CHttpReply Post(const CHttpRequest& request) override;

  // The versions of libcurl and its TLS library in use ("8.4.0 (OpenSSL/3.0.11)").
  static std::string LibraryVersion();

  // The error file has always held at most this many characters of a failure text.
  static constexpr size_t kMaxErrorText = 259;

 private:
  struct CHandle;
  // The parts of a request's set-up and reading, on the libcurl handle of the request under way
  // (the library's handle type is void*, so this header needs none of its own).
  void SetTlsOptions(void* pCurl) const;
  bool SetCredentials(void* pCurl, const CHttpRequest& request, const std::string& strOrigin) const;  // true when sent
  void SetLimits(void* pCurl) const;
  // How the transfer ended (a libcurl result code), as the operator reads it; OK when an answer came
  // whole.
  CStatus Outcome(int nCurlCode, bool bOutOfMemory, bool bTooLarge, const char* pszError) const;
  void ReadReplyInfo(void* pCurl, bool bCredentials, const std::string& strOrigin, CHttpReply& reply);

  CStoreSettings m_settings;
  std::unique_ptr<CHandle> m_pHandle;  // made at the first request
  // "host:port" of the store that asked for Basic authentication, "" until one did.
  std::string m_strBasicOrigin;
};
