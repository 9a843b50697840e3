#include "witsml/curltransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

namespace {

// The version is written once, in the project definition.
constexpr char kUserAgent[] = "QUORSYNC/" QUORVEL_VERSION;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CCurlHandleDeleter {
  void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
struct CCurlListDeleter {
  void operator()(curl_slist* p) const { curl_slist_free_all(p); }
};

// Where the reply body goes while libcurl reads it.
struct CReplySink {
  CURL* pCurl = nullptr;
  std::string* pBody = nullptr;
  long long nMaxBytes = 0;
  bool bTooLarge = false;
  bool bOutOfMemory = false;
  bool bReserved = false;
};

// Takes the decoded bytes as libcurl hands them over, so the limit holds while a compressed
// reply is being unpacked: decoding stops at the limit, not after it. Nothing may be thrown
// through libcurl: running out of memory stops the transfer too.
size_t WriteReply(char* pData, size_t nSize, size_t nCount, void* pUser) {
  auto* pSink = static_cast<CReplySink*>(pUser);
  size_t nBytes = nSize * nCount;
  std::string& strBody = *pSink->pBody;
  if (static_cast<long long>(strBody.size() + nBytes) > pSink->nMaxBytes) {
    pSink->bTooLarge = true;
    return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
  }
  try {
    if (!pSink->bReserved) {
      // One allocation for the whole answer when the store announces its length.
      pSink->bReserved = true;
      curl_off_t nLength = -1;
      if (curl_easy_getinfo(pSink->pCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength) == CURLE_OK &&
          nLength > 0 && nLength <= pSink->nMaxBytes)
        strBody.reserve(static_cast<size_t>(nLength));
    }
    // Growth by doubling, but never past the limit: the buffer stays within it.
    if (strBody.size() + nBytes > strBody.capacity()) {
      size_t nWanted = std::max(strBody.capacity() * 2, strBody.size() + nBytes);
      strBody.reserve(std::min(nWanted, static_cast<size_t>(pSink->nMaxBytes)));
    }
    strBody.append(pData, nBytes);
  } catch (const std::bad_alloc&) {
    pSink->bOutOfMemory = true;
    return 0;
  }
  return nBytes;
}

// Loopback never goes through a proxy: a proxy configured for the operator's network cannot
// reach a store on this machine. Other hosts follow the environment as the platform would.
std::string NoProxyList() {
  std::string strList = "localhost,127.0.0.1,::1";
  for (const char* pszName : {"NO_PROXY", "no_proxy"}) {
    const char* pszValue = std::getenv(pszName);
    if (pszValue != nullptr && *pszValue != '\0') {
      strList += ",";
      strList += pszValue;
      break;
    }
  }
  return strList;
}

std::string Url(const CHttpRequest& request) {
  bool bV6 = request.strHost.find(':') != std::string::npos;
  std::string strHost = bV6 ? "[" + request.strHost + "]" : request.strHost;
  std::string strPath = request.strPath.empty() ? "/" : request.strPath;
  return "https://" + strHost + ":" + std::to_string(request.nPort) + strPath;
}

std::string SizeText(long long nBytes) {
  constexpr long long kMegabyte = 1024LL * 1024;
  if (nBytes % kMegabyte == 0) return std::to_string(nBytes / kMegabyte) + " MB";
  return std::to_string(nBytes) + " bytes";
}

CStatus Failure(CURLcode code, const char* pszErrorBuffer) {
  std::string strText = (pszErrorBuffer != nullptr && *pszErrorBuffer != '\0')
                            ? pszErrorBuffer
                            : curl_easy_strerror(code);
  if (strText.size() > CCurlTransport::kMaxErrorText) strText.resize(CCurlTransport::kMaxErrorText);
  return CStatus::Error("HTTPS POST", strText);
}

}  // namespace

struct CCurlTransport::CHandle {
  std::unique_ptr<CURL, CCurlHandleDeleter> pCurl;
};

CCurlTransport::CCurlTransport(CStoreSettings settings) : m_settings(std::move(settings)) {
  InitCurlOnce();
}

CCurlTransport::~CCurlTransport() = default;

CHttpReply CCurlTransport::Post(const CHttpRequest& request) {
  CHttpReply reply;
  if (!m_pHandle) {
    m_pHandle = std::make_unique<CHandle>();
    m_pHandle->pCurl.reset(curl_easy_init());
  }
  if (!m_pHandle->pCurl) {
    m_pHandle.reset();
    reply.status = CStatus::Error("HTTPS POST", "the HTTP library could not start a request");
    return reply;
  }
  CURL* c = m_pHandle->pCurl.get();
  // Every option is set anew for each request; the reset keeps only the open connection, the TLS
  // session and the name cache.
  curl_easy_reset(c);
  char szError[CURL_ERROR_SIZE] = {};

  // Headers exactly as given; libcurl's own Accept and Expect are removed so only what the
  // store client chose goes out.
  curl_slist* pHeaders = nullptr;
  for (const std::string& strHeader : request.arrHeaders)
    pHeaders = curl_slist_append(pHeaders, strHeader.c_str());
  pHeaders = curl_slist_append(pHeaders, "Accept:");
  pHeaders = curl_slist_append(pHeaders, "Expect:");
  std::unique_ptr<curl_slist, CCurlListDeleter> pHeaderList(pHeaders);

  CReplySink sink{c, &reply.strBody, m_settings.nMaxReplyBytes};
  std::string strUrl = Url(request);
  std::string strNoProxy = NoProxyList();

  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, szError);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_URL, strUrl.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_NOPROXY, strNoProxy.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.strBody.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.strBody.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, pHeaders);
  SetTlsOptions(c);
  std::string strOrigin = request.strHost + ":" + std::to_string(request.nPort);
  bool bCredentials = SetCredentials(c, request, strOrigin);
  SetLimits(c);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteReply);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

  CURLcode code = curl_easy_perform(c);
  // A kept connection the store closed meanwhile fails the request before any answer: it is
  // tried once more on a fresh connection. A failure on a connection made for this request is
  // the store's or the network's own and is reported as it is.
  long nNewConnections = 0;
  curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &nNewConnections);
  bool bStale = nNewConnections == 0 && !sink.bTooLarge &&
                (code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING);
  if (bStale) {
    reply.strBody.clear();
    sink.bReserved = false;
    szError[0] = '\0';
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    code = curl_easy_perform(c);
  }
  if (CStatus status = Outcome(code, sink.bOutOfMemory, sink.bTooLarge, szError); !status.IsOk()) {
    std::string().swap(reply.strBody);
    reply.status = status;
    return reply;
  }
  ReadReplyInfo(c, bCredentials, strOrigin, reply);
  return reply;
}

