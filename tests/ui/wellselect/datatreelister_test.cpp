// The data tree listing over a scripted network: the exact query documents (values escaped), one
// request for the wellbores and three per wellbore, the item and curve texts, and what is left
// out (logs not indexed by depth, the DEPT curve). Also ExtractUid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakehttptransport.h"
#include "recordingmessageservice.h"
#include "soapreplies.h"
#include "tempdir.h"
#include "witsml/datatreelister.h"
#include "witsml/queryescape.h"
#include "witsml/soapenvelope.h"
#include "witsml/storesession.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"
#include "witsml/wellobj.h"

namespace {

// Attributes spliced into the root element of every scripted reply below, right after the plural
// tag name, so each reply root carries the WITSML namespace and version 1.4.1.1.
constexpr char kNs[] = " xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";

// Wraps the given elements in a wellbores root and passes the document to
// soapreplies::GetFromStore; the result is what gets queued as an HTTP body.
std::string Wellbores(const std::string& strBody) {
  return soapreplies::GetFromStore(std::string("<wellbores") + kNs + ">" + strBody + "</wellbores>");
}
std::string Rigs(const std::string& strBody) {
  return soapreplies::GetFromStore(std::string("<rigs") + kNs + ">" + strBody + "</rigs>");
}
std::string Trajectories(const std::string& strBody) {
  return soapreplies::GetFromStore(std::string("<trajectorys") + kNs + ">" + strBody + "</trajectorys>");
}
std::string Logs(const std::string& strBody) {
  return soapreplies::GetFromStore(std::string("<logs") + kNs + ">" + strBody + "</logs>");
}
// Builds one logCurveInfo element with a uid attribute, a mnemonic and a curveDescription; an
// empty description still writes the element, so Curve("ROP", "ROP", "") lists as "ROP-- :
// uid:ROP".
std::string Curve(const std::string& strUid, const std::string& strMnemonic, const std::string& strDescription) {
  return "<logCurveInfo uid=\"" + strUid + "\"><mnemonic>" + strMnemonic + "</mnemonic><curveDescription>" +
         strDescription + "</curveDescription></logCurveInfo>";
}

// The tree as lines, each level indented by two blanks.
void Flatten(const CDataTreeNode& node, int nDepth, std::vector<std::string>& arrLines) {
  // Indents by two blanks per level, so a node at depth 2 gets four blanks, as in "    rig--uid:r1
  // ...".
  arrLines.push_back(std::string(static_cast<size_t>(nDepth) * 2, ' ') + node.strText);
  // Depth-first and in child order, so every item's lines directly follow its parent's line.
  for (const CDataTreeNode& child : node.arrChildren) Flatten(child, nDepth + 1, arrLines);
}

// Members are constructed in declaration order: m_dir comes before m_log, which takes its file
// from it, and m_transport, m_settings, m_messages and m_log all come before m_session, which is
// built from them.
class DataTreeListerTest : public ::testing::Test {
 protected:
  // The well's name and numAPI make up the root line "Alpha API#: 42-001"; its uid goes into every
  // query's uidWell.
  DataTreeListerTest() : m_log(m_dir.File("witlog.txt")), m_session(m_transport, m_settings, m_messages, m_log) {
    m_session.m_strServer = "store.test.example";
    m_well.uid = "w-1";
    m_well.name = "Alpha";
    m_well.numAPI = "42-001";
  }
  // Each call uses a fresh lister on the shared session and flattens the whole tree from depth 0.
  std::vector<std::string> List() {
    CDataTreeLister lister(m_session);
    std::vector<std::string> arrLines;
    Flatten(lister.ListWellData(m_well), 0, arrLines);
    return arrLines;
  }
  // The query document a request carried, as the store reads it back out of QueryIn.
  std::string Body(size_t n) const { return m_transport.Requests().at(n).strBody; }
  // strQuery is taken by value, so EscapeQuery changes only this copy. The result is the full
  // request body the lister must send byte for byte: escaped query, GetFromStore envelope with
  // Requested return elements, then the body wrapper.
  static std::string Expected(const char* pszType, std::string strQuery) {
    EscapeQuery(strQuery);
    return CSoapEnvelope::BuildBody(CSoapEnvelope::BuildGetFromStore(pszType, strQuery, EReturnElements::Requested));
  }

