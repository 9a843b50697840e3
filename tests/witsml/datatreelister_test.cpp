// The data tree listing over a scripted network: the exact query documents (values escaped), one
// request for the wellbores and three per wellbore, the item and curve texts, and what is left
// out (logs not indexed by depth, the DEPT curve), and the identity each item carries whatever
// its text says; from the tick to the update selection and the queries the store receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakestore.h"
#include "storereplies.h"
#include "transfer/selectionrules.h"
#include "transfer/updateobject.h"
#include "witsml/datatreelister.h"
#include "witsml/queryescape.h"
#include "witsml/soapenvelope.h"
#include "witsml/wellobj.h"

namespace {

// Each scripted reply's collection element carries this namespace and version, as a store's answer
// does.
constexpr char kNs[] = " xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";

// Wraps the given elements in a wellbores collection inside a GetFromStore reply. An empty body
// gives an empty collection, which is how the no-wellbore test scripts a well without wellbores.
std::string Wellbores(const std::string& strBody) {
  return storereplies::GetFromStore(std::string("<wellbores") + kNs + ">" + strBody + "</wellbores>");
}
std::string Rigs(const std::string& strBody) {
  return storereplies::GetFromStore(std::string("<rigs") + kNs + ">" + strBody + "</rigs>");
}
std::string Trajectories(const std::string& strBody) {
  return storereplies::GetFromStore(std::string("<trajectorys") + kNs + ">" + strBody + "</trajectorys>");
}
std::string Logs(const std::string& strBody) {
  return storereplies::GetFromStore(std::string("<logs") + kNs + ">" + strBody + "</logs>");
}
// Builds one logCurveInfo with no escaping, so callers pass only plain text; the mnemonic gets no
// unit attribute.
std::string Curve(const std::string& strUid, const std::string& strMnemonic, const std::string& strDescription) {
  return "<logCurveInfo uid=\"" + strUid + "\"><mnemonic>" + strMnemonic + "</mnemonic><curveDescription>" +
         strDescription + "</curveDescription></logCurveInfo>";
}

// The tree as lines, each level indented by two blanks.
void Flatten(const CDataTreeNode& node, int nDepth, std::vector<std::string>& arrLines) {
  // Depth 0 gets no indent, so the well line is bare, wellbores get two blanks and curves (depth
  // 3) six. Children follow their parent in order, so the lines keep the tree's order.
  arrLines.push_back(std::string(static_cast<size_t>(nDepth) * 2, ' ') + node.strText);
  for (const CDataTreeNode& child : node.arrChildren) Flatten(child, nDepth + 1, arrLines);
}

// Each request to the fake store is recorded; queued replies are taken one per request in the
// order they were queued, so a test scripts replies in the order the lister asks.
class DataTreeListerTest : public ::testing::Test {
 protected:
  // This well's root line reads "Alpha API#: 42-001".
  DataTreeListerTest() {
    m_well.uid = "w-1";
    m_well.name = "Alpha";
    m_well.numAPI = "42-001";
  }
  // A new lister for each call; its failures and problems are dropped, so tests that check them
  // build the lister themselves.
  std::vector<std::string> List() {
    CDataTreeLister lister(m_session);
    std::vector<std::string> arrLines;
    Flatten(lister.ListWellData(m_well), 0, arrLines);
    return arrLines;
  }
  // The query document a request carried, as the store reads it back out of QueryIn.
  std::string Body(size_t n) const { return m_transport.Requests().at(n).strBody; }
  // The exact body the lister is expected to send: the query escaped once as a whole by
  // EscapeQuery, then wrapped in a GetFromStore envelope that asks for the requested elements
  // only.
  static std::string Expected(const char* pszType, std::string strQuery) {
    EscapeQuery(strQuery);
    return CSoapEnvelope::BuildBody(CSoapEnvelope::BuildGetFromStore(pszType, strQuery, EReturnElements::Requested));
  }

