// The WebSocket transport against a real peer in another process (wspeer.py on Debian's
// python3-websockets, TLS with the test store's CA): messages of every frame-length form both ways,
// fragments joined, credentials, certificate and host-name checks, refused upgrades and subprotocols,
// drops, oversized messages, waits that end, Cancel from another thread and the closing handshake.
#include "etp/websocketclient.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <thread>

#include "childprocess.h"
#include "tempdir.h"
#include "testcertificates.h"

namespace {

using namespace std::chrono_literals;
using EKind = CWebSocketReceive::EKind;

// The peer, started once for the test program, on a copy of the build's certificate set.
class CWsPeer {
 public:
  CWsPeer() {
    std::string strState = m_dir.File("peer");
    std::string strLog = m_dir.File("peer.log");
    CChildOptions options;
    options.strStdoutFile = options.strStderrFile = strLog;
    // Debian's interpreter: the one that sees python3-websockets.
    std::vector<std::string> arrArgs = {"/usr/bin/python3", std::string(QUORVEL_SOURCE_DIR) + "/tests/etp/wspeer.py",
                                        "--state-dir", strState};
    std::vector<std::string> arrCertArgs = TestCertificateArgs();
    arrArgs.insert(arrArgs.end(), arrCertArgs.begin(), arrCertArgs.end());
    if (!m_process.Start(arrArgs, options)) {
      m_strError = "fork failed";
      return;
    }
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::filesystem::exists(strState + "/ready.json")) {
        std::string strJson = ReadWholeFile(strState + "/ready.json");
        m_nPort = Number(strJson, "port");
        m_nUntrustedPort = Number(strJson, "untrustedPort");
        m_nWrongNamePort = Number(strJson, "wrongNamePort");
        m_nPlainPort = Number(strJson, "plainPort");
        m_nStallPort = Number(strJson, "stallPort");
        m_strCaFile = strState + "/ca.pem";
        return;
      }
      if (m_process.HasExited()) break;
      std::this_thread::sleep_for(50ms);
    }
    m_strError = "the WebSocket peer did not start:\n" + ReadWholeFile(strLog);
  }

  static int Number(const std::string& strJson, const std::string& strKey) {
    std::smatch match;
    std::regex pattern("\"" + strKey + "\"\\s*:\\s*([0-9]+)");
    return std::regex_search(strJson, match, pattern) ? std::stoi(match[1].str()) : 0;
  }

  // The close code the peer got on the connection made to strPath ("1006" when none came), once it
  // has noted the end of that connection; "" when it did not within a few seconds.
  std::string CloseCodeFor(const std::string& strPath) const {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    std::regex pattern("(^|\n)" + std::regex_replace(strPath, std::regex("[?]"), "\\?") + " ([0-9]+)\n");
    while (std::chrono::steady_clock::now() < deadline) {
      std::smatch match;
      std::string strCloses = ReadWholeFile(m_dir.File("peer") + "/closes.txt");
      if (std::regex_search(strCloses, match, pattern)) return match[2].str();
      std::this_thread::sleep_for(50ms);
    }
    return "";
  }

  CTempDir m_dir;
  CChildProcess m_process;
  std::string m_strError;
  std::string m_strCaFile;
  int m_nPort = 0, m_nUntrustedPort = 0, m_nWrongNamePort = 0, m_nPlainPort = 0, m_nStallPort = 0;
};

class WebSocketClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_pPeer = new CWsPeer(); }
  static void TearDownTestSuite() {
    delete s_pPeer;
    s_pPeer = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(s_pPeer->m_strError.empty()) << s_pPeer->m_strError; }

  static CWebSocketSettings Settings() {
    CWebSocketSettings settings;
    settings.strCaBundle = s_pPeer->m_strCaFile;
    settings.nConnectTimeoutSeconds = 10;
    return settings;
  }
  static std::string Url(const std::string& strPath, int nPort = 0) {
    return "wss://localhost:" + std::to_string(nPort ? nPort : s_pPeer->m_nPort) + strPath;
  }
  static std::string RandomBytes(size_t nSize) {
    std::mt19937 random(static_cast<unsigned>(nSize));
    std::string strBytes(nSize, '\0');
    for (char& c : strBytes) c = static_cast<char>(random());
    return strBytes;
  }
  // The next message, waiting long enough for any the peer is sending.
  static CWebSocketReceive Next(CWebSocketClient& client) { return client.Receive(20s); }

  static CWsPeer* s_pPeer;
};
CWsPeer* WebSocketClientTest::s_pPeer = nullptr;

// A port nothing listens on: bound, then let go.
int ClosedPort() {
  int nSocket = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t nLength = sizeof address;
  bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength);
  close(nSocket);
  return ntohs(address.sin_port);
}

// Sizes at the edges of the three frame-length forms (7 bits, 16 bits, 64 bits) and a large one,
// echoed whole and echoed split into frames (continuations and an empty fragment joined).
TEST_F(WebSocketClientTest, MessagesComeBackWholeInEveryLengthForm) {
  const size_t arrSizes[] = {0, 1, 125, 126, 65535, 65536, 1024 * 1024};
  for (const char* szPath : {"/echo", "/fragments"}) {
    CWebSocketClient client(Settings());
    ASSERT_TRUE(client.Connect(Url(szPath)).IsOk()) << szPath;
    for (size_t nSize : arrSizes) {
      std::string strSent = RandomBytes(nSize);
      CStatus sent = client.Send(strSent);
      ASSERT_TRUE(sent.IsOk()) << szPath << " " << nSize << ": " << sent.ToString();
      CWebSocketReceive received = Next(client);
      ASSERT_EQ(received.eKind, EKind::kMessage) << szPath << " " << nSize << ": " << received.status.ToString();
      EXPECT_TRUE(received.strMessage == strSent) << szPath << " " << nSize << ": came back altered, "
                                                  << received.strMessage.size() << " bytes";
    }
    EXPECT_TRUE(client.Close().IsOk()) << szPath;
    EXPECT_FALSE(client.IsOpen()) << szPath;
  }
}

struct CAcceptedCase {
  const char* szName;
  const char* szPath;
  const char* szUser;
  const char* szPassword;
  const char* szToken;
};

TEST_F(WebSocketClientTest, CredentialsTheStoreAccepts) {
  const CAcceptedCase arrCases[] = {
      {"Basic", "/basic", "demo", "secret", ""},
      {"Bearer", "/bearer", "", "", "token-123"},
      {"BearerWinsOverBasic", "/bearer", "demo", "secret", "token-123"},
  };
  for (const CAcceptedCase& c : arrCases) {
    CWebSocketSettings settings = Settings();
    settings.strUserID = c.szUser;
    settings.strPassword = c.szPassword;
    settings.strBearerToken = c.szToken;
    CWebSocketClient client(settings);
    CStatus status = client.Connect(Url(c.szPath));
    ASSERT_TRUE(status.IsOk()) << c.szName << ": " << status.ToString();
    ASSERT_TRUE(client.Send("ping").IsOk()) << c.szName;
    EXPECT_EQ(Next(client).strMessage, "ping") << c.szName;
  }
}

enum class EPort { kTrusted, kUntrusted, kWrongName, kStall, kClosed, kPlain };

struct CRefusedCase {
  const char* szName;
  EPort ePort;
  const char* szHostAndPath;  // "%" stands for the port
  void (*pTweak)(CWebSocketSettings&);
  const char* szReason;  // part of the message
  bool bSecret = false;  // the message must not hold the password
};

