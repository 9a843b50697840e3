// Connect in the main window over a scripted store: the version gate and its two messages, the
// capabilities in the hidden list, the sorted well tree with five children per well, and what a
// second Connect replaces or leaves alone.
#include <gtest/gtest.h>

#include "common/texts.h"
#include "quorveldlgfixture.h"
#include "storereplies.h"

namespace {

using storereplies::CWellFields;

// The wells are queued out of order (z, a, m) so the tree's sorting is visible. The first well's
// location is a latitude element, which the tree shows as its text "58.4".
const std::vector<CWellFields> kThreeWells = {
    {"w-z", "Zeta 7", "42-001", "<latitude uom=\"dega\">58.4</latitude>", "drilling", "Op Z"},
    {"w-a", "alder 1", "", "", "", ""},  // every field but the name missing
    {"w-m", "Mike 3", "42-003", "Block 3", "active", "Op M"},
};

// "alder 1" comes before "Mike 3" although 'a' follows 'M' in ASCII, so the tree does not sort by
// plain byte order. A missing field shows as an empty value after its label.
const std::vector<std::string> kThreeWellTree = {
    "Name: alder 1", "  UID: w-a", "  API: ", "  Location: ", "  Status: ", "  Operator: ",
    "Name: Mike 3", "  UID: w-m", "  API: 42-003", "  Location: Block 3", "  Status: active",
    "  Operator: Op M",
    "Name: Zeta 7", "  UID: w-z", "  API: 42-001", "  Location: 58.4", "  Status: drilling",
    "  Operator: Op Z",
};

class ConnectTest : public CQuorvelDlgFixture {
 protected:
  // The three replies are queued in the order one Connect asks for them: version, capabilities,
  // wells. SendsWhatTheOperatorTyped checks this order from the request bodies.
  void QueueStore(const std::string& strVersionReply, const std::vector<std::string>& arrObjects,
                  const std::vector<CWellFields>& arrWells) {
    m_transport.QueueReply(strVersionReply);
    m_transport.QueueReply(storereplies::CapabilitiesReply(arrObjects));
    m_transport.QueueReply(storereplies::WellsReply(arrWells));
  }
  void ConnectToThreeWells() {
    QueueStore(storereplies::VersionReplyWith("1.3.1.1,1.4.1.1"),
               {"well", "wellbore", "log", "trajectory", "rig", "message"}, kThreeWells);
    Dlg().OnConnect();
  }
};

TEST_F(ConnectTest, ListsWellsSortedByNameWithFiveChildrenEach) {
  ConnectToThreeWells();
  EXPECT_EQ(WellTreeLines(), kThreeWellTree);
  EXPECT_EQ(Dlg().m_strVersion, "1.3.1.1,1.4.1.1");
  EXPECT_TRUE(m_messages.Shown().empty());
  // The session keeps the answer's order; only the tree sorts.
  ASSERT_EQ(Dlg().m_arrWells.size(), 3u);
  EXPECT_EQ(Dlg().m_arrWells[0].uid, "w-z");
  // After Connect, no well is expanded and none is current.
  for (int i = 0; i < WellTree()->topLevelItemCount(); ++i)
    EXPECT_FALSE(WellTree()->topLevelItem(i)->isExpanded());
  EXPECT_EQ(WellTree()->currentItem(), nullptr);
}

// The capabilities are queued in one order and listed alphabetically, and the list stays hidden.
TEST_F(ConnectTest, CapabilitiesFillTheHiddenListSorted) {
  ConnectToThreeWells();
  EXPECT_EQ(DataObjectLines(), (std::vector<std::string>{"log", "message", "rig", "trajectory",
                                                         "well", "wellbore"}));
  EXPECT_TRUE(DataObjectList()->isHidden());
}

// All three requests carry the typed server, user ID and password. The third body holds the wells
// query escaped with XML entities.
TEST_F(ConnectTest, SendsWhatTheOperatorTyped) {
  Type("m_editServer", "typed.example");
  Type("m_editUserID", "demo");
  Type("m_editPassword", "secret");
  ConnectToThreeWells();
  ASSERT_EQ(m_transport.Requests().size(), 3u);
  for (const CHttpRequest& request : m_transport.Requests()) {
    EXPECT_EQ(request.strHost, "typed.example");
    EXPECT_EQ(request.strUserID, "demo");
    EXPECT_EQ(request.strPassword, "secret");
  }
  EXPECT_NE(m_transport.Requests()[0].strBody.find("WMLS_GetVersion"), std::string::npos);
  EXPECT_NE(m_transport.Requests()[1].strBody.find("WMLS_GetCap"), std::string::npos);
  EXPECT_NE(m_transport.Requests()[2].strBody.find(
                "&lt;wells&gt;&lt;well&gt;&lt;name/&gt;&lt;/well&gt;&lt;/wells&gt;"),
            std::string::npos);
}

// An update interval of 0 lies outside 1 to 1000, so its message is shown. Connect still sends all
// three requests with the typed user ID and fills the tree.
TEST_F(ConnectTest, InvalidOtherFieldIsReportedAndConnectStillRuns) {
  Type("m_editUpdateInterval", "0");
  Type("m_editUserID", "demo");
  ConnectToThreeWells();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Enter an integer between 1 and 1000."});
  EXPECT_EQ(m_transport.Requests().size(), 3u);
  EXPECT_EQ(m_transport.Requests()[0].strUserID, "demo");
  EXPECT_EQ(WellTreeLines(), kThreeWellTree);
}

struct CVersionCase {
  const char* szName;
  std::string strReply;
  std::string strMessage;  // empty: accepted
  std::string strVersion;  // m_strVersion afterwards
};

TEST_F(ConnectTest, VersionGate) {
  const CVersionCase arrCases[] = {
      {"BothVersionsAccepted", storereplies::VersionReplyWith("1.3.1.1,1.4.1.1"), "",
       "1.3.1.1,1.4.1.1"},
      {"OlderOnlyAccepted", storereplies::VersionReplyWith("1.3.1.1"), "", "1.3.1.1"},
      {"UnknownVersionRejected", storereplies::VersionReplyWith("1.3.1.0"),
       "Unsupported WITSML version: 1.3.1.0", "1.3.1.0"},
      {"LowerCaseResultIsMissing", storereplies::VersionReply("<result>1.4.1.1</result>"),
       "Cannot find WITSML Version", ""},
      {"NoResultIsMissing", storereplies::VersionReply(""), "Cannot find WITSML Version", ""},
  };
  for (const CVersionCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    CFakeStore store(kTestServer, m_dir.File("witlog.txt"));
    CFakeHttpTransport& transport = store.Transport();
    CRecordingMessageService messages;
    CQuorvelDlg dlg(store.Session(), messages, m_runner, m_help);
    transport.QueueReply(row.strReply);
    transport.QueueReply(storereplies::CapabilitiesReply({"well"}));
    transport.QueueReply(storereplies::WellsReply(kThreeWells));
    dlg.OnConnect();
    EXPECT_EQ(dlg.m_strVersion, row.strVersion);
    if (row.strMessage.empty()) {
      EXPECT_TRUE(messages.Shown().empty());
      EXPECT_EQ(transport.Requests().size(), 3u);
      EXPECT_EQ(dlg.findChild<QTreeWidget*>("m_treeWells")->topLevelItemCount(), 3);
    } else {
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{row.strMessage});
      EXPECT_EQ(transport.Requests().size(), 1u);  // nothing after the version
      EXPECT_EQ(dlg.findChild<QTreeWidget*>("m_treeWells")->topLevelItemCount(), 0);
    }
  }
}