  CFakeStore m_store;
  // Both refer into m_store, which is declared and so constructed before them.
  CFakeHttpTransport& m_transport = m_store.Transport();
  CStoreSession& m_session = m_store.Session();
  CWellObj m_well;
};

// The request indexes show the order the lister uses: all rig queries (1, 2), then all trajectory
// queries (3, 4), then all log queries (5, 6), not the three per wellbore in turn.
TEST_F(DataTreeListerTest, SendsTheFourQueryDocumentsWithEscapedValuesOncePerWellbore) {
  // Quote, ampersand and angle brackets in the well uid check escaping inside attribute values.
  m_well.uid = "w'1&<x>";
  // Only the wellbore answer is scripted; the test looks at what is sent, not at the tree.
  m_transport.QueueReply(Wellbores("<wellbore uid=\"b1\" uidWell=\"w'1\"/><wellbore uid=\"b&amp;2\"/>"), 200);
  (void)List();

  ASSERT_EQ(m_transport.Requests().size(), 7u) << "1 + 3 requests per wellbore";
  // The well uid escaped once as a value: ' to &apos;, & to &amp;, < to &lt;, > to &gt;. Expected
  // then escapes the whole document a second time.
  const std::string strWell = "w&apos;1&amp;&lt;x&gt;";
  // Byte-exact comparison, so the blank before '>' in the wellbore query matters.
  EXPECT_EQ(Body(0), Expected("wellbore", "<wellbores><wellbore uid='' uidWell='" + strWell +
                                              "' ><name/></wellbore></wellbores>"));
  // The reply held b&amp;2, which reads as b&2; escaped again as a value it becomes b&amp;2 in the
  // query.
  const char* arrWellbores[] = {"b1", "b&amp;2"};
  for (size_t i = 0; i < 2; ++i) {
    std::string strBore = arrWellbores[i];
    SCOPED_TRACE(strBore);
    EXPECT_EQ(Body(1 + i), Expected("rig", "<rigs><rig uid='' uidWell='" + strWell + "' uidWellbore='" + strBore +
                                               "'><name/><owner/></rig></rigs>"));
    EXPECT_EQ(Body(3 + i), Expected("trajectory", "<trajectorys><trajectory uid='' uidWell='" + strWell +
                                                      "' uidWellbore='" + strBore + "'></trajectory></trajectorys>"));
    // The log query puts uidWell before uid, unlike the rig and trajectory queries; the exact
    // order is checked.
    EXPECT_EQ(Body(5 + i), Expected("log", "<logs><log uidWell='" + strWell + "' uid='' uidWellbore='" + strBore +
                                               "'><indexType/><indexCurve/><logCurveInfo uid=''><mnemonic/><curveDescription/>"
                                               "</logCurveInfo></log></logs>"));
  }
}

// Replies queued in request order: wellbores, rigs of b1 and b2, trajectories of b1 and b2, logs
// of b1 and b2.
TEST_F(DataTreeListerTest, ListsItemsUnderTheirWellboreAndLeavesOutTimeLogsAndTheIndexCurve) {
  m_transport.QueueReply(Wellbores("<wellbore uid=\"b1\" uidWell=\"w-1\"><name>One</name></wellbore>"
                                         "<wellbore uid=\"b2\" uidWell=\"w-1\"><name>Two</name></wellbore>"), 200);
  m_transport.QueueReply(Rigs("<rig uid=\"r1\" uidWell=\"w-1\" uidWellbore=\"b1\"><name>R</name></rig>"), 200);
  // Rig r2 has no uidWell or uidWellbore, and its line shows only the uid, so the text lists only
  // the attributes the answer holds.
  m_transport.QueueReply(Rigs("<rig uid=\"r2\"/>"), 200);
  m_transport.QueueReply(Trajectories("<trajectory uid=\"t1\"/><trajectory uid=\"t 2\"/>"), 200);
  m_transport.QueueReply(Trajectories(""), 200);
  // L1 is depth-indexed and keeps GR and ROP but not its DEPT curve. T1 (date time) and L2
  // (elapsed time) are left out with all their curves. L2 puts indexType after its curves, so
  // element order plays no part.
  m_transport.QueueReply(Logs("<log uid=\"L1\"><indexType>Measured Depth</indexType>" +
                                    Curve("DEPT", "Dept", "Depth index") + Curve("GR", "GR", "Gamma Ray") +
                                    Curve("ROP", "ROP", "") + "</log>"
                                    "<log uid=\"T1\"><indexType>date time</indexType>" +
                                    Curve("GR", "GR", "Gamma Ray") + "</log>"
                                    "<log uid=\"L2\">" + Curve("GR", "GR", "Gamma Ray") +
                                    "<indexType>elapsed time</indexType></log>"), 200);
  // A log naming its own index curve: that one is left out, whatever its mnemonic.
  m_transport.QueueReply(Logs("<log uid=\"L3\"><indexType>measured depth</indexType>"
                                    "<logCurveInfo uid=\"X\"><mnemonic unit=\"m\">X</mnemonic></logCurveInfo></log>"
                                    "<log uid=\"L4\"><indexType>measured depth</indexType><indexCurve>MDEPTH</indexCurve>" +
                                    Curve("MDEPTH", "MDEPTH", "Measured depth") + Curve("GR", "GR", "") + "</log>"), 200);

  // "Measured Depth" and "measured depth" both count as depth logs. An empty description still
  // gives "ROP-- : uid:ROP".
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
                        "    log--uid:L4",
                        "      GR-- : uid:GR",
                    }));
}

