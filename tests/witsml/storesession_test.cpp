// Connect over a scripted network: the version check and why it fails, what survives a refused
// store, the well query as sent, the well tree as the window shows it, and the reasons each step
// gives when the store does not answer usefully.
#include "witsml/storesession.h"

#include <gtest/gtest.h>

#include "fakestore.h"
#include "storereplies.h"
#include "tempdir.h"

namespace {

const std::string kCaps =
    "<capServers xmlns='http://www.witsml.org/api/141'><capServer><name>S</name>"
    "<function name='WMLS_GetFromStore'><dataObject>well</dataObject><dataObject>log</dataObject>"
    "</function></capServer></capServers>";

std::string WellsDocument(const std::vector<std::pair<std::string, std::string>>& arrWells) {
  std::string strDocument = "<wells xmlns='http://www.witsml.org/schemas/1series' version='1.4.1.1'>";
  for (const auto& [strUid, strName] : arrWells)
    strDocument += "<well uid='" + strUid + "'><name>" + strName + "</name></well>";
  return strDocument + "</wells>";
}

class StoreSessionTest : public ::testing::Test {
 protected:
  // Queues the three replies in the order Connect asks for them: version, then capabilities, then
  // wells, each with HTTP status 200.
  void QueueConnect(const std::string& strVersion, const std::string& strWells) {
    m_transport.QueueReply(storereplies::GetVersion(strVersion), 200);
    m_transport.QueueReply(storereplies::GetCap(kCaps), 200);
    m_transport.QueueReply(storereplies::GetFromStore(strWells), 200);
  }

