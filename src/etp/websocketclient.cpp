#include "etp/websocketclient.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <optional>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <type_traits>

#include "etp/websocketurl.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The version is written once, in the project definition; the same agent as the SOAP requests.
constexpr char kUserAgent[] = "QUORSYNC/" QUORVEL_VERSION;
// The handlers of operations a failure cut short finish at once; this only bounds a stuck timer.
constexpr auto kDrainLimit = std::chrono::milliseconds(500);
// A message comes in pieces of at most this size (the buffer grows by them up to the limit).
constexpr size_t kReadPiece = 64 * 1024;

constexpr char kConnect[] = "WebSocket connect";
constexpr char kSend[] = "WebSocket send";
constexpr char kReceive[] = "WebSocket receive";
constexpr char kClose[] = "WebSocket close";

std::string Base64(std::string_view strBytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string strOut;
  strOut.reserve((strBytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < strBytes.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(strBytes[i]) << 16 | static_cast<unsigned char>(strBytes[i + 1]) << 8 |
                 static_cast<unsigned char>(strBytes[i + 2]);
    for (int nShift : {18, 12, 6, 0}) strOut += kDigits[(n >> nShift) & 63];
  }
  if (i < strBytes.size()) {
    unsigned n = static_cast<unsigned char>(strBytes[i]) << 16;
    if (i + 1 < strBytes.size()) n |= static_cast<unsigned char>(strBytes[i + 1]) << 8;
    strOut += kDigits[(n >> 18) & 63];
    strOut += kDigits[(n >> 12) & 63];
    strOut += i + 1 < strBytes.size() ? kDigits[(n >> 6) & 63] : '=';
    strOut += '=';
  }
  return strOut;
}

bool HasLineBreak(std::string_view str) { return str.find_first_of("\r\n") != std::string_view::npos; }

std::string SizeText(long long nBytes) {
  constexpr long long kMegabyte = 1024LL * 1024;
  if (nBytes % kMegabyte == 0) return std::to_string(nBytes / kMegabyte) + " MB";
  return std::to_string(nBytes) + " bytes";
}

// The Authorization header of the upgrade, "" for none; a credential that could end the header
// early is refused rather than sent.
CResult<std::string> AuthorizationHeader(const CWebSocketSettings& settings) {
  if (!settings.strBearerToken.empty()) {
    if (HasLineBreak(settings.strBearerToken))
      return CStatus::Error(kConnect, "the bearer token holds a line break");
    return "Bearer " + settings.strBearerToken;
  }
  if (settings.strUserID.empty() && settings.strPassword.empty()) return std::string();
  if (settings.strUserID.find(':') != std::string::npos)
    return CStatus::Error(kConnect, "a user name for Basic authentication cannot hold ':'");
  return "Basic " + Base64(settings.strUserID + ":" + settings.strPassword);
}

// Peer gone without a closing handshake: TCP end, reset, or TLS cut without its close notify.
bool IsDrop(const beast::error_code& ec) {
  return ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::connection_aborted ||
         ec == asio::error::broken_pipe || ec == asio::ssl::error::stream_truncated ||
         ec == websocket::error::closed;
}

std::string DropText(const beast::error_code& ec) {
  if (ec == websocket::error::closed) return "the store closed the connection";
  return "the store dropped the connection (" + ec.message() + ")";
}

}  // namespace

// The I/O context everything runs on, and the flag Cancel() raises; the only state two threads share.
struct CWebSocketClient::CLoop {
  asio::io_context ioc;
  std::atomic<bool> bCancelled{false};
  std::optional<asio::ssl::context> pTls;  // made by Connect for wss://
};

// The connection behind the client's calls, whatever carries it (TLS or, when allowed, plain TCP).
class CWebSocketClient::CEngine {
 public:
  virtual ~CEngine() = default;
  virtual CStatus Connect(const CWebSocketUrl& url) = 0;
  virtual CStatus Send(std::string_view strMessage) = 0;
  virtual CWebSocketReceive Receive(std::chrono::milliseconds wait) = 0;
  virtual CStatus Close() = 0;
  virtual bool IsOpen() const = 0;
};

