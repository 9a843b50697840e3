// Connect over a scripted network: the version check and its two messages, what survives a
// refused store, the well query as sent, and the well tree as the window shows it.
#include "witsml/storesession.h"

#include <gtest/gtest.h>

#include "fakehttptransport.h"
#include "recordingmessageservice.h"
#include "soapreplies.h"
#include "tempdir.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"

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
  void QueueConnect(const std::string& strVersion, const std::string& strWells) {
    m_transport.QueueAnswer(200, soapreplies::GetVersion(strVersion));
    m_transport.QueueAnswer(200, soapreplies::GetCap(kCaps));
    m_transport.QueueAnswer(200, soapreplies::GetFromStore(strWells));
  }

  CTempDir m_dir;
  CStoreSettings m_settings;
  CFakeHttpTransport m_transport;
  CRecordingMessageService m_messages;
  CTransportLog m_log{m_dir.File("witlog.txt")};
  CStoreSession m_session{m_transport, m_settings, m_messages, m_log};
};

struct CVersionCase {
  const char* szName;
  std::string strReply;
  EConnectResult eResult;
  std::vector<std::string> arrShown;
  size_t nRequests;
};

TEST_F(StoreSessionTest, VersionCheckAcceptsOrRefusesWithTheRightMessage) {
  const CVersionCase arrCases[] = {
      {"BothVersionsAccepted", soapreplies::GetVersion("1.3.1.1,1.4.1.1"), EConnectResult::WellsListed, {}, 3},
      {"OnlyOlderVersionRefused", soapreplies::GetVersion("1.3.1.0"), EConnectResult::VersionUnsupported,
       {"Unsupported WITSML version: 1.3.1.0"}, 1},
      {"LowerCaseResultIsMissing", soapreplies::GetVersion("1.4.1.1", "result"),
       EConnectResult::VersionMissing, {"Cannot find WITSML Version"}, 1},
      {"NonXmlReplyWithResultTextAccepted", "<Result>1.4.1.1</Result><broken", EConnectResult::WellsListed, {}, 3},
      {"EmptyReplyIsMissing", "", EConnectResult::VersionMissing, {"Cannot find WITSML Version"}, 1},
  };
  for (const CVersionCase& c : arrCases) {
    CFakeHttpTransport transport;
    CRecordingMessageService messages;
    CStoreSession session(transport, m_settings, messages, m_log);
    transport.QueueAnswer(200, c.strReply);
    EXPECT_EQ(session.Connect(), c.eResult) << c.szName;
    EXPECT_EQ(messages.Texts(), c.arrShown) << c.szName;
    for (const CMessage& message : messages.Shown()) {
      EXPECT_EQ(message.strCaption, "Quorvel") << c.szName;
      EXPECT_EQ(message.eButtons, EMessageButtons::Ok) << c.szName;
    }
    EXPECT_EQ(transport.Requests().size(), c.nRequests) << c.szName;
  }
}

TEST_F(StoreSessionTest, FailedVersionRequestShowsItsErrorThenVersionMissing) {
  m_transport.QueueAnswer(401, "");
  EXPECT_EQ(m_session.Connect(), EConnectResult::VersionMissing);
  EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Denied\n", "Cannot find WITSML Version"}));
}

TEST_F(StoreSessionTest, ConnectSendsTheThreeRequestsWithTheWellQueryEscaped) {
  QueueConnect("1.4.1.1", WellsDocument({{"W-1", "A"}}));
  m_session.m_strServer = "localhost:1";
  ASSERT_EQ(m_session.Connect(), EConnectResult::WellsListed);
  ASSERT_EQ(m_transport.Requests().size(), 3u);
  EXPECT_NE(m_transport.Requests()[0].strBody.find("<q1:WMLS_GetVersion "), std::string::npos);
  EXPECT_NE(m_transport.Requests()[1].strBody.find("<OptionsIn>1.3.1.1</OptionsIn>"), std::string::npos);
  const std::string& strWells = m_transport.Requests()[2].strBody;
  EXPECT_NE(strWells.find("<WMLtypeIn xsi:type='xsd:string'>well</WMLtypeIn >"
                          "<QueryIn xsi:type='xsd:string'>&lt;wells&gt;&lt;well&gt;&lt;name/&gt;"
                          "&lt;/well&gt;&lt;/wells&gt;</QueryIn><OptionsIn xsi:type='xsd:string'>"
                          "returnElements=all</OptionsIn>"),
            std::string::npos)
      << strWells;
  EXPECT_EQ(m_session.Version(), "1.4.1.1");
  EXPECT_EQ(m_session.Capabilities().dataObjects, (std::vector<std::string>{"well", "log"}));
}

