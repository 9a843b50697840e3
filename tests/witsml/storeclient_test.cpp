// One request end to end over a fake network: what is sent (headers, path), what is left for the
// caller (the result text, never an earlier one), and where each kind of failure is reported.
#include "witsml/storeclient.h"

#include <gtest/gtest.h>

#include "fakehttptransport.h"
#include "storereplies.h"
#include "tempdir.h"
#include "witsml/soapenvelope.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"

namespace {

constexpr char kWells[] = "<wells xmlns=\"http://www.witsml.org/schemas/1series\"><well uid=\"W-1\"><name>A</name></well></wells>";

// Members are built in declaration order, so m_dir exists before m_log takes a file in it. The
// transport, settings and log also exist before the client is wired to them. Tests share this one
// client unless they build their own.
class StoreClientTest : public ::testing::Test {
 protected:
  // The whole transport log file as text.
  std::string Log() const { return ReadWholeFile(m_log.Path()); }
  // Posts a GetVersion request. The parsed endpoint and the raw server text are both passed, as
  // the client takes both.
  CStoreAnswer Post(const std::string& strServer = "localhost:8443") {
    return m_client.PostToStore(CStoreEndpoint::Parse(strServer), strServer, "demo", "pw",
                                CSoapEnvelope::BuildGetVersion());
  }