// Only a version reply is queued, because nothing is asked after a refused version. The earlier
// tree, m_arrWells and m_pCurrentWell stay as they were, and m_pCurrentWell still points into the
// unchanged array. The data object list, however, is emptied.
TEST_F(ConnectTest, RejectedVersionKeepsPreviousWellsButEmptiesTheList) {
  ConnectToThreeWells();
  Dlg().m_pCurrentWell = &Dlg().m_arrWells[1];
  m_transport.QueueReply(storereplies::VersionReplyWith("1.2"));
  Dlg().OnConnect();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Unsupported WITSML version: 1.2"});
  EXPECT_EQ(WellTreeLines(), kThreeWellTree);
  EXPECT_EQ(Dlg().m_arrWells.size(), 3u);
  EXPECT_EQ(Dlg().m_pCurrentWell, &Dlg().m_arrWells[1]);
  EXPECT_EQ(DataObjectList()->count(), 0);
}

// A transport failure on the version request leaves the tree from the earlier Connect in place.
TEST_F(ConnectTest, FailedVersionRequestKeepsPreviousWells) {
  ConnectToThreeWells();
  m_transport.QueueFailure("Connection refused");
  Dlg().OnConnect();
  // The fixed text, and the reason on the line below it.
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{"Cannot find WITSML Version\nThe store could not be reached: Connection refused"});
  EXPECT_EQ(WellTreeLines(), kThreeWellTree);
}