TEST_F(StoreSessionTest, WellTreeIsSortedWithoutCaseAndHasFiveChildrenEach) {
  QueueConnect("1.4.1.1",
               "<wells><well uid='w3'><name>cedar</name><numAPI>3</numAPI><statusWell>active</statusWell>"
               "<operator>Op</operator><wellLocation><latitude>1</latitude></wellLocation></well>"
               "<well uid='w1'><name>Birch</name></well>"
               "<well uid='w2'><name>alder</name></well>"
               "<well uid='w4'><name>Birch</name></well></wells>");
  ASSERT_EQ(m_session.Connect(), EConnectResult::WellsListed);
  std::vector<CWellTreeEntry> arrTree = m_session.WellTree();
  ASSERT_EQ(arrTree.size(), 4u);
  std::vector<std::string> arrTexts;
  for (const CWellTreeEntry& entry : arrTree) arrTexts.push_back(entry.strText);
  EXPECT_EQ(arrTexts, (std::vector<std::string>{"Name: alder", "Name: Birch", "Name: Birch", "Name: cedar"}));
  // Equal texts keep the answer's order, as sorted insertion does.
  EXPECT_EQ(m_session.Wells()[arrTree[1].nWellIndex].uid, "w1");
  EXPECT_EQ(m_session.Wells()[arrTree[2].nWellIndex].uid, "w4");
  EXPECT_EQ(arrTree[0].arrChildTexts,
            (std::vector<std::string>{"UID: w2", "API: ", "Location: ", "Status: ", "Operator: "}));
  EXPECT_EQ(arrTree[3].arrChildTexts,
            (std::vector<std::string>{"UID: w3", "API: 3", "Location: 1", "Status: active", "Operator: Op"}));
}

TEST_F(StoreSessionTest, SecondConnectReplacesWellsButARefusedOneKeepsThem) {
  QueueConnect("1.4.1.1", WellsDocument({{"W-1", "A"}, {"W-2", "B"}}));
  ASSERT_EQ(m_session.Connect(), EConnectResult::WellsListed);
  ASSERT_EQ(m_session.Wells().size(), 2u);

  m_transport.QueueAnswer(200, soapreplies::GetVersion("1.2.0.0"));
  EXPECT_EQ(m_session.Connect(), EConnectResult::VersionUnsupported);
  EXPECT_EQ(m_session.Wells().size(), 2u);
  EXPECT_EQ(m_session.Capabilities().dataObjects.size(), 2u);
  EXPECT_EQ(m_session.Version(), "1.2.0.0");

  QueueConnect("1.3.1.1", WellsDocument({{"W-9", "Z"}}));
  ASSERT_EQ(m_session.Connect(), EConnectResult::WellsListed);
  ASSERT_EQ(m_session.Wells().size(), 1u);
  EXPECT_EQ(m_session.Wells()[0].uid, "W-9");
}

TEST_F(StoreSessionTest, BrokenCapabilitiesAndWellsAnswersLeaveThemEmpty) {
  QueueConnect("1.4.1.1", WellsDocument({{"W-1", "A"}}));
  ASSERT_EQ(m_session.Connect(), EConnectResult::WellsListed);

  m_transport.QueueAnswer(200, soapreplies::GetVersion("1.4.1.1"));
  m_transport.QueueAnswer(200, "not xml");
  m_transport.QueueFailure("Operation timed out after 120000 milliseconds");
  EXPECT_EQ(m_session.Connect(), EConnectResult::WellsListed);
  EXPECT_TRUE(m_session.Capabilities().dataObjects.empty());
  EXPECT_TRUE(m_session.Wells().empty());
  EXPECT_TRUE(m_session.WellTree().empty());
}

TEST_F(StoreSessionTest, LoadResponseDocumentParsesTheLastResult) {
  m_transport.QueueAnswer(200, soapreplies::GetFromStore(WellsDocument({{"W-1", "A"}})));
  ASSERT_TRUE(m_session.PostToStore("<x/>"));
  CResponseDocument document = m_session.LoadResponseDocument();
  ASSERT_TRUE(document.IsLoaded());
  EXPECT_EQ(document.SelectNodes("//wells/well").Value().size(), 1u);
  m_transport.QueueAnswer(404, "");
  EXPECT_FALSE(m_session.PostToStore("<x/>"));
  EXPECT_FALSE(m_session.LoadResponseDocument().IsLoaded());
}

}  // namespace