template <class TNextLayer>
class CWebSocketClient::CEngineOn final : public CWebSocketClient::CEngine {
  static constexpr bool kTls = !std::is_same_v<TNextLayer, beast::tcp_stream>;

 public:
  CEngineOn(CLoop& loop, const CWebSocketSettings& settings, asio::ssl::context* pTls)
      : m_loop(loop), m_settings(settings), m_resolver(loop.ioc), m_ws(MakeStream(loop, pTls)) {}

  ~CEngineOn() override { Abort(); }

  CStatus Connect(const CWebSocketUrl& url) override;
  CStatus Send(std::string_view strMessage) override;
  CWebSocketReceive Receive(std::chrono::milliseconds wait) override;
  CStatus Close() override;
  bool IsOpen() const override { return m_bOpen; }

 private:
  enum class EWait { kDone, kTimedOut, kCancelled };

  static websocket::stream<TNextLayer> MakeStream(CLoop& loop, asio::ssl::context* pTls) {
    if constexpr (kTls)
      return websocket::stream<TNextLayer>(loop.ioc, *pTls);
    else
      return websocket::stream<TNextLayer>(loop.ioc);
  }

  // Runs the I/O until bDone is set, the deadline passes or Cancel() is called.
  EWait RunUntil(const bool& bDone, Clock::time_point deadline) {
    while (!bDone) {
      // restart before the flag is read: a Cancel() after the read then stops the run below.
      m_loop.ioc.restart();
      if (m_loop.bCancelled) return EWait::kCancelled;
      // Past the deadline, what is ready still runs: a zero wait makes progress without blocking.
      size_t nRun = Clock::now() < deadline ? m_loop.ioc.run_one_until(deadline) : m_loop.ioc.poll_one();
      if (nRun == 0) {
        if (m_loop.bCancelled) return EWait::kCancelled;
        if (!bDone) return EWait::kTimedOut;  // the deadline (nothing pending cannot leave bDone unset)
      }
    }
    return EWait::kDone;
  }

  // Drops the connection without a word and lets the operations it cut short finish, so no
  // handler outlives the engine.
  void Abort() {
    m_bOpen = false;
    beast::error_code ec;
    m_resolver.cancel();
    beast::get_lowest_layer(m_ws).socket().close(ec);
    auto limit = Clock::now() + kDrainLimit;
    while (m_nPending > 0 && Clock::now() < limit) {
      m_loop.ioc.restart();
      m_loop.ioc.run_one_until(limit);
    }
  }

  void BeginStep() {
    ++m_nPending;
    m_bStepDone = false;
    m_stepError = {};
  }
  void EndStep(const beast::error_code& ec) {
    --m_nPending;
    m_bStepDone = true;
    m_stepError = ec;
  }

  CStatus Fail(const char* pszContext, std::string strReason, EStatusKind eKind = EStatusKind::Failed) {
    Abort();
    return CStatus::Error(pszContext, strReason, eKind);
  }

  CStatus WaitFailure(const char* pszContext, EWait eWait, const std::string& strStep) {
    if (eWait == EWait::kCancelled) return Fail(pszContext, "cancelled", EStatusKind::Cancelled);
    return Fail(pszContext, "no answer within " + std::to_string(m_settings.nConnectTimeoutSeconds) + " s (" +
                                strStep + ")", EStatusKind::Transient);
  }