// Every way the connection can fail to open says why, and none leaves it open.
TEST_F(WebSocketClientTest, ConnectFailuresSayWhy) {
  const CRefusedCase arrCases[] = {
      {"SubprotocolNotNamed", EPort::kTrusted, "wss://localhost:%/nosubprotocol", nullptr,
       "did not accept the subprotocol energistics-tp (it named none)"},
      {"OtherSubprotocol", EPort::kTrusted, "wss://localhost:%/othersubprotocol", nullptr,
       "(it named \"other-tp\")"},
      {"WrongPassword", EPort::kTrusted, "wss://localhost:%/basic",
       [](CWebSocketSettings& s) { s.strUserID = "demo", s.strPassword = "wrong-pw-42"; }, "HTTP 401", true},
      {"NoCredentials", EPort::kTrusted, "wss://localhost:%/basic", nullptr, "HTTP 401"},
      {"WrongToken", EPort::kTrusted, "wss://localhost:%/bearer",
       [](CWebSocketSettings& s) { s.strBearerToken = "token-999"; }, "HTTP 401"},
      {"UnknownPath", EPort::kTrusted, "wss://localhost:%/nothing", nullptr, "HTTP 404"},
      {"SelfSignedCertificate", EPort::kUntrusted, "wss://localhost:%/echo", nullptr,
       "is not trusted: self-signed certificate"},
      {"CertificateForAnotherHost", EPort::kWrongName, "wss://localhost:%/echo", nullptr,
       "is not trusted: hostname mismatch"},
      {"AddressNotInCertificate", EPort::kWrongName, "wss://127.0.0.1:%/echo", nullptr,
       "is not trusted: IP address mismatch"},
      {"PrivateCaWithoutBundle", EPort::kTrusted, "wss://localhost:%/echo",
       [](CWebSocketSettings& s) { s.strCaBundle.clear(); }, "is not trusted: unable to get local issuer"},
      {"CaBundleMissing", EPort::kTrusted, "wss://localhost:%/echo",
       [](CWebSocketSettings& s) { s.strCaBundle = "/nonexistent/ca.pem"; },
       "the CA bundle /nonexistent/ca.pem could not be read"},
      {"PortClosed", EPort::kClosed, "wss://127.0.0.1:%/echo", nullptr, "Connection refused"},
      {"NameUnknown", EPort::kTrusted, "wss://no-such-host.invalid:%/echo", nullptr, "could not be looked up"},
      {"StoreSilentInHandshake", EPort::kStall, "wss://localhost:%/echo",
       [](CWebSocketSettings& s) { s.nConnectTimeoutSeconds = 1; }, "no answer within 1 s (TLS handshake)"},
      {"PlainNotAllowed", EPort::kPlain, "ws://localhost:%/echo", nullptr, "only wss://"},
      {"TlsToPlainPort", EPort::kPlain, "wss://localhost:%/echo", nullptr, "TLS handshake with localhost:"},
  };
  for (const CRefusedCase& c : arrCases) {
    int nPort = 0;
    switch (c.ePort) {
      case EPort::kTrusted: nPort = s_pPeer->m_nPort; break;
      case EPort::kUntrusted: nPort = s_pPeer->m_nUntrustedPort; break;
      case EPort::kWrongName: nPort = s_pPeer->m_nWrongNamePort; break;
      case EPort::kStall: nPort = s_pPeer->m_nStallPort; break;
      case EPort::kClosed: nPort = ClosedPort(); break;
      case EPort::kPlain: nPort = s_pPeer->m_nPlainPort; break;
    }
    std::string strUrl = std::regex_replace(c.szHostAndPath, std::regex("%"), std::to_string(nPort));
    CWebSocketSettings settings = Settings();
    if (c.pTweak) c.pTweak(settings);
    CWebSocketClient client(settings);
    CStatus status = client.Connect(strUrl);
    ASSERT_FALSE(status.IsOk()) << c.szName;
    EXPECT_NE(status.Message().find(c.szReason), std::string::npos) << c.szName << ": " << status.ToString();
    EXPECT_FALSE(client.IsOpen()) << c.szName;
    if (c.bSecret) {
      EXPECT_EQ(status.ToString().find(settings.strPassword), std::string::npos) << c.szName;
    }
    EXPECT_FALSE(client.Send("x").IsOk()) << c.szName;
  }
}