  CTempDir m_dir;
  CStoreSettings m_settings;
  CFakeHttpTransport m_transport;
  CTransportLog m_log{m_dir.File("witlog.txt")};
  CStoreClient m_client{m_transport, m_settings, m_log};
};

TEST_F(StoreClientTest, RequestCarriesBodyHeadersAndCredentials) {
  // The query holds non-ASCII text, so the body's byte count differs from its character count.
  std::string strRequest = CSoapEnvelope::BuildGetFromStore("well", "&lt;name&gt;Snøhvit&lt;/name&gt;",
                                                            EReturnElements::All);
  const char szServer[] = "https://h.example:9443/witsml/store";
  // The fake needs a queued reply before anything can be posted.
  m_transport.QueueReply("");
  ASSERT_TRUE(m_client.PostToStore(CStoreEndpoint::Parse(szServer), szServer, "demo", "pw", strRequest).IsOk());
  ASSERT_EQ(m_transport.Requests().size(), 1u);
  const CHttpRequest& request = m_transport.Requests()[0];
  std::string strBody = CSoapEnvelope::BuildBody(strRequest);
  EXPECT_EQ(request.strBody, strBody);
  // The length counts bytes of the UTF-8 body, not characters.
  EXPECT_EQ(request.arrHeaders, (std::vector<std::string>{"Content-Type: text/xml; charset=utf-8",
                                                          "Content-Length:" + std::to_string(strBody.size())}));
  // Host, port and path all come from the https URL given as the server.
  EXPECT_EQ(request.strHost, "h.example");
  EXPECT_EQ(request.nPort, 9443);
  EXPECT_EQ(request.strPath, "/witsml/store");
  EXPECT_EQ(request.strUserID, "demo");
  EXPECT_EQ(request.strPassword, "pw");
}

// One path row: the servers posted to in turn, and the path each request must use.
struct CPathCase {
  const char* szName;
  std::vector<const char*> arrServers;
  std::vector<const char*> arrPaths;
};

// A host containing the provider domain (case matters) is sent to "/hub/witsml/store". Later hosts
// without a path of their own keep that path, and a path in the URL wins. Anything else goes to
// "/".
TEST_F(StoreClientTest, ProviderPathIsStickyAndOwnPathsWin) {
  const CPathCase arrCases[] = {
      {"OtherHostServedAtRoot", {"store.example.com", "localhost:8443"}, {"/", "/"}},
      {"ProviderSuffix", {"a.witsml-hub.example"}, {"/hub/witsml/store"}},
      {"ProviderDomainAnywhere", {"a.witsml-hub.example.org"}, {"/hub/witsml/store"}},
      {"ProviderPathStaysForOtherHosts", {"a.witsml-hub.example", "other.example"},
       {"/hub/witsml/store", "/hub/witsml/store"}},
      {"UrlPathWinsOverProviderPath", {"a.witsml-hub.example", "https://other.example/ws"},
       {"/hub/witsml/store", "/ws"}},
      {"ProviderCaseMatters", {"A.WITSML-HUB.EXAMPLE"}, {"/"}},
  };
  for (const CPathCase& c : arrCases) {
    // A fresh transport and client per row, because the sticky path is client state and would leak
    // from one row to the next.
    CFakeHttpTransport transport;
    CStoreClient client(transport, m_settings, m_log);
    for (const char* szServer : c.arrServers) {
      transport.QueueReply("");
      ASSERT_TRUE(client.PostToStore(CStoreEndpoint::Parse(szServer), szServer, "", "", "<x/>").IsOk()) << c.szName;
    }
    ASSERT_EQ(transport.Requests().size(), c.arrPaths.size()) << c.szName;
    for (size_t i = 0; i < c.arrPaths.size(); ++i)
      EXPECT_EQ(transport.Requests()[i].strPath, c.arrPaths[i]) << c.szName << " request " << i;
  }
}

// One extraction row: the raw reply and what Response() must give.
struct CExtractCase {
  const char* szName;
  std::string strReply;
  std::string strResponse;
};

// Response() is the text of XMLout, with any prefix and preferred over CapabilitiesOut even when
// it comes later. That text is unescaped once, joining entities, numeric references and CDATA
// pieces. Replies with neither element, faults and truncated text are handed over whole, in UTF-8
// and without CR or LF.
TEST_F(StoreClientTest, ResultIsTheTextOfXmlOutOrCapabilitiesOut) {
  const std::string strFault =
      "<soap:Envelope xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'><soap:Body>"
      "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>Bad &amp; wrong</faultstring>"
      "</soap:Fault></soap:Body></soap:Envelope>";
  const CExtractCase arrCases[] = {
      {"EscapedXmlOut", storereplies::GetFromStore(kWells), kWells},
      {"CapabilitiesOut", storereplies::GetCap("<capServers/>"), "<capServers/>"},
      {"CData",
       storereplies::Envelope(std::string("<r><XMLout><![CDATA[") + kWells + "]]></XMLout></r>"), kWells},
      {"TextAndCDataPieces", storereplies::Envelope("<r><XMLout>&lt;a&gt;<![CDATA[x<y]]>&lt;/a&gt;</XMLout></r>"),
       "<a>x<y</a>"},
      {"EmptyXmlOut", storereplies::Envelope("<r><XMLout/></r>"), ""},
      {"NumericReferences", storereplies::Envelope("<r><XMLout>&#60;wells&#x3E;&#60;/wells&#62;</XMLout></r>"),
       "<wells></wells>"},
      {"PrefixedXmlOut",
       storereplies::Envelope("<ns1:R xmlns:ns1='urn:x'><ns1:XMLout>&lt;wells/&gt;</ns1:XMLout></ns1:R>"),
       "<wells/>"},
      {"AmpersandInSoapHeaderBeforeResult",
       "<soap:Envelope xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'><soap:Header>"
       "<h>R&amp;D</h></soap:Header><soap:Body><r><XMLout>&lt;wells/&gt;</XMLout></r></soap:Body>"
       "</soap:Envelope>",
       "<wells/>"},
      {"EscapedAmpersandInValueStaysOneLevelEscaped",
       storereplies::GetFromStore("<wells><well><name>A&amp;B</name></well></wells>"),
       "<wells><well><name>A&amp;B</name></well></wells>"},
      {"XmlOutBeforeCapabilitiesOut",
       storereplies::Envelope("<r><CapabilitiesOut>&lt;c/&gt;</CapabilitiesOut><XMLout>&lt;x/&gt;</XMLout></r>"),
       "<x/>"},
      {"Utf8PassesThrough", storereplies::GetFromStore("<wells><well><name>Snøhvit Ærø-1</name></well></wells>"),
       "<wells><well><name>Snøhvit Ærø-1</name></well></wells>"},
      {"Latin1EnvelopeBecomesUtf8",
       "<?xml version='1.0' encoding='ISO-8859-1'?><r><XMLout>&lt;n&gt;Sn\xF8hvit&lt;/n&gt;</XMLout></r>",
       "<n>Snøhvit</n>"},
      {"LineBreaksOfTheReplyRemoved", storereplies::GetFromStore("<wells>\r\n<well/>\n</wells>"),
       "<wells><well/></wells>"},
      {"FaultHandedOverWhole", strFault, strFault},
      {"VersionReplyHandedOverWhole", storereplies::GetVersion("1.4.1.1"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body><ns:WMLS_GetVersionResponse "
       "xmlns:ns=\"http://www.witsml.org/message/120\"><Result>1.4.1.1</Result></ns:WMLS_GetVersionResponse>"
       "</soap:Body></soap:Envelope>"},
      {"NotXmlHandedOverWithoutLineBreaks", "Service\r\nUnavailable\n", "ServiceUnavailable"},
      {"TruncatedHandedOverAsRead", "<r><XMLout>&lt;wells&gt;&lt;we", "<r><XMLout>&lt;wells&gt;&lt;we"},
  };
  for (const CExtractCase& c : arrCases) {
    // All rows reuse the fixture's client, so each row also shows the previous result being
    // replaced.
    m_transport.QueueReply(c.strReply, 200);
    ASSERT_TRUE(Post().IsOk()) << c.szName;
    EXPECT_EQ(m_client.Response(), c.strResponse) << c.szName;
  }
}

// Each failure empties the result text, so a caller that does not check cannot mistake the
// previous request's answer (another well's trajectory) for this one's.
struct CFailureCase {
  // The row's label.
  const char* szName;
  // The reply the fake returns: an HTTP answer or a transport error.
  CHttpReply reply;
  CStoreAnswer::EFailure eFailure;
  // The expected HttpStatus(), 0 when no HTTP answer arrived.
  long nHttpStatus;
  const char* szExplained;  // part of what the operator is told
  const char* szLog;        // part of witlog.txt, "" when it must not be written
};

TEST_F(StoreClientTest, FailureNeverLeavesTheEarlierAnswer) {
  CHttpReply drop;
  drop.status = CStatus::Error("HTTPS POST", "Recv failure: Connection reset by peer");
  const CFailureCase arrCases[] = {
      {"Denied", CFakeHttpTransport::Answer(401, "<html>no</html>"), CStoreAnswer::EFailure::HttpStatus, 401,
       "refused the user ID or password", ""},
      {"ServerError", CFakeHttpTransport::Answer(500, storereplies::GetFromStore(kWells)),
       CStoreAnswer::EFailure::HttpStatus, 500, "HTTP status 500", ""},
      {"Redirect", CFakeHttpTransport::Answer(302, ""), CStoreAnswer::EFailure::HttpStatus, 302, "HTTP status 302", ""},
      {"Unavailable", CFakeHttpTransport::Answer(503, "busy"), CStoreAnswer::EFailure::HttpStatus, 503,
       "HTTP status 503", ""},
      {"DroppedConnection", drop, CStoreAnswer::EFailure::Transport, 0, "Connection reset by peer",
       "Connection reset by peer"},
  };
  for (const CFailureCase& c : arrCases) {
    // The log is deleted first, so each row shows whether its own failure writes it.
    std::remove(m_log.Path().c_str());
    m_transport.QueueReply(storereplies::GetFromStore(kWells), 200);
    // A good answer comes first, so there is an earlier result that the failure must clear.
    ASSERT_TRUE(Post().IsOk());
    ASSERT_EQ(m_client.Response(), kWells);

    // Queue takes a whole CHttpReply, so a transport error can be queued as well as a status.
    m_transport.Queue(c.reply);
    CStoreAnswer answer = Post();
    EXPECT_FALSE(answer.IsOk()) << c.szName;
    EXPECT_EQ(answer.Failure(), c.eFailure) << c.szName;
    EXPECT_EQ(answer.HttpStatus(), c.nHttpStatus) << c.szName;
    EXPECT_NE(answer.Explain().find(c.szExplained), std::string::npos) << c.szName << ": " << answer.Explain();
    EXPECT_EQ(m_client.Response(), "") << c.szName;
    // HTTP status failures must not create the log, but a transport failure must write its reason
    // there.
    if (*c.szLog == '\0')
      EXPECT_FALSE(std::filesystem::exists(m_log.Path())) << c.szName;
    else
      EXPECT_NE(Log().find(c.szLog), std::string::npos) << c.szName << ": " << Log();
  }
}

// Only the listed statuses have a text, each ending in a newline. Redirects, 503, success and 0
// give "".
TEST(HttpStatusTextTest, EveryStatusHasItsTextOrNone) {
  const std::pair<long, const char*> arrCases[] = {
      {400, "Bad Req.\n"}, {401, "Denied\n"}, {403, "Forbidden\n"}, {404, "Not Found\n"},
      {405, "Bad Method\n"}, {407, "Proxy Auth.\n"}, {415, "Unsupported Media\n"},
      {500, "Internal Server Error.\n"}, {302, ""}, {503, ""}, {200, ""}, {0, ""}};
  for (const auto& [nStatus, szText] : arrCases) EXPECT_EQ(HttpStatusText(nStatus), szText) << nStatus;
}

TEST_F(StoreClientTest, TransportLogHoldsOnlyTheLastFailure) {
  // Two failing posts in a row: the log is rewritten, not appended, so only the second reason
  // remains.
  m_transport.QueueFailure("Could not resolve host: first.example");
  m_transport.QueueFailure("Failed to connect to second.example port 443");
  (void)Post();
  (void)Post();
  EXPECT_EQ(Log(), "Failed to connect to second.example port 443\n");
}

TEST_F(StoreClientTest, UnusableServerFieldIsLoggedAndNothingIsSent) {
  CStoreAnswer answer = Post("http://plain.example/");
  EXPECT_EQ(answer.Failure(), CStoreAnswer::EFailure::BadAddress);
  EXPECT_NE(answer.Explain().find("only https://"), std::string::npos) << answer.Explain();
  EXPECT_TRUE(m_transport.Requests().empty());
  EXPECT_NE(Log().find("only https://"), std::string::npos) << Log();
}

// A negative Result is not a transport failure: IsOk holds but StoreRefused is set. Explain and
// the log both carry the code and SuppMsgOut, and there is no result text.
TEST_F(StoreClientTest, NegativeResultGoesToTheTransportLogWithSuppMsgOut) {
  m_transport.QueueReply(storereplies::GetFromStore("", -465, "Query <wells> is not valid"), 200);
  CStoreAnswer answer = Post();
  ASSERT_TRUE(answer.IsOk());
  EXPECT_TRUE(answer.StoreRefused());
  EXPECT_EQ(answer.Explain(), "The store answered -465: Query <wells> is not valid");
  EXPECT_EQ(Log(), "Store result -465: Query <wells> is not valid\n");
  EXPECT_EQ(m_client.Response(), "");
}

// Result 2 with a SuppMsgOut, and a version reply, are both successes, so the log file is never
// created.
TEST_F(StoreClientTest, PositiveResultAndVersionListAreNotLogged) {
  m_transport.QueueReply(storereplies::GetFromStore(kWells, 2, "capped"), 200);
  m_transport.QueueReply(storereplies::GetVersion("1.3.1.1,1.4.1.1"), 200);
  ASSERT_TRUE(Post().IsOk());
  ASSERT_TRUE(Post().IsOk());
  EXPECT_FALSE(std::filesystem::exists(m_log.Path()));
}

// A SOAP fault sent with HTTP 200 leaves the answer Ok, but its faultstring is logged.
TEST_F(StoreClientTest, FaultAtStatus200IsLogged) {
  m_transport.QueueReply("<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body><s:Fault>"
                          "<faultcode>s:Server</faultcode><faultstring>store is down</faultstring></s:Fault>"
                          "</s:Body></s:Envelope>", 200);
  ASSERT_TRUE(Post().IsOk());
  EXPECT_EQ(Log(), "SOAP fault: store is down\n");
}

}  // namespace