  // Reads the message under way piece by piece, so a message over the limit is caught after at
  // most one piece more, whatever length its frames announce.
  void ReadMore() {
    ++m_nPending;
    m_ws.async_read_some(m_readBuffer, kReadPiece, [this](beast::error_code ec, size_t) {
      --m_nPending;
      if (!ec && static_cast<long long>(m_readBuffer.size()) > m_settings.nMaxMessageBytes) {
        m_bTooLarge = true;
      } else if (!ec && !m_ws.is_message_done()) {
        ReadMore();
        return;
      }
      m_bReadDone = true;
      m_readError = ec;
    });
  }

  CStatus SetUpTls(const CWebSocketUrl& url);
  CStatus TlsFailure(const beast::error_code& ec);
  CStatus Upgrade(const CWebSocketUrl& url, const std::string& strAuthorization, Clock::time_point deadline);
  CWebSocketReceive Ended(CStatus status, int nCloseCode = 0) {
    CWebSocketReceive result;
    result.eKind = CWebSocketReceive::EKind::kEnded;
    result.status = std::move(status);
    result.nCloseCode = nCloseCode;
    return result;
  }

  CLoop& m_loop;
  const CWebSocketSettings& m_settings;
  tcp::resolver m_resolver;
  websocket::stream<TNextLayer> m_ws;
  bool m_bOpen = false;
  int m_nPending = 0;  // operations whose handler has not run yet
  std::string m_strEndpoint;  // "host:port", for the reasons

  // The step of Connect, Send or Close under way. Members, not locals: a handler that a failure
  // cut short may still run after the call returned.
  bool m_bStepDone = false;
  beast::error_code m_stepError;
  tcp::resolver::results_type m_endpoints;
  websocket::response_type m_response;

  // The read that stays under way between Receive calls until a message completes it.
  beast::flat_buffer m_readBuffer;
  bool m_bReading = false;
  bool m_bReadDone = false;
  bool m_bTooLarge = false;
  beast::error_code m_readError;
};

template <class TNextLayer>
CStatus CWebSocketClient::CEngineOn<TNextLayer>::Connect(const CWebSocketUrl& url) {
  CResult<std::string> authorization = AuthorizationHeader(m_settings);
  if (!authorization.IsOk()) return authorization.Status();
  auto deadline = Clock::now() + std::chrono::seconds(m_settings.nConnectTimeoutSeconds);
  m_strEndpoint = url.HostHeader();

  // Name lookup.
  BeginStep();
  m_resolver.async_resolve(url.m_strHost, std::to_string(url.m_nPort),
                           [this](beast::error_code ec, tcp::resolver::results_type endpoints) {
                             m_endpoints = std::move(endpoints);
                             EndStep(ec);
                           });
  if (EWait eWait = RunUntil(m_bStepDone, deadline); eWait != EWait::kDone)
    return WaitFailure(kConnect, eWait, "name lookup");
  if (m_stepError)
    return Fail(kConnect, "the name \"" + url.m_strHost + "\" could not be looked up: " + m_stepError.message(), EStatusKind::Transient);

  // TCP.
  BeginStep();
  beast::get_lowest_layer(m_ws).async_connect(m_endpoints,
                                              [this](beast::error_code ec, const tcp::endpoint&) { EndStep(ec); });
  if (EWait eWait = RunUntil(m_bStepDone, deadline); eWait != EWait::kDone)
    return WaitFailure(kConnect, eWait, "TCP connect");
  if (m_stepError) return Fail(kConnect, "no connection to " + m_strEndpoint + ": " + m_stepError.message(), EStatusKind::Transient);

  // TLS.
  if constexpr (kTls) {
    if (CStatus status = SetUpTls(url); !status.IsOk()) return Fail(kConnect, status.Message());
    BeginStep();
    m_ws.next_layer().async_handshake(asio::ssl::stream_base::client, [this](beast::error_code ec) { EndStep(ec); });
    if (EWait eWait = RunUntil(m_bStepDone, deadline); eWait != EWait::kDone)
      return WaitFailure(kConnect, eWait, "TLS handshake");
    if (m_stepError) return TlsFailure(m_stepError);
  }
  return Upgrade(url, authorization.Value(), deadline);
}