// Scripted per request: the wellbores, a 500 for the rigs, a non-XML body for the trajectories,
// then the logs. One wellbore means four requests in all.
TEST_F(DataTreeListerTest, AFailedRequestAddsNothingAndTheListingGoesOn) {
  m_transport.QueueReply(Wellbores("<wellbore uid=\"b1\"/>"), 200);
  m_transport.QueueReply("Internal Server Error", 500);
  m_transport.QueueReply("not a document", 200);
  m_transport.QueueReply(Logs("<log uid=\"L1\"><indexType>measured depth</indexType></log>"), 200);

  // Built here, not through List, because Failures and Problems are read once the listing is done.
  CDataTreeLister lister(m_session);
  std::vector<std::string> arrLines;
  Flatten(lister.ListWellData(m_well), 0, arrLines);
  EXPECT_EQ(arrLines, (std::vector<std::string>{"Alpha API#: 42-001", "  wellbore--uid:b1", "    log--uid:L1"}));
  // Failures holds only the HTTP error; the unparsable answer shows up in Problems alone.
  ASSERT_EQ(lister.Failures().size(), 1u) << "the HTTP error comes back for the window to show";
  EXPECT_EQ(lister.Failures()[0].HttpStatus(), 500);
  ASSERT_EQ(lister.Problems().size(), 2u) << "the HTTP error and the answer that is no document";
  EXPECT_EQ(m_transport.Requests().size(), 4u);
}

// An empty wellbore collection means no rig, trajectory or log query is sent.
TEST_F(DataTreeListerTest, NoWellboresMeansOneRequestAndOnlyTheWellItem) {
  m_transport.QueueReply(Wellbores(""), 200);
  EXPECT_EQ(List(), (std::vector<std::string>{"Alpha API#: 42-001"}));
  EXPECT_EQ(m_transport.Requests().size(), 1u);
}

// Identity from the answer, whatever the texts hold: blanks in uids, "uid:" and "--" inside
// descriptions and names, XML-special and non-ASCII characters. Each case ticks the wellbore, its
// first rig, trajectory and log and the log's curve, and checks the update selection and the
// wellbore uid the sub-queries sent.
struct CIdentityCase {
  const char* pszName;
  const char* pszWellboreUid;  // as the store holds it (unescaped)
  const char* pszObjectUid;    // rig, trajectory and log
  // The curve's uid, which may differ from its mnemonic.
  const char* pszCurveUid;
  const char* pszMnemonic;
  const char* pszDescription;
};

// Values go into the scripted reply escaped, so the lister must unescape them on reading to get
// the original identity.
std::string Attr(const std::string& strValue) { return storereplies::Escape(strValue); }

// Reuses the fake store of DataTreeListerTest, with one identity case per instance.
class DataTreeIdentityTest : public DataTreeListerTest, public ::testing::WithParamInterface<CIdentityCase> {};