// Only when the caller allows it, for a local store while debugging.
TEST_F(WebSocketClientTest, PlainConnectionWhenAllowed) {
  CWebSocketSettings settings = Settings();
  settings.bAllowPlain = true;
  CWebSocketClient client(settings);
  ASSERT_TRUE(client.Connect("ws://127.0.0.1:" + std::to_string(s_pPeer->m_nPlainPort) + "/echo").IsOk());
  ASSERT_TRUE(client.Send(RandomBytes(70000)).IsOk());
  EXPECT_EQ(Next(client).strMessage, RandomBytes(70000));
  EXPECT_TRUE(client.Close().IsOk());
}

struct CEndCase {
  const char* szName;
  const char* szPath;
  long long nMaxMessageBytes;
  long nIdleTimeoutSeconds;
  const char* szReason;
  int nCloseCode;
};

// A connection that ends while a message is awaited says how, and is closed afterwards.
TEST_F(WebSocketClientTest, ConnectionEndsSayWhy) {
  const CEndCase arrCases[] = {
      {"DroppedMidMessage", "/dropmidmessage", 1 << 20, 60, "the store dropped the connection", 0},
      {"OversizedMessage", "/send/1048577", 1 << 20, 60, "larger than the limit of 1 MB", 0},
      {"StoreClosesWithReason", "/closeafter", 1 << 20, 60, "closed the connection (code 4000: session over)",
       4000},
      {"StoreStopsAnsweringPings", "/deaf", 1 << 20, 1, "not even an answer to a ping, for 1 s", 0},
  };
  for (const CEndCase& c : arrCases) {
    CWebSocketSettings settings = Settings();
    settings.nMaxMessageBytes = c.nMaxMessageBytes;
    settings.nIdleTimeoutSeconds = c.nIdleTimeoutSeconds;
    CWebSocketClient client(settings);
    ASSERT_TRUE(client.Connect(Url(c.szPath)).IsOk()) << c.szName;
    ASSERT_TRUE(client.Send("go").IsOk()) << c.szName;
    CWebSocketReceive received = Next(client);
    ASSERT_EQ(received.eKind, EKind::kEnded) << c.szName;
    EXPECT_NE(received.status.Message().find(c.szReason), std::string::npos)
        << c.szName << ": " << received.status.ToString();
    EXPECT_EQ(received.nCloseCode, c.nCloseCode) << c.szName;
    EXPECT_FALSE(client.IsOpen()) << c.szName;
    EXPECT_EQ(client.Receive(10ms).eKind, EKind::kEnded) << c.szName;
  }
}

// The largest message the limit allows still comes.
TEST_F(WebSocketClientTest, MessageAtTheLimitComes) {
  CWebSocketSettings settings = Settings();
  settings.nMaxMessageBytes = 1 << 20;
  CWebSocketClient client(settings);
  ASSERT_TRUE(client.Connect(Url("/send/1048576")).IsOk());
  CWebSocketReceive received = Next(client);
  ASSERT_EQ(received.eKind, EKind::kMessage) << received.status.ToString();
  EXPECT_EQ(received.strMessage.size(), 1u << 20);
}