template <class TNextLayer>
CStatus CWebSocketClient::CEngineOn<TNextLayer>::SetUpTls(const CWebSocketUrl& url) {
  SSL* pSsl = m_ws.next_layer().native_handle();
  beast::error_code ec;
  asio::ip::make_address(url.m_strHost, ec);
  bool bAddress = !ec;
  if (bAddress) {
    // An address is checked against the certificate's IP entries, and is sent as no server name.
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(pSsl), url.m_strHost.c_str()) != 1)
      return CStatus::Error(kConnect, "the address cannot be checked against a certificate");
  } else {
    if (SSL_set_tlsext_host_name(pSsl, url.m_strHost.c_str()) != 1 || SSL_set1_host(pSsl, url.m_strHost.c_str()) != 1)
      return CStatus::Error(kConnect, "the host name cannot be checked against a certificate");
    // A wildcard stands for one label only; no partial wildcards.
    SSL_set_hostflags(pSsl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  }
  return CStatus::Ok();
}

template <class TNextLayer>
CStatus CWebSocketClient::CEngineOn<TNextLayer>::TlsFailure(const beast::error_code& ec) {
  if constexpr (kTls) {
    long nVerify = SSL_get_verify_result(m_ws.next_layer().native_handle());
    if (nVerify != X509_V_OK)
      return Fail(kConnect, "the certificate of " + m_strEndpoint +
                                " is not trusted: " + X509_verify_cert_error_string(nVerify));
  }
  return Fail(kConnect, "TLS handshake with " + m_strEndpoint + " failed: " + ec.message());
}

template <class TNextLayer>
CStatus CWebSocketClient::CEngineOn<TNextLayer>::Upgrade(const CWebSocketUrl& url, const std::string& strAuthorization,
                                                          Clock::time_point deadline) {
  // Our own deadline bounds the handshake; Beast's idle limit and pings watch the open connection.
  websocket::stream_base::timeout timeouts;
  timeouts.handshake_timeout = std::chrono::seconds(m_settings.nConnectTimeoutSeconds);
  timeouts.idle_timeout = std::chrono::seconds(m_settings.nIdleTimeoutSeconds);
  timeouts.keep_alive_pings = true;
  m_ws.set_option(timeouts);
  std::string strSubprotocol = m_settings.strSubprotocol;
  m_ws.set_option(websocket::stream_base::decorator([strSubprotocol, strAuthorization](websocket::request_type& req) {
    req.set(beast::http::field::user_agent, kUserAgent);
    if (!strSubprotocol.empty()) req.set(beast::http::field::sec_websocket_protocol, strSubprotocol);
    if (!strAuthorization.empty()) req.set(beast::http::field::authorization, strAuthorization);
  }));
  // The limit is ours (ReadMore): Beast's own would fail the connection with its closing handshake
  // and report how that went, not that the message was too large.
  m_ws.read_message_max(0);
  m_ws.binary(true);

  BeginStep();
  m_ws.async_handshake(m_response, url.HostHeader(), url.m_strTarget, [this](beast::error_code ec) { EndStep(ec); });
  if (EWait eWait = RunUntil(m_bStepDone, deadline); eWait != EWait::kDone) return WaitFailure(kConnect, eWait, "upgrade");
  const websocket::response_type& response = m_response;
  beast::error_code ec = m_stepError;
  if (ec == websocket::error::upgrade_declined || (ec && response.result_int() != 0 && response.result_int() != 101)) {
    // A request the endpoint will never take (wrong path, credentials refused, forbidden) is a
    // refusal; a busy or failing server (5xx, 429...) may take it later.
    const unsigned nHttp = response.result_int();
    const bool bRefusal = nHttp == 400 || nHttp == 401 || nHttp == 403 || nHttp == 404;
    return Fail(kConnect, "the store refused the WebSocket upgrade with HTTP " + std::to_string(nHttp) + " " +
                              std::string(response.reason()),
                bRefusal ? EStatusKind::Refused : EStatusKind::Transient);
  }
  if (ec) return Fail(kConnect, "the WebSocket upgrade with " + m_strEndpoint + " failed: " + ec.message());
  std::string strAnswered(response[beast::http::field::sec_websocket_protocol]);
  if (!m_settings.strSubprotocol.empty() && strAnswered != m_settings.strSubprotocol) {
    return Fail(kConnect, "the store did not accept the subprotocol " + m_settings.strSubprotocol +
                              (strAnswered.empty() ? " (it named none)" : " (it named \"" + strAnswered + "\")"));
  }
  m_bOpen = true;
  return CStatus::Ok();
}

