// The store client against the real HTTPS test store on loopback: what reaches the store byte for
// byte, authentication, every fault the store can stage, certificate checks, and Connect on the
// demo data, through our own SOAP answers and through a SOAP stack nobody here wrote.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "childrun.h"
#include "tempdir.h"
#include "teststoreprocess.h"
#include "witsml/curltransport.h"
#include "witsml/datatreelister.h"
#include "witsml/storestack.h"
#include "witsml/queryescape.h"
#include "witsml/soapenvelope.h"
#include "witsml/storesession.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"

namespace {

// A JSON string of UTF-8 text (characters of the Basic Multilingual Plane), all ASCII: the store
// reads its control file whatever the locale.
std::string JsonString(const std::string& strText) {
  std::string strOut = "\"";
  char szEscape[8];
  for (size_t i = 0; i < strText.size(); ++i) {
    unsigned nChar = static_cast<unsigned char>(strText[i]);
    if (nChar >= 0xE0) {
      nChar = ((nChar & 0x0F) << 12) | ((strText[i + 1] & 0x3F) << 6) | (strText[i + 2] & 0x3F);
      i += 2;
    } else if (nChar >= 0xC0) {
      nChar = ((nChar & 0x1F) << 6) | (strText[i + 1] & 0x3F);
      i += 1;
    }
    if (nChar < 0x20 || nChar >= 0x7F || nChar == '"' || nChar == '\\') {
      std::snprintf(szEscape, sizeof szEscape, "\\u%04X", nChar);
      strOut += szEscape;
    } else {
      strOut += static_cast<char>(nChar);
    }
  }
  return strOut + "\"";
}

// One running store, one session on the real transport, settings tuned per test.
class StoreIntegrationTest : public ::testing::Test {
 protected:
  void StartStore(const std::string& strScript = "teststore.py", std::vector<std::string> arrArgs = {}) {
    m_pStore = std::make_unique<CTestStoreProcess>(strScript, arrArgs);
    ASSERT_TRUE(m_pStore->IsRunning()) << m_pStore->StartError();
    m_settings.strCaBundle = m_pStore->CaFile();
    m_settings.nConnectTimeoutSeconds = 10;
    m_settings.nStallTimeoutSeconds = 10;
    MakeSession();
  }
  void MakeSession() {
    m_settings.strTransportLogPath = m_dir.File("witlog.txt");
    m_pStack = std::make_unique<CStoreStack>(m_settings);
    m_pSession = &m_pStack->Session();
    ASSERT_TRUE(m_pSession->SetServer(m_pStore->Server()).IsOk());
    m_pSession->SetCredentials("demo", "demo");
  }
  bool PostVersion() { return m_pSession->PostToStore(CSoapEnvelope::BuildGetVersion()).IsOk(); }
  std::string Log() const { return ReadWholeFile(m_dir.File("witlog.txt")); }
  // Whether the log holds one of the "|"-separated texts.
  bool LogHasOneOf(const std::string& strTexts) const {
    std::string strLog = Log();
    size_t nStart = 0;
    for (size_t nBar = strTexts.find('|');; nBar = strTexts.find('|', nStart)) {
      if (strLog.find(strTexts.substr(nStart, nBar - nStart)) != std::string::npos) return true;
      if (nBar == std::string::npos) return false;
      nStart = nBar + 1;
    }
  }

  void SetUp() override { StartStore(); }