// A wait with nothing to read ends with "no message" and leaves the connection as it was, so a
// caller's loop can flush its batches and come back.
TEST_F(WebSocketClientTest, WaitWithoutMessageEndsAndConnectionStaysUsable) {
  CWebSocketClient client(Settings());
  ASSERT_TRUE(client.Connect(Url("/echo")).IsOk());
  for (int i = 0; i < 3; ++i) {
    CWebSocketReceive received = client.Receive(50ms);
    EXPECT_EQ(received.eKind, EKind::kNoMessage) << received.status.ToString();
  }
  EXPECT_TRUE(client.IsOpen());
  ASSERT_TRUE(client.Send("after the waits").IsOk());
  EXPECT_EQ(Next(client).strMessage, "after the waits");

  // A zero wait never blocks, yet the message gets read by enough of them.
  std::string strSent = RandomBytes(300000);
  ASSERT_TRUE(client.Send(strSent).IsOk());
  CWebSocketReceive received;
  for (int i = 0; i < 2000 && received.eKind == EKind::kNoMessage; ++i) {
    received = client.Receive(0ms);
    if (received.eKind == EKind::kNoMessage) std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(received.eKind, EKind::kMessage) << received.status.ToString();
  EXPECT_TRUE(received.strMessage == strSent);
  EXPECT_TRUE(client.Close().IsOk());
}

// Stop from the window or a signal: a Cancel from another thread ends a long wait, a connect under
// way, and every later call.
TEST_F(WebSocketClientTest, CancelFromAnotherThreadEndsTheWait) {
  CWebSocketClient client(Settings());
  ASSERT_TRUE(client.Connect(Url("/echo")).IsOk());
  std::thread canceller([&client] {
    std::this_thread::sleep_for(200ms);
    client.Cancel();
  });
  auto start = std::chrono::steady_clock::now();
  CWebSocketReceive received = client.Receive(120s);
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "the wait ran to its end";
  ASSERT_EQ(received.eKind, EKind::kEnded);
  EXPECT_NE(received.status.Message().find("cancelled"), std::string::npos) << received.status.ToString();
  EXPECT_FALSE(client.IsOpen());
  EXPECT_FALSE(client.Send("x").IsOk());
}

TEST_F(WebSocketClientTest, CancelEndsAConnectUnderWay) {
  CWebSocketSettings settings = Settings();
  settings.nConnectTimeoutSeconds = 120;
  CWebSocketClient client(settings);
  std::thread canceller([&client] {
    std::this_thread::sleep_for(200ms);
    client.Cancel();
  });
  CStatus status = client.Connect(Url("/echo", s_pPeer->m_nStallPort));
  canceller.join();
  ASSERT_FALSE(status.IsOk());
  EXPECT_EQ(status.Message(), "cancelled");
}

TEST_F(WebSocketClientTest, CancelBeforeConnectRefusesIt) {
  CWebSocketClient client(Settings());
  client.Cancel();
  CStatus status = client.Connect(Url("/echo"));
  ASSERT_FALSE(status.IsOk());
  EXPECT_EQ(status.Message(), "cancelled");
}

// The closing handshake, with and without a read waiting on the connection: the store gets a
// normal close (1000), Close answers OK and leaves nothing open; a second close is no error. A
// client dropped without Close ends the connection too, without the handshake (1006 at the store).
TEST_F(WebSocketClientTest, CloseIsAHandshakeTheStoreSees) {
  for (bool bReadUnderWay : {false, true}) {
    std::string strPath = std::string("/echo?close=") + (bReadUnderWay ? "reading" : "idle");
    CWebSocketClient client(Settings());
    ASSERT_TRUE(client.Connect(Url(strPath)).IsOk()) << strPath;
    if (bReadUnderWay) {
      EXPECT_EQ(client.Receive(20ms).eKind, EKind::kNoMessage);
    }
    CStatus status = client.Close();
    EXPECT_TRUE(status.IsOk()) << strPath << ": " << status.ToString();
    EXPECT_FALSE(client.IsOpen()) << strPath;
    EXPECT_TRUE(client.Close().IsOk()) << strPath;
    EXPECT_EQ(client.Receive(10ms).eKind, EKind::kEnded) << strPath;
    EXPECT_EQ(s_pPeer->CloseCodeFor(strPath), "1000") << strPath;
  }
  {
    CWebSocketClient client(Settings());
    ASSERT_TRUE(client.Connect(Url("/echo?close=none")).IsOk());
  }
  EXPECT_EQ(s_pPeer->CloseCodeFor("/echo?close=none"), "1006");
}

}  // namespace