template <class TNextLayer>
CStatus CWebSocketClient::CEngineOn<TNextLayer>::Send(std::string_view strMessage) {
  if (!m_bOpen) return CStatus::Error(kSend, "the connection is not open");
  BeginStep();
  m_ws.async_write(asio::buffer(strMessage.data(), strMessage.size()),
                   [this](beast::error_code ec, size_t) { EndStep(ec); });
  auto deadline = Clock::now() + std::chrono::seconds(m_settings.nSendTimeoutSeconds);
  EWait eWait = RunUntil(m_bStepDone, deadline);
  beast::error_code ec = m_stepError;
  if (eWait == EWait::kCancelled) return Fail(kSend, "cancelled", EStatusKind::Cancelled);
  if (eWait == EWait::kTimedOut)
    return Fail(kSend, "the store took nothing for " + std::to_string(m_settings.nSendTimeoutSeconds) + " s", EStatusKind::Transient);
  if (ec) return Fail(kSend, IsDrop(ec) ? DropText(ec) : ec.message(), EStatusKind::Transient);
  return CStatus::Ok();
}

template <class TNextLayer>
CWebSocketReceive CWebSocketClient::CEngineOn<TNextLayer>::Receive(std::chrono::milliseconds wait) {
  if (!m_bOpen) return Ended(CStatus::Error(kReceive, "the connection is not open"));
  if (!m_bReading) {
    m_bReading = true;
    m_bReadDone = false;
    m_bTooLarge = false;
    ReadMore();
  }
  EWait eWait = RunUntil(m_bReadDone, Clock::now() + wait);
  if (eWait == EWait::kCancelled) return Ended(Fail(kReceive, "cancelled", EStatusKind::Cancelled));
  if (eWait == EWait::kTimedOut) return CWebSocketReceive{};
  m_bReading = false;
  beast::error_code ec = m_readError;
  if (m_bTooLarge)
    return Ended(Fail(kReceive, "the store sent a message larger than the limit of " + SizeText(m_settings.nMaxMessageBytes)));
  if (ec == beast::error::timeout)
    return Ended(Fail(kReceive, "the store sent nothing, not even an answer to a ping, for " +
                                    std::to_string(m_settings.nIdleTimeoutSeconds) + " s", EStatusKind::Transient));
  if (ec == websocket::error::closed) {
    const websocket::close_reason& reason = m_ws.reason();
    std::string strText = DropText(ec) + " (code " + std::to_string(reason.code);
    if (!reason.reason.empty()) strText += ": " + std::string(reason.reason.c_str());
    return Ended(Fail(kReceive, strText + ")", EStatusKind::Transient), reason.code);
  }
  if (ec) return Ended(Fail(kReceive, IsDrop(ec) ? DropText(ec) : ec.message(), EStatusKind::Transient));
  CWebSocketReceive result;
  result.eKind = CWebSocketReceive::EKind::kMessage;
  result.strMessage = beast::buffers_to_string(m_readBuffer.data());
  m_readBuffer.clear();
  return result;
}

