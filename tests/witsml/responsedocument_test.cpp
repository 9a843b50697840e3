// Selections the importers rely on, on real store output and on small fixtures that show each
// rule: default namespaces, the md filter, unions in document order, the '*' step, descendant
// text, attribute summaries, and answers built to hurt a parser.
#include "witsml/responsedocument.h"

#include <gtest/gtest.h>

#include "tempdir.h"

namespace {

// Reads a fixture from the source tree's tests/witsml/data directory, so the tests do not depend
// on the working directory.
std::string DataFile(const std::string& strName) {
  return ReadWholeFile(std::string(QUORVEL_SOURCE_DIR) + "/tests/witsml/data/" + strName);
}

// The element name of each node, in list order.
std::vector<std::string> Names(const CNodeList& arrNodes) {
  std::vector<std::string> arrNames;
  for (pugi::xml_node node : arrNodes) arrNames.push_back(node.name());
  return arrNames;
}

// The GetNodeText of each node, in list order.
std::vector<std::string> Texts(const CNodeList& arrNodes) {
  std::vector<std::string> arrTexts;
  for (pugi::xml_node node : arrNodes) arrTexts.push_back(GetNodeText(node));
  return arrTexts;
}

// A failed selection is recorded as a non-fatal expectation that names the expression. It then
// gives an empty list, so the caller's size or content checks fail visibly instead of reading a
// bad result.
CNodeList Select(const CResponseDocument& document, const char* szExpression) {
  CResult<CNodeList> nodes = document.SelectNodes(szExpression);
  EXPECT_TRUE(nodes.IsOk()) << szExpression << ": " << nodes.Status().ToString();
  return nodes.IsOk() ? nodes.Value() : CNodeList{};
}

// The default namespace is declared on the root, so unprefixed steps must still match. The six
// stations cover a negative md, zero, a missing md, a non-numeric md, and two values 0.01 apart.
const char kStations[] =
    "<trajectorys xmlns='http://www.witsml.org/schemas/1series' version='1.4.1.1'>"
    "<trajectory uid='t1'><name>T</name>"
    "<trajectoryStation uid='s1'><md uom='m'>-0.5</md></trajectoryStation>"
    "<trajectoryStation uid='s2'><md uom='m'>0</md></trajectoryStation>"
    "<trajectoryStation uid='s3'><incl>1</incl></trajectoryStation>"
    "<trajectoryStation uid='s4'><md uom='m'>abc</md></trajectoryStation>"
    "<trajectoryStation uid='s5'><md uom='m'>1234.50</md></trajectoryStation>"
    "<trajectoryStation uid='s6'><md uom='m'>1234.51</md></trajectoryStation>"
    "</trajectory></trajectorys>";

struct CFilterCase {
  const char* szName;
  const char* szExpression;
  std::vector<std::string> arrUids;
};

// The importers select stations with the form "[md >N.NN]". These rows pin which stations pass as
// the mark moves.
TEST(ResponseDocumentTest, MdFilterKeepsStationsWithNumericMdAboveTheMark) {
  CResponseDocument document = CResponseDocument::Load(kStations);
  // At the mark 1234.50, s5's md equals it and is not greater, so only s6 (1234.51) remains. At
  // -1.00, s1's -0.5 passes.
  const CFilterCase arrCases[] = {
      // s3 has no md, s4 a text that is not a number: neither is ever selected.
      {"MinusOneSelectsAllNumericAboveIt", "//trajectorys/trajectory/trajectoryStation[md >-1.00]",
       {"s1", "s2", "s5", "s6"}},
      {"StrictlyGreater", "//trajectorys/trajectory/trajectoryStation[md >1234.50]", {"s6"}},
      {"AboveEverything", "//trajectorys/trajectory/trajectoryStation[md >99999.00]", {}},
  };
  for (const CFilterCase& c : arrCases) {
    std::vector<std::string> arrUids;
    // Uids are collected in selection order, so the expected lists also check document order.
    for (pugi::xml_node node : Select(document, c.szExpression))
      arrUids.push_back(node.attribute("uid").value());
    EXPECT_EQ(arrUids, c.arrUids) << c.szName;
  }
}

// The three expressions are a comparison with no right operand, a broken step, and a count() that
// yields a number rather than a node set. Each must fail with the expression in the context and a
// non-empty reason.
TEST(ResponseDocumentTest, ExpressionThatCannotBeEvaluatedFailsWithReason) {
  CResponseDocument document = CResponseDocument::Load(kStations);
  for (const char* szExpression : {"//trajectorys/trajectory/trajectoryStation[md >]", "//[", "count(//md)"}) {
    CResult<CNodeList> nodes = document.SelectNodes(szExpression);
    ASSERT_FALSE(nodes.IsOk()) << szExpression;
    EXPECT_NE(nodes.Status().Context().find(szExpression), std::string::npos);
    EXPECT_FALSE(nodes.Status().Message().empty());
  }
}

TEST(ResponseDocumentTest, RealStoreTrajectoryWithDefaultNamespaceIsSelectedUnprefixed) {
  CResponseDocument document = CResponseDocument::Load(DataFile("volve_f7_trajectory.xml"));
  ASSERT_TRUE(document.IsLoaded()) << document.ParseError();
  // A real store answer with 42 stations, all with numeric md not below zero.
  EXPECT_EQ(Select(document, "//trajectorys/trajectory/trajectoryStation[md >-1.00]").size(), 42u);
  // The station at md 0 is excluded by a mark of 0.00; the rest are deeper.
  EXPECT_EQ(Select(document, "//trajectorys/trajectory/trajectoryStation[md >0.00]").size(), 41u);
  // Without a leading '//' the path is taken from the document node, so the root element is the
  // first step.
  EXPECT_EQ(Select(document, "trajectorys/trajectory").size(), 1u);  // relative to the document
}

TEST(ResponseDocumentTest, UnionComesInDocumentOrderNotExpressionOrder) {
  CResponseDocument document = CResponseDocument::Load(DataFile("volve_f7_trajectory.xml"));
  // The expression lists aziVertSect, serviceCompany and then name.
  CNodeList arrNodes = Select(document,
                              "//trajectorys/trajectory/aziVertSect | "
                              "//trajectorys/trajectory/serviceCompany | //trajectorys/trajectory/name");
  std::vector<std::string> arrNames = Names(arrNodes);
  ASSERT_FALSE(arrNames.empty());
  EXPECT_EQ(arrNames.front(), "name");  // first in the document, last in the expression
  // offset_debug is pugixml's position of the node in the parsed text. A strictly increasing
  // sequence shows document order with no node returned twice.
  for (size_t i = 1; i < arrNodes.size(); ++i)
    EXPECT_LT(arrNodes[i - 1].offset_debug(), arrNodes[i].offset_debug()) << i;
}

TEST(ResponseDocumentTest, StarSelectsElementChildrenOfLogData) {
  CResponseDocument document = CResponseDocument::Load(DataFile("energistics_log_depth.xml"));
  ASSERT_TRUE(document.IsLoaded()) << document.ParseError();
  // '*' matches element children only, so the text between them never appears in the list.
  std::vector<std::string> arrNames = Names(Select(document, "//logs/log/logData/*"));
  ASSERT_EQ(arrNames.size(), 13u);  // mnemonicList, unitList, 11 rows
  EXPECT_EQ(arrNames[0], "mnemonicList");
  EXPECT_EQ(arrNames[1], "unitList");
  EXPECT_EQ(arrNames[2], "data");
  // The same star step also works under logCurveInfo, not only under logData.
  EXPECT_EQ(Select(document, "//logs/log/logCurveInfo/*").empty(), false);
}

// Documents are parsed in place on a buffer they own; a move must not leave their nodes
// pointing at the old object (short texts are where a string would keep them inline).
TEST(ResponseDocumentTest, MovedDocumentKeepsItsNamesAndTexts) {
  // Very short texts are used because a small string would otherwise keep its characters inside
  // the moved-from object.
  std::vector<CResponseDocument> arrDocuments;
  for (const char* szText : {"<a>x</a>", "<b>yy</b>", "<wells><well uid='1'/></wells>"})
    arrDocuments.push_back(CResponseDocument::Load(szText));  // the vector moves them as it grows
  // The moved document is read after the move, so its nodes must still point into the buffer it
  // now owns.
  CResponseDocument moved = std::move(arrDocuments[0]);
  EXPECT_EQ(GetNodeText(moved.Document().child("a")), "x");
  EXPECT_EQ(GetNodeText(arrDocuments[1].Document().child("b")), "yy");
  // The select path is checked on a moved document too, not only plain child lookups.
  EXPECT_EQ(arrDocuments[2].SelectNodes("//wells/well").Value().at(0).attribute("uid").value(), std::string("1"));
}

// GetNodeText joins the text of every descendant with nothing between. "58.1" and "1.9" give
// "58.11.9". CDATA and the character reference add "&B" and "C". An empty element and a null node
// both give "".
TEST(ResponseDocumentTest, NodeTextIsTheTextOfAllDescendants) {
  CResponseDocument document = CResponseDocument::Load(
      "<wells><well><wellLocation><latitude>58.1</latitude><longitude>1.9</longitude>"
      "</wellLocation><name>A<![CDATA[&B]]>&#67;</name><empty/></well></wells>");
  pugi::xml_node well = Select(document, "//wells/well").at(0);
  EXPECT_EQ(GetNodeText(well.child("wellLocation")), "58.11.9");
  EXPECT_EQ(GetNodeText(well.child("name")), "A&BC");
  EXPECT_EQ(GetNodeText(well.child("empty")), "");
  EXPECT_EQ(GetNodeText(pugi::xml_node()), "");
}

// Non-ASCII UTF-8 must survive in element names, texts, attribute values and selection steps.
TEST(ResponseDocumentTest, Utf8NamesAndTextsComeOutAsWritten) {
  CResponseDocument document =
      CResponseDocument::Load("<wells><well uid='ø1'><name>Snøhvit Ærø-1</name><målested>x</målested></well></wells>");
  pugi::xml_node well = Select(document, "//wells/well").at(0);
  EXPECT_EQ(GetNodeText(well.child("name")), "Snøhvit Ærø-1");
  EXPECT_EQ(Names(Select(document, "//well/målested")), std::vector<std::string>{"målested"});
  std::string strUid;
  // GetAttributeText returns the "name:value" summary and also writes the uid value through the
  // pointer.
  EXPECT_EQ(GetAttributeText(well, &strUid), "uid:ø1");
  EXPECT_EQ(strUid, "ø1");
}

// One summary row: the element text, the expected summary, and the expected uid or nullptr.
struct CAttributeCase {
  const char* szName;
  const char* szElement;
  const char* szSummary;
  const char* szUid;  // nullptr: the uid place stays untouched
};

// The summary joins "name:value" pairs with one space in document order. Values are copied as they
// are, blanks and colons included, and only trailing whitespace at the end is dropped. Only an
// attribute whose whole name is uid, in any case, fills the uid.
TEST(GetAttributeTextTest, SummaryAndUid) {
  const CAttributeCase arrCases[] = {
      {"NoAttributesGivesEmpty", "<e/>", "", nullptr},
      {"DocumentOrder", "<e uid='WB-1' uidWell='W-7'/>", "uid:WB-1 uidWell:W-7", "WB-1"},
      {"UidInCapitalsFillsUid", "<e UID='x'/>", "UID:x", "x"},
      {"ValueWithBlankCopied", "<e uid='a b' name='c:d'/>", "uid:a b name:c:d", "a b"},
      {"TrailingWhitespaceOfLastValueRemoved", "<e a='1' b='2  '/>", "a:1 b:2", nullptr},
      {"UidlikeNameIsNotUid", "<e uidWell='W'/>", "uidWell:W", nullptr},
  };
  for (const CAttributeCase& c : arrCases) {
    CResponseDocument document = CResponseDocument::Load(c.szElement);
    // This sentinel shows whether GetAttributeText wrote to the uid place at all.
    std::string strUid = "<untouched>";
    EXPECT_EQ(GetAttributeText(document.Document().first_child(), &strUid), c.szSummary) << c.szName;
    EXPECT_EQ(strUid, c.szUid ? c.szUid : "<untouched>") << c.szName;
  }
  CResponseDocument document = CResponseDocument::Load("<e uid='x'/>");
  // The uid pointer can be left out, and the summary is the same.
  EXPECT_EQ(GetAttributeText(document.Document().first_child()), "uid:x");  // no uid place
}

// Lookups by name as the readers of store answers use them; one fixture shows every rule: the
// prefix is dropped and case ignored for elements, text never matches, the first child wins, the
// child text is trimmed, attributes keep their prefix and the last one wins.
struct CChildCase {
  // The row's label.
  const char* szName;
  // The name to look for.
  const char* szLookFor;
  std::vector<std::string> arrTexts;  // every match, in document order
  // What GetChildText must give: the first match's text, trimmed.
  const char* szFirstText;            // GetChildText
};

// One fixture covers every matching rule shown by the rows.
TEST(ChildLookupTest, ByLocalNameIgnoringCase) {
  // The bare text "mnemonic" is a child too and must never match. "w:Mnemonic" matches through its
  // local name despite the prefix and case, and so does "MNEMONIC". "mnemonicList" does not.
  CResponseDocument document = CResponseDocument::Load(
      "<log xmlns:w='urn:w'>mnemonic<w:Mnemonic> A </w:Mnemonic><MNEMONIC>B</MNEMONIC>"
      "<mnemonicList>x</mnemonicList><unit/></log>");
  pugi::xml_node log = document.Document().first_child();
  const CChildCase arrCases[] = {
      {"PrefixDroppedCaseIgnoredFirstWinsTrimmed", "mnemonic", {" A ", "B"}, "A"},
      {"LongerNameIsNoMatch", "mnemonicLis", {}, ""},
      {"EmptyChildGivesEmptyText", "unit", {""}, ""},
      {"MissingGivesNothing", "curve", {}, ""},
  };
  for (const CChildCase& c : arrCases) {
    EXPECT_EQ(Texts(FindChildren(log, c.szLookFor)), c.arrTexts) << c.szName;
    // FindChild must return the first of the matches FindChildren lists.
    EXPECT_EQ(GetNodeText(FindChild(log, c.szLookFor)), c.arrTexts.empty() ? "" : c.arrTexts.front()) << c.szName;
    // GetChildText trims, so " A " becomes "A". FindChild's node text keeps the blanks.
    EXPECT_EQ(GetChildText(log, c.szLookFor), c.szFirstText) << c.szName;
  }
  // A null node gives no children and a null child, not a crash.
  EXPECT_TRUE(FindChildren(pugi::xml_node(), "log").empty());
  EXPECT_FALSE(FindChild(pugi::xml_node(), "log"));
}

// Attribute names are compared whole, case ignored. "uid" matches uid and UID but not w:uid, since
// the prefix is part of the name, and not uidWell.
TEST(ChildLookupTest, AttributesByWholeNameLastWins) {
  CResponseDocument document = CResponseDocument::Load("<e uid='1' w:uid='p' UID='2' uidWell='W'/>");
  pugi::xml_node element = document.Document().first_child();
  std::vector<std::string> arrValues;
  for (pugi::xml_attribute attribute : FindAttributes(element, "uid")) arrValues.push_back(attribute.value());
  EXPECT_EQ(arrValues, (std::vector<std::string>{"1", "2"}));
  // With two matches, the later one (UID='2') wins.
  EXPECT_STREQ(FindLastAttribute(element, "uid").value(), "2");
  // A missing attribute gives a null attribute whose value() is "" and which tests false.
  EXPECT_STREQ(FindLastAttribute(element, "uom").value(), "");
  EXPECT_FALSE(FindLastAttribute(element, "uom"));
}

// Answers a hostile or broken store might send: none may crash, hang, expand, or reach outside.
struct CHostileCase {
  // The row's label.
  const char* szName;
  // The reply text handed to Load.
  std::string strText;
  // Whether Load must report the text as loaded.
  bool bLoaded;
  // A selection that must still succeed, even on an unloaded document.
  const char* szExpression;
  // Expected node texts.
  std::vector<std::string> arrTexts;
};

TEST(ResponseDocumentTest, HostileAndBrokenAnswersNeitherExpandNorCrash) {
  // 200000 nested levels: both loading and selecting must cope without running out of stack.
  // "//a[not(a)]" picks the innermost a, whose text is "x".
  std::string strDeep;
  for (int i = 0; i < 200000; ++i) strDeep += "<a>";
  strDeep += "x";
  for (int i = 0; i < 200000; ++i) strDeep += "</a>";
  // Entity references stay as their literal text ("&c;", "&x;"), which shows nothing was expanded
  // or fetched. The external DTD row shows the document still loads without reading it.
  const CHostileCase arrCases[] = {
      {"NotXml", "Service Unavailable", false, "//wells/well", {}},
      {"Empty", "", false, "//wells/well", {}},
      {"Truncated", "<wells><well uid='1'><name>A</na", false, "//wells/well", {}},
      {"BillionLaughsNotExpanded",
       "<?xml version='1.0'?><!DOCTYPE w [<!ENTITY a 'AAAAAAAAAA'>"
       "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>]>"
       "<wells><well><name>&c;</name></well></wells>",
       true, "//wells/well/name", {"&c;"}},
      {"ExternalEntityNeverLoaded",
       "<!DOCTYPE w [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><wells><well><name>&x;</name></well></wells>",
       true, "//wells/well/name", {"&x;"}},
      {"ExternalDtdNeverLoaded",
       "<!DOCTYPE wells SYSTEM 'http://127.0.0.1:1/evil.dtd'><wells><well><name>n</name></well></wells>",
       true, "//wells/well/name", {"n"}},
      {"DeepNesting", strDeep, true, "//a[not(a)]", {"x"}},
  };
  for (const CHostileCase& c : arrCases) {
    CResponseDocument document = CResponseDocument::Load(c.strText);
    EXPECT_EQ(document.IsLoaded(), c.bLoaded) << c.szName;
    if (!c.bLoaded) {
      // An unloaded document must explain why.
      EXPECT_FALSE(document.ParseError().empty()) << c.szName;
    }
    // Selecting on a document that did not load gives an Ok empty list, so callers need no
    // separate check before selecting.
    CResult<CNodeList> nodes = document.SelectNodes(c.szExpression);
    ASSERT_TRUE(nodes.IsOk()) << c.szName << ": " << nodes.Status().ToString();
    EXPECT_EQ(Texts(nodes.Value()), c.arrTexts) << c.szName;
  }
}

}  // namespace