TEST_P(DataTreeIdentityTest, TickedItemsGiveTheirOwnUidsAndMnemonics) {
  const CIdentityCase& c = GetParam();
  std::string strBore = Attr(c.pszWellboreUid), strObject = Attr(c.pszObjectUid);
  // The wellbore name holds "uid:" and "--" to show the uid is taken from the attribute, not from
  // any text.
  m_transport.QueueReply(Wellbores("<wellbore uid=\"" + strBore + "\"><name>see uid:OLD -- here</name></wellbore>"));
  // The rig name imitates an item text ("rig--" and the uid), so identity taken from the text
  // would be caught.
  m_transport.QueueReply(Rigs("<rig uid=\"" + strObject + "\"><name>rig--" + strObject + "</name></rig>"));
  m_transport.QueueReply(Trajectories("<trajectory uid=\"" + strObject + "\"/>"));
  m_transport.QueueReply(Logs("<log uid=\"" + strObject + "\"><indexType>measured depth</indexType>"
                              "<logCurveInfo uid=\"" + Attr(c.pszCurveUid) + "\"><mnemonic>" + Attr(c.pszMnemonic) +
                              "</mnemonic><curveDescription>" + Attr(c.pszDescription) +
                              "</curveDescription></logCurveInfo></log>"));
  CDataTreeLister lister(m_session);
  CDataTreeNode well = lister.ListWellData(m_well);
  ASSERT_EQ(well.arrChildren.size(), 1u);
  CDataTreeNode& wellbore = well.arrChildren[0];
  // Rig, trajectory and log, in that order; each kind is checked below.
  ASSERT_EQ(wellbore.arrChildren.size(), 3u);
  ASSERT_EQ(wellbore.arrChildren[2].arrChildren.size(), 1u);
  EXPECT_EQ(wellbore.strName, "see uid:OLD -- here");
  EXPECT_EQ(wellbore.arrChildren[0].eKind, EDataKind::Rig);
  EXPECT_EQ(wellbore.arrChildren[1].eKind, EDataKind::Trajectory);
  EXPECT_EQ(wellbore.arrChildren[2].eKind, EDataKind::Log);
  // Ticks the wellbore, its three items and the log's one curve, so the selection check reads each
  // identity from the nodes.
  wellbore.bTicked = true;
  for (CDataTreeNode& item : wellbore.arrChildren) item.bTicked = true;
  wellbore.arrChildren[2].arrChildren[0].bTicked = true;

  CUpdateObject update;
  CSelectionCheck check = CSelectionRules::CheckSelection(&well, &m_well, -1, -1, update);
  EXPECT_TRUE(check.bUsable);
  // Compared with the unescaped value, so the uids arrive as the store holds them. For "WB 1", the
  // blank survives.
  EXPECT_EQ(update.m_strWellboreUid, c.pszWellboreUid);
  EXPECT_EQ(update.m_strRigUid, c.pszObjectUid);
  EXPECT_EQ(update.m_arrTrajectoryUids, std::vector<std::string>{c.pszObjectUid});
  EXPECT_EQ(update.m_strLogUid, c.pszObjectUid);
  EXPECT_EQ(update.m_arrCurves, (std::vector<CCurveSelection>{{c.pszMnemonic, c.pszCurveUid}}));
  // The sub-queries asked for the wellbore the store named, escaped once.
  ASSERT_EQ(m_transport.Requests().size(), 4u);
  // The wellbore uid as the lister should send it: escaped once as a value, then the fragment
  // escaped as part of the query, as Expected does. For "WB 1", both steps leave it unchanged.
  std::string strQueried = "uidWellbore='" + XmlEscapeValue(c.pszWellboreUid) + "'";
  EscapeQuery(strQueried);
  // Requests 1 to 3 are the rig, trajectory and log queries of the single wellbore.
  for (size_t i = 1; i < 4; ++i)
    EXPECT_NE(m_transport.Requests()[i].strBody.find(strQueried), std::string::npos) << i;
}

// Each instance is named by its case's pszName, e.g. Plain or Utf8; these names hold only letters
// and digits, as gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(
    Identities, DataTreeIdentityTest,
    ::testing::Values(
        CIdentityCase{"Plain", "b1", "o1", "GR", "GR", "Gamma Ray"},
        CIdentityCase{"BlankInUid", "WB 1", "T 2", "G R", "GR", "Gamma Ray"},
        CIdentityCase{"UidInsideDescription", "b1", "o1", "GR", "GR", "gamma, see uid:OLD:"},
        CIdentityCase{"DashesInMnemonicAndDescription", "b--1", "o--1", "GR--X", "GR--X", "a -- b"},
        CIdentityCase{"XmlSpecials", "b&<1>\"'", "o&amp;", "c<\">", "G&R", "<x> & \"y\""},
        CIdentityCase{"Utf8", "Snøhvit-1", "Åsgard ø", "Γ-1", "ΓR", "Gammastråling"},
        CIdentityCase{"EmptyDescription", "b1", "o1", "GR", "GR", ""}),
    [](const ::testing::TestParamInfo<CIdentityCase>& row) { return std::string(row.param.pszName); });

}  // namespace