template <class TNextLayer>
CStatus CWebSocketClient::CEngineOn<TNextLayer>::Close() {
  if (!m_bOpen) return CStatus::Ok();
  BeginStep();
  m_ws.async_close(websocket::close_code::normal, [this](beast::error_code ec) { EndStep(ec); });
  auto deadline = Clock::now() + std::chrono::seconds(m_settings.nConnectTimeoutSeconds);
  EWait eWait = RunUntil(m_bStepDone, deadline);
  beast::error_code ec = m_stepError;
  // A read still under way ends with the store's close; it needs no further wait.
  if (eWait == EWait::kCancelled) return Fail(kClose, "cancelled", EStatusKind::Cancelled);
  if (eWait == EWait::kTimedOut)
    return Fail(kClose, "the store did not answer the close within " + std::to_string(m_settings.nConnectTimeoutSeconds) + " s");
  if (ec && ec != websocket::error::closed) return Fail(kClose, IsDrop(ec) ? DropText(ec) : ec.message());
  Abort();
  return CStatus::Ok();
}

// ---------------------------------------------------------------------------------------------

CWebSocketClient::CWebSocketClient(CWebSocketSettings settings)
    : m_settings(std::move(settings)), m_pLoop(std::make_unique<CLoop>()) {}

CWebSocketClient::~CWebSocketClient() = default;

CStatus CWebSocketClient::Connect(std::string_view strUrl) {
  if (m_pEngine) return CStatus::Error(kConnect, "already connected once; a new connection takes a new client");
  if (m_pLoop->bCancelled) return CStatus::Cancelled(kConnect);
  CResult<CWebSocketUrl> url = CWebSocketUrl::Parse(strUrl, m_settings.bAllowPlain);
  if (!url.IsOk()) return url.Status();
  if (!url.Value().m_bSecure) {
    m_pEngine = std::make_unique<CEngineOn<beast::tcp_stream>>(*m_pLoop, m_settings, nullptr);
    return m_pEngine->Connect(url.Value());
  }

  // The trust of the SOAP transport: the system's CAs, plus the CA bundle when one is set (added,
  // not substituted); verification is never switched off. TLS 1.2 at least.
  m_pLoop->pTls.emplace(asio::ssl::context::tls_client);
  asio::ssl::context& tls = *m_pLoop->pTls;
  beast::error_code ec;
  tls.set_verify_mode(asio::ssl::verify_peer, ec);
  if (!ec) tls.set_default_verify_paths(ec);
  if (ec) return CStatus::Error(kConnect, "the system's certificates could not be read: " + ec.message());
  if (!m_settings.strCaBundle.empty()) {
    tls.load_verify_file(m_settings.strCaBundle, ec);
    if (ec) return CStatus::Error(kConnect, "the CA bundle " + m_settings.strCaBundle + " could not be read: " + ec.message());
  }
  SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
  m_pEngine = std::make_unique<CEngineOn<beast::ssl_stream<beast::tcp_stream>>>(*m_pLoop, m_settings, &tls);
  return m_pEngine->Connect(url.Value());
}

CStatus CWebSocketClient::Send(std::string_view strMessage) {
  if (!m_pEngine) return CStatus::Error(kSend, "the connection is not open");
  return m_pEngine->Send(strMessage);
}

CWebSocketReceive CWebSocketClient::Receive(std::chrono::milliseconds wait) {
  if (m_pEngine) return m_pEngine->Receive(wait);
  CWebSocketReceive result;
  result.eKind = CWebSocketReceive::EKind::kEnded;
  result.status = CStatus::Error(kReceive, "the connection is not open");
  return result;
}

CStatus CWebSocketClient::Close() { return m_pEngine ? m_pEngine->Close() : CStatus::Ok(); }

void CWebSocketClient::Cancel() {
  m_pLoop->bCancelled = true;
  m_pLoop->ioc.stop();
}

bool CWebSocketClient::IsOpen() const { return m_pEngine && m_pEngine->IsOpen(); }