// A refused version request is one box with the reason, not an "HTTP file error" box first.
TEST_F(ConnectTest, RefusedVersionRequestIsOneBoxWithTheReason) {
  // nStatus is the HTTP status the fake transport answers with, and szBody is its body.
  struct CCase {
    const char* szName;
    long nStatus;
    const char* szBody;
    const char* szText;
  };
  const CCase arrCases[] = {
      {"user ID or password refused", 401, "<html>no</html>",
       "Cannot find WITSML Version\nThe store refused the user ID or password (HTTP 401)."},
      {"store out of service", 503, "down for maintenance", "Cannot find WITSML Version\nThe store answered HTTP status 503."},
  };
  // The messages are cleared for each row, so each row sees exactly its own single box. A 401 gets
  // the user-ID-or-password text, while 503 gets only the status number.
  for (const CCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    m_messages.Clear();
    m_transport.QueueReply(row.szBody, row.nStatus);
    Dlg().OnConnect();
    ASSERT_EQ(m_messages.Texts(), std::vector<std::string>{row.szText});
    EXPECT_EQ(m_messages.Shown()[0].strCaption, "Quorvel");
    EXPECT_EQ(m_messages.Shown()[0].eIcon, EMessageIcon::Warning);
  }
}

TEST_F(ConnectTest, ServerFieldThatIsNoAddressSaysWhyAndSendsNothing) {
  Type("m_editServer", "http://plain.example/");
  Dlg().OnConnect();
  ASSERT_EQ(m_messages.Texts().size(), 1u);
  EXPECT_EQ(m_messages.Texts()[0].rfind("Cannot find WITSML Version\n", 0), 0u);
  EXPECT_NE(m_messages.Texts()[0].find("https://"), std::string::npos) << m_messages.Texts()[0];
  EXPECT_TRUE(m_transport.Requests().empty());
}

// A second successful Connect replaces the tree and the capabilities. It also clears
// m_pCurrentWell, which pointed into the wells it replaced.
TEST_F(ConnectTest, SecondConnectReplacesTreeAndForgetsSelectedWell) {
  ConnectToThreeWells();
  Dlg().m_pCurrentWell = &Dlg().m_arrWells[0];
  QueueStore(storereplies::VersionReplyWith("1.4.1.1"), {"well"},
             {{"w-b", "Birch 2", "42-777", "", "", ""}});
  Dlg().OnConnect();
  EXPECT_EQ(WellTreeLines(),
            (std::vector<std::string>{"Name: Birch 2", "  UID: w-b", "  API: 42-777",
                                      "  Location: ", "  Status: ", "  Operator: "}));
  EXPECT_EQ(Dlg().m_pCurrentWell, nullptr);
  EXPECT_EQ(DataObjectLines(), std::vector<std::string>{"well"});
}

// The wells answer is rooted at "WELLS" in capitals and is still read, giving the one well.
TEST_F(ConnectTest, CapitalisedWellsRootIsStillRead) {
  m_transport.QueueReply(storereplies::VersionReplyWith("1.4.1.1"));
  m_transport.QueueReply(storereplies::CapabilitiesReply({"well"}));
  m_transport.QueueReply(storereplies::WellsReply({{"w-c", "Cedar", "1", "", "", ""}}, "WELLS"));
  Dlg().OnConnect();
  EXPECT_EQ(WellTreeLines(),
            (std::vector<std::string>{"Name: Cedar", "  UID: w-c", "  API: 1", "  Location: ",
                                      "  Status: ", "  Operator: "}));
}

// The capabilities reply is not XML and the wells reply is an HTML page. Together they clear the
// tree, the list and m_arrWells without any message, unlike the version failures.
TEST_F(ConnectTest, WellsAnswerThatIsNotADocumentEmptiesTheTree) {
  ConnectToThreeWells();
  m_transport.QueueReply(storereplies::VersionReplyWith("1.4.1.1"));
  m_transport.QueueReply("not xml at all");
  m_transport.QueueReply("<html>busy</html>");
  Dlg().OnConnect();
  EXPECT_EQ(WellTree()->topLevelItemCount(), 0);
  EXPECT_EQ(DataObjectList()->count(), 0);
  EXPECT_TRUE(Dlg().m_arrWells.empty());
  EXPECT_TRUE(m_messages.Shown().empty());
}

}  // namespace