  CTempDir m_dir;
  CStoreSettings m_settings;
  std::unique_ptr<CTestStoreProcess> m_pStore;
  std::unique_ptr<CStoreStack> m_pStack;
  CStoreSession* m_pSession = nullptr;  // the stack's
};

TEST_F(StoreIntegrationTest, BodyAndHeadersReachTheStoreByteForByte) {
  // Without compression, so the head does not depend on which decoders this libcurl has.
  m_settings.bCompressReplies = false;
  MakeSession();
  ASSERT_TRUE(PostVersion()) << Log();
  std::string strBody = CSoapEnvelope::BuildBody(CSoapEnvelope::BuildGetVersion());
  int nLast = m_pStore->RequestCount();
  ASSERT_GE(nLast, 1);
  EXPECT_EQ(m_pStore->RequestBody(nLast), strBody);
  // Credentials only through HTTP authentication; no SOAPAction, no Accept, no Expect.
  EXPECT_EQ(m_pStore->RequestHead(nLast),
            "POST / HTTP/1.1\r\n"
            "Host: localhost:" + std::to_string(m_pStore->Port()) + "\r\n"
            "Authorization: Basic ZGVtbzpkZW1v\r\n"
            "User-Agent: QUORSYNC/" QUORVEL_VERSION "\r\n"
            "Content-Type: text/xml; charset=utf-8\r\n"
            "Content-Length:" + std::to_string(strBody.size()) + "\r\n"
            "\r\n");
}

TEST_F(StoreIntegrationTest, UrlPathReachesTheStore) {
  (void)m_pSession->SetServer("https://localhost:" + std::to_string(m_pStore->Port()) + "/witsml/store");
  ASSERT_TRUE(PostVersion()) << Log();
  EXPECT_EQ(m_pStore->RequestHead(m_pStore->RequestCount()).rfind("POST /witsml/store HTTP/1.1\r\n", 0), 0u);
}

TEST_F(StoreIntegrationTest, ConnectListsTheDemoWellsSortedWithUtf8Intact) {
  ASSERT_EQ(m_pSession->Connect().eResult, EConnectResult::WellsListed) << Log();
  EXPECT_NE(m_pSession->Version().find("1.4.1.1"), std::string::npos);
  EXPECT_FALSE(m_pSession->Capabilities().dataObjects.empty());
  std::vector<CWellTreeEntry> arrTree = m_pSession->WellTree();
  ASSERT_GE(arrTree.size(), 4u);
  bool bUtf8Well = false;
  for (size_t i = 0; i < arrTree.size(); ++i) {
    EXPECT_EQ(arrTree[i].arrChildTexts.size(), 5u);
    if (arrTree[i].strText == "Name: Snøhvit Ærø-1") bUtf8Well = true;
  }
  EXPECT_TRUE(bUtf8Well);

  // The well query arrived as escaped QueryIn text.
  std::string strWellsBody = m_pStore->RequestBody(m_pStore->RequestCount());
  EXPECT_NE(strWellsBody.find("<QueryIn xsi:type='xsd:string'>&lt;wells&gt;&lt;well&gt;&lt;name/&gt;"
                              "&lt;/well&gt;&lt;/wells&gt;</QueryIn>"),
            std::string::npos)
      << strWellsBody;
}

TEST_F(StoreIntegrationTest, ValueWithMarkupCharactersReachesTheStoreIntact) {
  // The UTF-8 demo well found by its exact name; a name with &, <, ' and " finds nothing but
  // must not make the store's parser fail.
  for (const char* szName : {"Snøhvit Ærø-1", "A&B <C> 'D' \"E\""}) {
    std::string strQuery = "<wells><well><name>" + XmlEscapeValue(szName) + "</name></well></wells>";
    EscapeQuery(strQuery);
    ASSERT_TRUE(m_pSession->PostToStore(CSoapEnvelope::BuildGetFromStore("well", strQuery, EReturnElements::All)).IsOk())
        << szName << ": " << Log();
    CResult<CNodeList> names = m_pSession->LoadResponseDocument().SelectNodes("//wells/well/name");
    ASSERT_TRUE(names.IsOk());
    if (std::string(szName) == "Snøhvit Ærø-1") {
      ASSERT_EQ(names.Value().size(), 1u) << m_pSession->Response();
      EXPECT_EQ(GetNodeText(names.Value()[0]), szName);
    } else {
      EXPECT_TRUE(names.Value().empty()) << m_pSession->Response();
    }
  }
}

struct CCredentialCase {
  const char* szName;
  const char* szUser;
  const char* szPassword;
};

TEST_F(StoreIntegrationTest, MissingOrWrongCredentialsShowDenied) {
  const CCredentialCase arrCases[] = {{"NoCredentials", "", ""}, {"WrongPassword", "demo", "nope"}};
  for (const CCredentialCase& c : arrCases) {
    ASSERT_TRUE(PostVersion());
    m_pSession->SetCredentials(c.szUser, c.szPassword);
    CConnectOutcome outcome = m_pSession->Connect();
    EXPECT_EQ(outcome.eResult, EConnectResult::VersionMissing) << c.szName;
    EXPECT_EQ(outcome.versionAnswer.HttpStatus(), 401) << c.szName;
    EXPECT_EQ(outcome.versionAnswer.Explain(), "The store refused the user ID or password (HTTP 401).") << c.szName;
    EXPECT_EQ(m_pSession->Response(), "") << c.szName;
    m_pSession->SetCredentials("demo", "demo");
  }
}

TEST_F(StoreIntegrationTest, StoreAnswersNegativeResultAndSuppMsgOutIsLogged) {
  std::string strQuery = "<nonsense/>";
  EscapeQuery(strQuery);
  ASSERT_TRUE(m_pSession->PostToStore(CSoapEnvelope::BuildGetFromStore("nonsense", strQuery, EReturnElements::All)).IsOk());
  EXPECT_EQ(Log().rfind("Store result -", 0), 0u) << Log();
  EXPECT_GT(Log().size(), std::string("Store result -401: \n").size()) << Log();
}

// Each staged fault: the HTTP status the operator is shown, what the log holds, and that the
// result text is empty or what the store sent, never the previous answer.
struct CFaultCase {
  const char* szName;
  std::string strControl;
  bool bOk;
  long nHttpStatus;        // the status the answer reports, 0 when none
  const char* szLog;       // part of witlog.txt; "" when it must not exist
  const char* szResponse;  // nullptr: not checked
};

TEST_F(StoreIntegrationTest, EveryFaultIsReportedWhereItBelongs) {
  m_settings.nStallTimeoutSeconds = 2;
  m_settings.nMaxReplyBytes = 8LL * 1024 * 1024;
  MakeSession();
  const CFaultCase arrCases[] = {
      {"Status503", R"({"fault": {"kind": "status", "status": 503}, "faultCount": 1})", false, 503, "", ""},
      {"Status500", R"({"fault": {"kind": "status", "status": 500}, "faultCount": 1})", false, 500, "", ""},
      {"Status404", R"({"fault": {"kind": "status", "status": 404}, "faultCount": 1})", false, 404, "", ""},
      {"RedirectNotFollowed", R"({"fault": {"kind": "redirect", "status": 302}, "faultCount": 1})", false, 302, "", ""},
      {"MalformedHandedOver", R"({"fault": {"kind": "malformed"}, "faultCount": 1})", true, 0, "",
       "Store maintenance in progress <<< not XML >>>"},
      {"TruncatedHandedOver", R"({"fault": {"kind": "truncated"}, "faultCount": 1})", true, 0, "", nullptr},
      // A dropped connection reads as an empty reply or as a reset, depending on timing.
      {"DroppedConnection", R"({"fault": {"kind": "drop"}, "faultCount": 2})", false, 0,
       "Empty reply from server|Connection reset by peer", ""},
      {"StalledAnswerAbandoned", R"({"fault": {"kind": "stall", "seconds": 20}, "faultCount": 1})", false, {},
       "Operation too slow", ""},
      {"SlowAnswerWaitedFor", R"({"fault": {"kind": "slow", "seconds": 1}, "faultCount": 1})", true, 0, "", nullptr},
      {"ReplyOverTheSizeCapRefused", R"({"fault": {"kind": "huge", "megabytes": 20}, "faultCount": 1})", false, {},
       "larger than the limit of 8 MB", ""},
      {"ForeignSoapStackWithCData",
       R"({"fault": {"kind": "raw", "body": "<S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'><S:Body><ns1:R xmlns:ns1='urn:x'><ns1:Result>1</ns1:Result><ns1:XMLout><![CDATA[<wells/>]]></ns1:XMLout></ns1:R></S:Body></S:Envelope>"}, "faultCount": 1})",
       true, 0, "", "<wells/>"},
      {"UntrustedCertificateRefused", R"({"certificate": "untrusted"})", false, 0, "certificate", ""},
  };
  for (const CFaultCase& c : arrCases) {
    // Each fault meets a session of its own on a fresh connection (a kept one would keep its
    // certificate, and a dead kept one is retried: tested apart). That an earlier answer never
    // stands for a failed one is the store client's own test.
    std::filesystem::remove(m_dir.File("witlog.txt"));
    m_pStore->SetControl(c.strControl);
    MakeSession();
    CStoreAnswer answer = m_pSession->PostToStore(CSoapEnvelope::BuildGetVersion());
    EXPECT_EQ(answer.IsOk(), c.bOk) << c.szName;
    EXPECT_EQ(answer.HttpStatus(), c.nHttpStatus) << c.szName;
    if (*c.szLog == '\0')
      EXPECT_FALSE(std::filesystem::exists(m_dir.File("witlog.txt"))) << c.szName << ": " << Log();
    else
      EXPECT_TRUE(LogHasOneOf(c.szLog)) << c.szName << ": " << Log();
    EXPECT_LE(Log().size(), CCurlTransport::kMaxErrorText + 1) << c.szName;
    if (c.szResponse != nullptr) {
      EXPECT_EQ(m_pSession->Response(), c.szResponse) << c.szName;
    }
  }
}

// Replies in another encoding than UTF-8 reach the program as UTF-8 text. A UTF-16 version
// answer whose character U+010A holds the byte of a line feed, with real line breaks too: Connect
// still finds the version. A Latin-1 well list declared only in the HTTP header: the name is
// intact.
TEST_F(StoreIntegrationTest, RepliesInOtherEncodingsArriveAsUtf8) {
  std::string strVersionReply =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
      "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
      "<S:Header><note>\u010Aerven\u0101</note></S:Header>\r\n<S:Body>"
      "<ns1:WMLS_GetVersionResponse xmlns:ns1=\"http://www.witsml.org/message/120\">"
      "<Result>1.4.1.1 (\u010Aerven)</Result></ns1:WMLS_GetVersionResponse></S:Body></S:Envelope>\r\n";
  m_pStore->SetControl(R"({"fault": {"kind": "raw", "encoding": "utf-16", "contentType": "text/xml", "body": )" +
                       JsonString(strVersionReply) + R"(}, "faultCount": 1})");
  ASSERT_EQ(m_pSession->Connect().eResult, EConnectResult::WellsListed) << Log();
  EXPECT_EQ(m_pSession->Version(), "1.4.1.1 (\u010Aerven)");

  std::string strWellsReply =
      "<S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'><S:Body>"
      "<ns1:WMLS_GetFromStoreResponse xmlns:ns1='http://www.witsml.org/message/120'><Result>1</Result>"
      "<XMLout>&lt;wells&gt;&lt;well uid=&quot;w1&quot;&gt;&lt;name&gt;Sn\u00F8hvit&lt;/name&gt;&lt;/well&gt;"
      "&lt;/wells&gt;</XMLout></ns1:WMLS_GetFromStoreResponse></S:Body></S:Envelope>";
  m_pStore->SetControl(R"({"fault": {"kind": "raw", "encoding": "latin-1", "contentType": "text/xml; charset=ISO-8859-1", "body": )" +
                       JsonString(strWellsReply) + R"(}, "faultCount": 1})");
  std::string strQuery = "<wells><well><name/></well></wells>";
  EscapeQuery(strQuery);
  ASSERT_TRUE(m_pSession->PostToStore(CSoapEnvelope::BuildGetFromStore("well", strQuery, EReturnElements::All)).IsOk())
      << Log();
  CResult<CNodeList> names = m_pSession->LoadResponseDocument().SelectNodes("//wells/well/name");
  ASSERT_TRUE(names.IsOk());
  ASSERT_EQ(names.Value().size(), 1u) << m_pSession->Response();
  EXPECT_EQ(GetNodeText(names.Value()[0]), "Sn\u00F8hvit");
}

// A store that sends a blank every half second never trips the stall time-out; the request's
// deadline ends it, reported like the other time-outs.
TEST_F(StoreIntegrationTest, TrickledAnswerIsAbandonedAtTheRequestDeadline) {
  m_settings.nStallTimeoutSeconds = 3;
  m_settings.nRequestTimeoutSeconds = 5;
  MakeSession();
  m_pStore->SetControl(R"({"fault": {"kind": "trickle", "interval": 0.5, "seconds": 120}, "faultCount": 1})");
  auto tStart = std::chrono::steady_clock::now();
  EXPECT_FALSE(PostVersion());
  EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(20));
  EXPECT_NE(Log().find("timed out"), std::string::npos) << Log();
  EXPECT_EQ(m_pSession->Response(), "");
}