  // Declared before m_store because members are built in declaration order, and m_store takes its
  // log path from m_dir.
  CTempDir m_dir;
  CFakeStore m_store{"store.test.example", m_dir.File("witlog.txt")};
  // These references point into m_store and are valid for the fixture's lifetime. They must follow
  // m_store in the declaration order so that it exists when they are bound.
  CFakeHttpTransport& m_transport = m_store.Transport();
  CStoreSession& m_session = m_store.Session();
};

// nRequests counts the requests the session sent: 3 when Connect gets as far as listing wells, 1
// when it stops after the version check.
struct CVersionCase {
  const char* szName;
  std::string strReply;
  EConnectResult eResult;
  size_t nRequests;
};

TEST_F(StoreSessionTest, VersionCheckAcceptsOrRefusesWithTheRightMessage) {
  const CVersionCase arrCases[] = {
      {"BothVersionsAccepted", storereplies::GetVersion("1.3.1.1,1.4.1.1"), EConnectResult::WellsListed, 3},
      {"OnlyOlderVersionRefused", storereplies::GetVersion("1.3.1.0"), EConnectResult::VersionUnsupported, 1},
      {"LowerCaseResultIsMissing", storereplies::GetVersion("1.4.1.1", "result"),
       EConnectResult::VersionMissing, 1},
      {"NonXmlReplyWithResultTextAccepted", "<Result>1.4.1.1</Result><broken", EConnectResult::WellsListed, 3},
      {"EmptyReplyIsMissing", "", EConnectResult::VersionMissing, 1},
  };
  // Each case gets a fresh CFakeStore, so the capabilities and wells replies that a refused case
  // never consumes cannot be handed to the next case.
  for (const CVersionCase& c : arrCases) {
    CFakeStore store;
    store.Transport().QueueReply(c.strReply, 200);
    store.Transport().QueueReply(storereplies::GetCap(kCaps), 200);
    store.Transport().QueueReply(storereplies::GetFromStore(WellsDocument({})), 200);
    EXPECT_EQ(store.Session().Connect().eResult, c.eResult) << c.szName;
    EXPECT_EQ(store.Transport().Requests().size(), c.nRequests) << c.szName;
  }
}

struct CReasonCase {
  const char* szName;
  CHttpReply reply;
  const char* szReason;  // part of the reason the operator reads under "Cannot find WITSML Version"
};

// Any failure before the store answers ends as VersionMissing, and Explain keeps the cause. A 401
// becomes a user ID or password message, and transport errors keep their own text.
TEST_F(StoreSessionTest, FailedVersionRequestSaysWhy) {
  CHttpReply refused;
  refused.status = CStatus::Error("HTTPS POST", "Failed to connect to localhost port 1: Connection refused");
  CHttpReply untrusted;
  untrusted.status = CStatus::Error("HTTPS POST", "SSL certificate problem: self-signed certificate");
  const CReasonCase arrCases[] = {
      {"WrongPassword", CFakeHttpTransport::Answer(401, ""), "refused the user ID or password"},
      {"NothingListening", refused, "Connection refused"},
      {"UntrustedCertificate", untrusted, "SSL certificate problem"},
  };
  for (const CReasonCase& c : arrCases) {
    CFakeStore store;
    store.Transport().Queue(c.reply);
    CConnectOutcome outcome = store.Session().Connect();
    EXPECT_EQ(outcome.eResult, EConnectResult::VersionMissing) << c.szName;
    EXPECT_NE(outcome.versionAnswer.Explain().find(c.szReason), std::string::npos)
        << c.szName << ": " << outcome.versionAnswer.Explain();
  }
}

// A store error code is reported as "The store answered <code>: <text>", as with -423 here.
TEST_F(StoreSessionTest, RefusedOrUnreadableStepsFailWithTheirReason) {
  m_transport.QueueReply(storereplies::GetFromStore("", -423, "Capabilities are not available"), 200);
  CStatus cap = m_session.ReadStoreCapabilities();
  EXPECT_FALSE(cap.IsOk());
  EXPECT_EQ(cap.Message(), "The store answered -423: Capabilities are not available");

  // Truncated XML, an HTML page and an empty body with HTTP 200 must all fail ListWells, not give
  // an empty list.
  const std::pair<const char*, std::string> arrWellAnswers[] = {
      {"TruncatedXml", storereplies::GetFromStore("<wells><well uid='a'><name>x")},
      {"HtmlPage", "<html><body>Maintenance</body></html>"},
      {"EmptyOk", ""},
  };
  // One reply is queued per ListWells call, so each call must consume exactly one reply or later
  // cases would read the wrong one.
  for (const auto& [szName, strReply] : arrWellAnswers) {
    m_transport.QueueReply(strReply, 200);
    EXPECT_FALSE(m_session.ListWells().IsOk()) << szName;
  }
  // A store without wells is no failure.
  m_transport.QueueReply(storereplies::GetFromStore(WellsDocument({})), 200);
  EXPECT_TRUE(m_session.ListWells().IsOk());
  m_transport.QueueReply(storereplies::GetFromStore(""), 200);
  EXPECT_TRUE(m_session.ListWells().IsOk());
  EXPECT_TRUE(m_session.Wells().empty());
}

// An address with an http scheme is refused, but Server() still returns the text as typed. Every
// later post then fails as BadAddress with the same message that SetServer gave, without reaching
// the transport. A bare host:port is accepted.
TEST_F(StoreSessionTest, ServerFieldIsReadOnceAndABadOneFailsEveryRequestWithItsReason) {
  CStatus status = m_session.SetServer("http://plain.example/");
  EXPECT_FALSE(status.IsOk());
  EXPECT_EQ(m_session.Server(), "http://plain.example/");
  CStoreAnswer answer = m_session.PostToStore("<x/>");
  EXPECT_EQ(answer.Failure(), CStoreAnswer::EFailure::BadAddress);
  EXPECT_EQ(answer.Explain(), status.Message());
  EXPECT_TRUE(m_transport.Requests().empty());
  EXPECT_TRUE(m_session.SetServer("localhost:8443").IsOk());
}

// The capabilities request carries OptionsIn 1.3.1.1. The well query travels as a string, so its
// markup appears entity-escaped, e.g. <wells> as &lt;wells&gt;.
TEST_F(StoreSessionTest, ConnectSendsTheThreeRequestsWithTheWellQueryEscaped) {
  QueueConnect("1.4.1.1", WellsDocument({{"W-1", "A"}}));
  ASSERT_TRUE(m_session.SetServer("localhost:1").IsOk());
  ASSERT_EQ(m_session.Connect().eResult, EConnectResult::WellsListed);
  ASSERT_EQ(m_transport.Requests().size(), 3u);
  EXPECT_NE(m_transport.Requests()[0].strBody.find("<q1:WMLS_GetVersion "), std::string::npos);
  EXPECT_NE(m_transport.Requests()[1].strBody.find("<OptionsIn>1.3.1.1</OptionsIn>"), std::string::npos);
  const std::string& strWells = m_transport.Requests()[2].strBody;
  // This is a byte-exact match, so any change to spacing or attribute quoting in the envelope,
  // including the space in "</WMLtypeIn >", fails it.
  EXPECT_NE(strWells.find("<WMLtypeIn xsi:type='xsd:string'>well</WMLtypeIn >"
                          "<QueryIn xsi:type='xsd:string'>&lt;wells&gt;&lt;well&gt;&lt;name/&gt;"
                          "&lt;/well&gt;&lt;/wells&gt;</QueryIn><OptionsIn xsi:type='xsd:string'>"
                          "returnElements=all</OptionsIn>"),
            std::string::npos)
      << strWells;
  EXPECT_EQ(m_session.Version(), "1.4.1.1");
  EXPECT_EQ(m_session.Capabilities().dataObjects, (std::vector<std::string>{"well", "log"}));
}

// Sorting ignores case: alder, Birch, Birch, cedar, where plain byte order would put Birch first.
// Equal names keep the answer's order, so w1 comes before w4.
TEST_F(StoreSessionTest, WellTreeIsSortedWithoutCaseAndHasFiveChildrenEach) {
  QueueConnect("1.4.1.1",
               "<wells><well uid='w3'><name>cedar</name><numAPI>3</numAPI><statusWell>active</statusWell>"
               "<operator>Op</operator><wellLocation><latitude>1</latitude></wellLocation></well>"
               "<well uid='w1'><name>Birch</name></well>"
               "<well uid='w2'><name>alder</name></well>"
               "<well uid='w4'><name>Birch</name></well></wells>");
  ASSERT_EQ(m_session.Connect().eResult, EConnectResult::WellsListed);
  std::vector<CWellTreeEntry> arrTree = m_session.WellTree();
  ASSERT_EQ(arrTree.size(), 4u);
  std::vector<std::string> arrTexts;
  for (const CWellTreeEntry& entry : arrTree) arrTexts.push_back(entry.strText);
  EXPECT_EQ(arrTexts, (std::vector<std::string>{"Name: alder", "Name: Birch", "Name: Birch", "Name: cedar"}));
  // Equal texts keep the answer's order, as sorted insertion does.
  EXPECT_EQ(m_session.Wells()[arrTree[1].nWellIndex].uid, "w1");
  EXPECT_EQ(m_session.Wells()[arrTree[2].nWellIndex].uid, "w4");
  // Each entry has five children in a fixed order: UID, API, Location, Status, Operator. A missing
  // element leaves only the label, and Location comes from wellLocation/latitude ("1" for w3).
  EXPECT_EQ(arrTree[0].arrChildTexts,
            (std::vector<std::string>{"UID: w2", "API: ", "Location: ", "Status: ", "Operator: "}));
  EXPECT_EQ(arrTree[3].arrChildTexts,
            (std::vector<std::string>{"UID: w3", "API: 3", "Location: 1", "Status: active", "Operator: Op"}));
}

// A refused connect keeps the previous wells and capabilities, yet Version() reports the refused
// version. A later accepted connect replaces the list, here two wells with one.
TEST_F(StoreSessionTest, SecondConnectReplacesWellsButARefusedOneKeepsThem) {
  QueueConnect("1.4.1.1", WellsDocument({{"W-1", "A"}, {"W-2", "B"}}));
  ASSERT_EQ(m_session.Connect().eResult, EConnectResult::WellsListed);
  ASSERT_EQ(m_session.Wells().size(), 2u);

  m_transport.QueueReply(storereplies::GetVersion("1.2.0.0"), 200);
  EXPECT_EQ(m_session.Connect().eResult, EConnectResult::VersionUnsupported);
  EXPECT_EQ(m_session.Wells().size(), 2u);
  EXPECT_EQ(m_session.Capabilities().dataObjects.size(), 2u);
  EXPECT_EQ(m_session.Version(), "1.2.0.0");

  QueueConnect("1.3.1.1", WellsDocument({{"W-9", "Z"}}));
  ASSERT_EQ(m_session.Connect().eResult, EConnectResult::WellsListed);
  ASSERT_EQ(m_session.Wells().size(), 1u);
  EXPECT_EQ(m_session.Wells()[0].uid, "W-9");
}

// A valid version makes the result WellsListed even when the capabilities and wells steps fail.
// Their failures are reported in the outcome, and, unlike a refused version, the earlier wells and
// capabilities are cleared.
TEST_F(StoreSessionTest, BrokenCapabilitiesAndWellsAnswersLeaveThemEmpty) {
  QueueConnect("1.4.1.1", WellsDocument({{"W-1", "A"}}));
  ASSERT_EQ(m_session.Connect().eResult, EConnectResult::WellsListed);

  m_transport.QueueReply(storereplies::GetVersion("1.4.1.1"), 200);
  m_transport.QueueReply("not xml", 200);
  m_transport.QueueFailure("Operation timed out after 120000 milliseconds");
  CConnectOutcome outcome = m_session.Connect();
  EXPECT_EQ(outcome.eResult, EConnectResult::WellsListed);
  EXPECT_FALSE(outcome.capabilities.IsOk());
  EXPECT_FALSE(outcome.wells.IsOk());
  EXPECT_TRUE(m_session.Capabilities().dataObjects.empty());
  EXPECT_TRUE(m_session.Wells().empty());
  EXPECT_TRUE(m_session.WellTree().empty());
}

// LoadResponseDocument parses the reply to the most recent post only. After a 404 with an empty
// body, the earlier document is no longer loaded.
TEST_F(StoreSessionTest, LoadResponseDocumentParsesTheLastResult) {
  m_transport.QueueReply(storereplies::GetFromStore(WellsDocument({{"W-1", "A"}})), 200);
  ASSERT_TRUE(m_session.PostToStore("<x/>").IsOk());
  CResponseDocument document = m_session.LoadResponseDocument();
  ASSERT_TRUE(document.IsLoaded());
  EXPECT_EQ(document.SelectNodes("//wells/well").Value().size(), 1u);
  m_transport.QueueReply("", 404);
  EXPECT_FALSE(m_session.PostToStore("<x/>").IsOk());
  EXPECT_FALSE(m_session.LoadResponseDocument().IsLoaded());
}

}  // namespace