void CCurlTransport::SetTlsOptions(void* c) const {
  // Verification is never switched off; a private CA is added, not substituted for checks.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (m_settings.strCaBundle.empty()) return;
  char* pszDefaultCaPath = nullptr;
  curl_easy_getinfo(c, CURLINFO_CAPATH, &pszDefaultCaPath);
  // CAPATH copies the text it is given, so the local string may end here.
  std::string strCaPath = pszDefaultCaPath != nullptr ? pszDefaultCaPath : "/etc/ssl/certs";
  curl_easy_setopt(c, CURLOPT_CAINFO, m_settings.strCaBundle.c_str());
  curl_easy_setopt(c, CURLOPT_CAPATH, strCaPath.c_str());
}

bool CCurlTransport::SetCredentials(void* c, const CHttpRequest& request, const std::string& strOrigin) const {
  // Credentials travel only inside TLS (the protocol is fixed to https). A store that asked for
  // Basic once gets them at once; otherwise libcurl first learns which scheme the store asks.
  bool bCredentials = !request.strUserID.empty() || !request.strPassword.empty();
  if (!bCredentials) return false;
  long nAuth = strOrigin == m_strBasicOrigin ? static_cast<long>(CURLAUTH_BASIC)
                                             : static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST);
  curl_easy_setopt(c, CURLOPT_HTTPAUTH, nAuth);
  curl_easy_setopt(c, CURLOPT_USERNAME, request.strUserID.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, request.strPassword.c_str());
  return true;
}

void CCurlTransport::SetLimits(void* c) const {
  // Operators leave the program running for days; a store that never answers must not hold it,
  // and neither may one that keeps a reply alive a byte at a time: the overall deadline.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, m_settings.nConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, m_settings.nStallTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, m_settings.nRequestTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_settings.nMaxReplyBytes));
  // libcurl hands the decoded bytes to WriteReply, so the size limit holds for the decoded reply.
  if (m_settings.bCompressReplies) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
}

CStatus CCurlTransport::Outcome(int nCurlCode, bool bOutOfMemory, bool bTooLarge, const char* pszError) const {
  auto code = static_cast<CURLcode>(nCurlCode);
  if (bOutOfMemory) return CStatus::Error("HTTPS POST", "not enough memory for the reply");
  if (code == CURLE_FILESIZE_EXCEEDED || bTooLarge)
    return CStatus::Error("HTTPS POST", "the reply is larger than the limit of " + SizeText(m_settings.nMaxReplyBytes));
  if (code != CURLE_OK) return Failure(code, pszError);
  return CStatus::Ok();
}

void CCurlTransport::ReadReplyInfo(void* c, bool bCredentials, const std::string& strOrigin, CHttpReply& reply) {
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.nHttpStatus);
  if (bCredentials) {
    long nOffered = 0;
    curl_easy_getinfo(c, CURLINFO_HTTPAUTH_AVAIL, &nOffered);
    if (reply.nHttpStatus == 401)
      m_strBasicOrigin.clear();  // refused: ask again how to authenticate next time
    else if (nOffered == static_cast<long>(CURLAUTH_BASIC))  // Digest, when offered too, keeps its negotiation
      m_strBasicOrigin = strOrigin;
  }
  char* pszContentType = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &pszContentType) == CURLE_OK && pszContentType != nullptr)
    reply.strContentType = pszContentType;
}

std::string CCurlTransport::LibraryVersion() {
  const curl_version_info_data* pInfo = curl_version_info(CURLVERSION_NOW);
  if (pInfo == nullptr || pInfo->version == nullptr) return {};
  std::string strVersion = pInfo->version;
  if (pInfo->ssl_version != nullptr) strVersion += std::string(" (") + pInfo->ssl_version + ")";
  return strVersion;
}