TEST_F(StoreIntegrationTest, HundredMegabyteAnswerIsReadAndSelected) {
  m_pStore->SetControl(R"({"fault": {"kind": "huge", "megabytes": 100}, "faultCount": 1})");
  std::string strQuery = "<logs><log uidWell='w-12' uidWellbore='B-01' uid='f34a'><logData/></log></logs>";
  EscapeQuery(strQuery);
  ASSERT_TRUE(m_pSession->PostToStore(CSoapEnvelope::BuildGetFromStore("log", strQuery, EReturnElements::Requested)).IsOk())
      << Log();
  EXPECT_GT(m_pSession->Response().size(), 70u * 1000 * 1000);  // unescaped, so smaller than the reply
  CResult<CNodeList> rows = m_pSession->LoadResponseDocument().SelectNodes("//logs/log/logData/*");
  ASSERT_TRUE(rows.IsOk());
  EXPECT_GT(rows.Value().size(), 100000u);
}

// A hostile store's small compressed reply that unpacks without end: unpacking stops at the size
// limit, and where the limit is more than the memory there is, running out fails that request
// only, and the next request is answered.
TEST_F(StoreIntegrationTest, CompressedReplyStopsAtTheLimitAndRunningOutOfMemoryFailsOnlyTheRequest) {
  m_settings.nMaxReplyBytes = 8LL * 1024 * 1024;
  MakeSession();
  m_pStore->SetControl(R"({"fault": {"kind": "gzipbomb", "megabytes": 64}, "faultCount": 1})");
  EXPECT_FALSE(PostVersion());
  EXPECT_NE(Log().find("larger than the limit of 8 MB"), std::string::npos) << Log();
  EXPECT_TRUE(PostVersion()) << Log();

#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
#else
  m_settings.nMaxReplyBytes = 1024LL * 1024 * 1024;
  MakeSession();
  m_pStore->SetControl(R"({"fault": {"kind": "gzipbomb", "megabytes": 1024}, "faultCount": 1})");
  int nResult = RunInChild([&] {
    // Room for 256 MB more than the process has now: far less than the reply unpacks to.
    long nPages = 0;
    if (std::FILE* pStatm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(pStatm, "%ld", &nPages) != 1) nPages = 0;
      std::fclose(pStatm);
    }
    rlim_t nLimit = static_cast<rlim_t>(nPages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
    rlimit limit{nLimit, nLimit};
    if (nPages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    if (PostVersion()) return 1;
    if (Log().find("not enough memory") == std::string::npos) return 2;
    return PostVersion() ? 0 : 4;
  });
  EXPECT_EQ(nResult, 0) << (nResult == kChildKilled ? "the program died of the reply" : Log());
#endif
}

TEST_F(StoreIntegrationTest, CertificateOfAPrivateCaIsRefusedWithoutItsBundle) {
  m_settings.strCaBundle.clear();
  MakeSession();
  EXPECT_FALSE(PostVersion());
  EXPECT_NE(Log().find("certificate"), std::string::npos) << Log();
  EXPECT_EQ(m_pSession->Response(), "");
}

TEST_F(StoreIntegrationTest, NoStoreListeningIsLoggedNotShown) {
  (void)m_pSession->SetServer("127.0.0.1:1");
  EXPECT_FALSE(PostVersion());
  EXPECT_NE(Log().find("127.0.0.1"), std::string::npos) << Log();
}

// Store traffic: one kept connection per session, credentials at once after the first Basic
// challenge, compressed answers, and a dead kept connection replaced without a word.

TEST_F(StoreIntegrationTest, ConnectAndListingUseOneConnectionAndOneChallenge) {
  ASSERT_EQ(m_pSession->Connect().eResult, EConnectResult::WellsListed) << Log();
  const CWellObj* pWell = nullptr;
  for (const CWellObj& well : m_pSession->Wells())
    if (well.uid == "w-12") pWell = &well;
  ASSERT_NE(pWell, nullptr);
  CDataTreeLister lister(*m_pSession);
  (void)lister.ListWellData(*pWell);
  ASSERT_TRUE(lister.Problems().empty()) << lister.Problems().front().ToString();

  int nRequests = m_pStore->RequestCount();
  ASSERT_GE(nRequests, 3 + 4);  // version, capabilities, wells, then 1 + 3 per wellbore
  int nChallenges = 0;
  for (int n = 1; n <= nRequests; ++n) {
    CTestStoreProcess::CAnswerInfo info = m_pStore->RequestAnswer(n);
    EXPECT_EQ(info.nConnection, 1) << "request " << n << " came on a connection of its own";
    if (info.nStatus == 401) ++nChallenges;
    if (n > 2) {
      EXPECT_NE(m_pStore->RequestHead(n).find("Authorization: Basic "), std::string::npos) << n;
    }
  }
  EXPECT_EQ(nChallenges, 1) << "only the first request collects a challenge";
}

TEST_F(StoreIntegrationTest, StoreThatDropsIdleConnectionsIsServedWithoutAWord) {
  m_pStore->SetControl(R"({"dropIdle": true})");
  ASSERT_EQ(m_pSession->Connect().eResult, EConnectResult::WellsListed) << Log();
  EXPECT_FALSE(m_pSession->Wells().empty());
  EXPECT_GT(m_pStore->RequestAnswer(m_pStore->RequestCount()).nConnection, 2);
}

TEST_F(StoreIntegrationTest, DeadKeptConnectionIsRetriedOnceOnAFreshOne) {
  ASSERT_TRUE(PostVersion()) << Log();
  // The kept connection dies under the next request: one retry on a fresh connection answers it.
  m_pStore->SetControl(R"({"fault": {"kind": "drop"}, "faultCount": 1})");
  EXPECT_TRUE(PostVersion()) << Log();
  // Dropped again on the fresh connection: nothing more is tried, the failure is reported.
  m_pStore->SetControl(R"({"fault": {"kind": "drop"}, "faultCount": 2})");
  EXPECT_FALSE(PostVersion());
  EXPECT_TRUE(LogHasOneOf("Empty reply from server|Connection reset by peer")) << Log();
}

TEST_F(StoreIntegrationTest, ChangedPasswordIsRefusedOnceAndTheRightOneWorksAgain) {
  ASSERT_TRUE(PostVersion()) << Log();
  ASSERT_TRUE(PostVersion()) << Log();  // sent with the credentials at once
  m_pSession->SetCredentials("demo", "wrong");
  CStoreAnswer refused = m_pSession->PostToStore(CSoapEnvelope::BuildGetVersion());
  EXPECT_EQ(refused.HttpStatus(), 401);
  EXPECT_EQ(refused.Explain(), "The store refused the user ID or password (HTTP 401).");
  m_pSession->SetCredentials("demo", "demo");
  EXPECT_TRUE(PostVersion()) << Log();
}

TEST_F(StoreIntegrationTest, LogAnswersComeCompressedAndParseTheSame) {
  std::string strQuery = "<logs><log uidWell='490251090200' uidWellbore='62-TpX-11' uid='490251090200_13345'>"
                         "<logData/></log></logs>";
  EscapeQuery(strQuery);
  std::string strRequest = CSoapEnvelope::BuildGetFromStore("log", strQuery, EReturnElements::Requested);
  auto fetch = [&](bool bCompress, size_t& nRows, CTestStoreProcess::CAnswerInfo& info) {
    m_settings.bCompressReplies = bCompress;
    MakeSession();
    ASSERT_TRUE(m_pSession->PostToStore(strRequest).IsOk()) << Log();
    info = m_pStore->RequestAnswer(m_pStore->RequestCount());
    CResult<CNodeList> rows = m_pSession->LoadResponseDocument().SelectNodes("//logs/log/logData/data");
    ASSERT_TRUE(rows.IsOk());
    nRows = rows.Value().size();
  };
  size_t nPlainRows = 0, nCompressedRows = 0;
  CTestStoreProcess::CAnswerInfo plain, compressed;
  fetch(false, nPlainRows, plain);
  fetch(true, nCompressedRows, compressed);
  EXPECT_EQ(plain.strEncoding, "");
  EXPECT_EQ(compressed.strEncoding, "gzip");
  EXPECT_GT(nPlainRows, 1000u);
  EXPECT_EQ(nCompressedRows, nPlainRows);
  std::printf("log answer on the wire: %lld bytes plain, %lld bytes compressed\n", plain.nBodyBytes,
              compressed.nBodyBytes);
  EXPECT_LT(compressed.nBodyBytes * 3, plain.nBodyBytes) << "log answers are highly compressible text";
}

TEST_F(StoreIntegrationTest, SizeLimitHoldsForTheDecodedReply) {
  m_settings.nMaxReplyBytes = 1024LL * 1024;  // the demo Teapot log is larger decoded, smaller on the wire
  MakeSession();
  std::string strQuery = "<logs><log uidWell='490251090200' uidWellbore='62-TpX-11' uid='490251090200_13345'>"
                         "<logData/></log></logs>";
  EscapeQuery(strQuery);
  CStoreAnswer answer = m_pSession->PostToStore(CSoapEnvelope::BuildGetFromStore("log", strQuery, EReturnElements::Requested));
  EXPECT_FALSE(answer.IsOk());
  EXPECT_NE(Log().find("larger than the limit of 1 MB"), std::string::npos) << Log();
}

class DigestStoreTest : public StoreIntegrationTest {
 protected:
  void SetUp() override { StartStore("teststore.py", {"--auth", "digest"}); }
};

TEST_F(DigestStoreTest, DigestChallengeIsAnsweredAndTheBodyArrivesWhole) {
  ASSERT_EQ(m_pSession->Connect().eResult, EConnectResult::WellsListed) << Log();
  // Digest keeps its negotiation: no request goes out with Basic credentials.
  for (int n = 1; n <= m_pStore->RequestCount(); ++n)
    EXPECT_EQ(m_pStore->RequestHead(n).find("Authorization: Basic"), std::string::npos) << n;
  EXPECT_FALSE(m_pSession->Wells().empty());
  std::string strHead = m_pStore->RequestHead(m_pStore->RequestCount());
  EXPECT_NE(strHead.find("Authorization: Digest "), std::string::npos) << strHead;
  std::string strBody = m_pStore->RequestBody(m_pStore->RequestCount());
  EXPECT_NE(strHead.find("Content-Length:" + std::to_string(strBody.size()) + "\r\n"), std::string::npos) << strHead;
}

class SpyneStoreTest : public StoreIntegrationTest {
 protected:
  void SetUp() override { StartStore("spynestore.py"); }
};

TEST_F(SpyneStoreTest, ConnectWorksThroughAnotherSoapStack) {
  ASSERT_EQ(m_pSession->Connect().eResult, EConnectResult::WellsListed) << Log() << "\n" << m_pSession->Response();
  EXPECT_NE(m_pSession->Version().find("1.4.1.1"), std::string::npos) << m_pSession->Version();
  EXPECT_FALSE(m_pSession->Capabilities().dataObjects.empty());
  EXPECT_GE(m_pSession->Wells().size(), 4u);
}

}  // namespace