  CTempDir m_dir;
  // Answers queued here are handed out in request order, and Requests() records every request
  // sent.
  CFakeHttpTransport m_transport;
  CStoreSettings m_settings;
  // Collects each message the session shows, so a test can check that none or exactly one
  // appeared.
  CRecordingMessageService m_messages;
  CTransportLog m_log;
  CStoreSession m_session;
  CWellObj m_well;
};

// The well uid holds a quote, an ampersand and angle brackets. Only the wellbore answer is queued,
// yet seven requests still go out. Requests are grouped by type and not by wellbore: rigs at 1 and
// 2, trajectories at 3 and 4, logs at 5 and 6, so wellbore i's rig request is Body(1 + i).
TEST_F(DataTreeListerTest, SendsTheFourQueryDocumentsWithEscapedValuesOncePerWellbore) {
  m_well.uid = "w'1&<x>";
  m_transport.QueueAnswer(200, Wellbores("<wellbore uid=\"b1\" uidWell=\"w'1\"/><wellbore uid=\"b&amp;2\"/>"));
  (void)List();

  ASSERT_EQ(m_transport.Requests().size(), 7u) << "1 + 3 requests per wellbore";
  // The values inside a query are written escaped, and Expected then passes the whole query
  // through EscapeQuery once more. The comparison is exact, so attribute order and the blank
  // before '>' in the wellbore query both matter.
  const std::string strWell = "w&apos;1&amp;&lt;x&gt;";
  EXPECT_EQ(Body(0), Expected("wellbore", "<wellbores><wellbore uid='' uidWell='" + strWell +
                                              "' ><name/></wellbore></wellbores>"));
  // The uidWell in the wellbore reply (w'1) differs from the well's uid, and the rig, trajectory
  // and log queries still carry the well's own uid.
  const char* arrWellbores[] = {"b1", "b&amp;2"};
  for (size_t i = 0; i < 2; ++i) {
    std::string strBore = arrWellbores[i];
    SCOPED_TRACE(strBore);
    EXPECT_EQ(Body(1 + i), Expected("rig", "<rigs><rig uid='' uidWell='" + strWell + "' uidWellbore='" + strBore +
                                               "'><name/><owner/></rig></rigs>"));
    EXPECT_EQ(Body(3 + i), Expected("trajectory", "<trajectorys><trajectory uid='' uidWell='" + strWell +
                                                      "' uidWellbore='" + strBore + "'></trajectory></trajectorys>"));
    EXPECT_EQ(Body(5 + i), Expected("log", "<logs><log uidWell='" + strWell + "' uid='' uidWellbore='" + strBore +
                                               "'><indexType/><logCurveInfo uid=''><mnemonic/><curveDescription/>"
                                               "</logCurveInfo></log></logs>"));
  }
}

// Answers are queued in the order the requests go out: wellbores, rigs for b1 and b2, trajectories
// for b1 and b2, logs for b1 and b2.
TEST_F(DataTreeListerTest, ListsItemsUnderTheirWellboreAndLeavesOutTimeLogsAndTheDepthCurve) {
  m_transport.QueueAnswer(200, Wellbores("<wellbore uid=\"b1\" uidWell=\"w-1\"><name>One</name></wellbore>"
                                         "<wellbore uid=\"b2\" uidWell=\"w-1\"><name>Two</name></wellbore>"));
  m_transport.QueueAnswer(200, Rigs("<rig uid=\"r1\" uidWell=\"w-1\" uidWellbore=\"b1\"><name>R</name></rig>"));
  m_transport.QueueAnswer(200, Rigs("<rig uid=\"r2\"/>"));
  m_transport.QueueAnswer(200, Trajectories("<trajectory uid=\"t1\"/><trajectory uid=\"t 2\"/>"));
  m_transport.QueueAnswer(200, Trajectories(""));
  // L1 and L3 are indexed by depth (in two spellings, "Measured Depth" and "measured depth") and
  // both are listed. T1 (date time) and L2 (elapsed time) are dropped, L2 even though its
  // indexType comes after the curves. The DEPT curve is dropped although its mnemonic is written
  // Dept.
  m_transport.QueueAnswer(200, Logs("<log uid=\"L1\"><indexType>Measured Depth</indexType>" +
                                    Curve("DEPT", "Dept", "Depth index") + Curve("GR", "GR", "Gamma Ray") +
                                    Curve("ROP", "ROP", "") + "</log>"
                                    "<log uid=\"T1\"><indexType>date time</indexType>" +
                                    Curve("GR", "GR", "Gamma Ray") + "</log>"
                                    "<log uid=\"L2\">" + Curve("GR", "GR", "Gamma Ray") +
                                    "<indexType>elapsed time</indexType></log>"));
  m_transport.QueueAnswer(200, Logs("<log uid=\"L3\"><indexType>measured depth</indexType>"
                                    "<logCurveInfo uid=\"X\"><mnemonic unit=\"m\">X</mnemonic></logCurveInfo></log>"));

  // Item lines show only the uid attributes and never the name elements (One, R). A curve line is
  // mnemonic, "-- ", description, ": ", then uid:; the mnemonic's unit attribute text appears
  // where the description would be.
  EXPECT_EQ(List(), (std::vector<std::string>{
                        "Alpha API#: 42-001",
                        "  wellbore--uid:b1 uidWell:w-1",
                        "    rig--uid:r1 uidWell:w-1 uidWellbore:b1",
                        "    trajectory--uid:t1",
                        "    trajectory--uid:t 2",
                        "    log--uid:L1",
                        "      GR-- Gamma Ray: uid:GR",
                        "      ROP-- : uid:ROP",
                        "  wellbore--uid:b2 uidWell:w-1",
                        "    rig--uid:r2",
                        "    log--uid:L3",
                        "      X-- unit:muid:X",  // the curve's own summary follows without a blank
                    }));
  EXPECT_TRUE(m_messages.Shown().empty());
}

// The rig request gets HTTP 500 and the trajectory request gets a body that is not XML. Neither
// adds a line, and only the 500 produces a message. The log request still goes out, making four
// requests. L1 has no curves, so it has no child lines.
TEST_F(DataTreeListerTest, AFailedRequestAddsNothingAndTheListingGoesOn) {
  m_transport.QueueAnswer(200, Wellbores("<wellbore uid=\"b1\"/>"));
  m_transport.QueueAnswer(500, "Internal Server Error");
  m_transport.QueueAnswer(200, "not a document");
  m_transport.QueueAnswer(200, Logs("<log uid=\"L1\"><indexType>measured depth</indexType></log>"));

  EXPECT_EQ(List(), (std::vector<std::string>{"Alpha API#: 42-001", "  wellbore--uid:b1", "    log--uid:L1"}));
  ASSERT_EQ(m_messages.Shown().size(), 1u) << "the HTTP error is reported by the session";
  EXPECT_EQ(m_messages.Shown()[0].strCaption, "HTTP file error");
  EXPECT_EQ(m_transport.Requests().size(), 4u);
}

// An empty wellbores reply means no rig, trajectory or log requests at all.
TEST_F(DataTreeListerTest, NoWellboresMeansOneRequestAndOnlyTheWellItem) {
  m_transport.QueueAnswer(200, Wellbores(""));
  EXPECT_EQ(List(), (std::vector<std::string>{"Alpha API#: 42-001"}));
  EXPECT_EQ(m_transport.Requests().size(), 1u);
}

// pszName becomes the test name and must stay unique and alphanumeric; pszUid is the expected
// result, with "" for none found.
struct CUidCase {
  const char* pszName;
  const char* pszText;
  const char* pszUid;
};

class ExtractUidTest : public ::testing::TestWithParam<CUidCase> {};

// The match needs the exact lowercase "uid:". "uidWell:" and "uidWellbore:" fail because a letter
// follows "uid", so "rig--uidWell:W uidWellbore:B" gives "". A value with a blank is cut there: "t
// 2" gives "t".
TEST_P(ExtractUidTest, TakesTheValueAfterUidColonUpToTheNextBlank) {
  EXPECT_EQ(ExtractUid(GetParam().pszText), GetParam().pszUid);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExtractUidTest,
    ::testing::Values(CUidCase{"UidFirst", "wellbore--uid:WB-1 uidWell:W-7", "WB-1"},
                      CUidCase{"UidLast", "log--uidWell:W-7 uidWellbore:WB-1 uid:L1", "L1"},
                      CUidCase{"OnlyUidWellAndUidWellbore", "rig--uidWell:W uidWellbore:B", ""},
                      CUidCase{"ValueWithBlankEndsThere", "trajectory--uid:t 2", "t"},
                      CUidCase{"CapitalUidIsNotFound", "rig--UID:r1", ""},
                      CUidCase{"EmptyValue", "rig--uid:", ""},
                      CUidCase{"CurveText", "GR-- Gamma Ray: uid:GR", "GR"},
                      CUidCase{"NoUid", "Alpha API#: 42", ""}),
    [](const ::testing::TestParamInfo<CUidCase>& row) { return std::string(row.param.pszName); });

}  // namespace
