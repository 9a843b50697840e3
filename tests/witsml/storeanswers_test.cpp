// Reading Connect's answers: the version list from any SOAP stack's reply, the capabilities and
// the wells.
#include "witsml/storeanswers.h"

#include <gtest/gtest.h>

#include "storereplies.h"
#include "tempdir.h"

namespace {

// nullopt means no version was found. That differs from an empty Result, which gives "".
struct CVersionCase {
  const char* szName;
  std::string strReply;
  std::optional<std::string> strVersion;
};

// For parsable XML, Result is found by exact local name: the prefix is ignored but case is not,
// and a longer name does not match. For text that does not parse, the start tag may carry
// attributes. The version runs to "</Result>" or, without one, to the end of the reply.
TEST(FindVersionTextTest, ResultElementByExactLocalName) {
  const CVersionCase arrCases[] = {
      {"PlainResult", storereplies::GetVersion("1.3.1.1,1.4.1.1"), "1.3.1.1,1.4.1.1"},
      {"PrefixedResultOfAnotherSoapStack",
       "<SOAP-ENV:Envelope xmlns:SOAP-ENV='http://schemas.xmlsoap.org/soap/envelope/' "
       "xmlns:ns1='http://www.witsml.org/message/120'><SOAP-ENV:Body><ns1:WMLS_GetVersionResponse>"
       "<ns1:Result>1.4.1.1</ns1:Result></ns1:WMLS_GetVersionResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>",
       "1.4.1.1"},
      {"LowerCaseResultIsMissing", storereplies::GetVersion("1.4.1.1", "result"), std::nullopt},
      {"ResultPrefixOfLongerNameIsMissing", storereplies::GetVersion("1.4.1.1", "ResultCode"), std::nullopt},
      {"EmptyResult", storereplies::GetVersion(""), ""},
      {"NotXmlUsesTextRule", "garbage <Result xsi:type='x'>1.3.1.1</Result> <unclosed", "1.3.1.1"},
      {"NotXmlWithoutEndTag", "<Result>1.4.1.1", "1.4.1.1"},
      {"NotXmlWithoutResult", "<html><body>Bad gateway", std::nullopt},
      {"EmptyReply", "", std::nullopt},
  };
  for (const CVersionCase& c : arrCases) EXPECT_EQ(FindVersionText(c.strReply), c.strVersion) << c.szName;
}

// Element texts are read wherever they sit under the capabilities. Both contact's name and the
// server's NAME (case ignored) fill name, and the later one wins. Every dataObject of every
// function is listed in document order, duplicates kept.
TEST(ReadCapabilitiesTest, FieldsFromElementTextsLastOneWinsAndDataObjectsInOrder) {
  CResponseDocument document = CResponseDocument::Load(
      "<capServers xmlns='http://www.witsml.org/api/141' apiVers='1.2.0'><capServer apiVers='1.2.0'>"
      "<contact><name>Jane Doe</name><email>jane@example.com</email><phone>+47 1</phone></contact>"
      "<NAME>Test Store</NAME><description>demo</description><vendor>Us</vendor>"
      "<version>2.0</version><schemaVersion>1.3.1.1,1.4.1.1</schemaVersion>"
      "<function name='WMLS_GetFromStore'><dataObject>well</dataObject>"
      "<dataObject maxDataNodes='5'>log</dataObject></function>"
      "<function name='WMLS_AddToStore'><dataObject>well</dataObject></function>"
      "</capServer></capServers>");
  CCapServerObj capabilities;
  capabilities.dataObjects = {"stale"};
  // Clear must drop the stale entry, since the expected list below has no room for it.
  capabilities.Clear();
  // The default namespace on the root must not stop the lookups.
  ReadCapabilities(document, capabilities);
  EXPECT_EQ(capabilities.name, "Test Store");  // the later of contact name and server name
  EXPECT_EQ(capabilities.email, "jane@example.com");
  EXPECT_EQ(capabilities.phone, "+47 1");
  EXPECT_EQ(capabilities.description, "demo");
  EXPECT_EQ(capabilities.vendor, "Us");
  EXPECT_EQ(capabilities.version, "2.0");
  EXPECT_EQ(capabilities.schemaVersion, "1.3.1.1,1.4.1.1");
  // "well" appears twice because it is listed under two functions.
  EXPECT_EQ(capabilities.dataObjects, (std::vector<std::string>{"well", "log", "well"}));
}

// A text that does not parse leaves every field empty.
TEST(ReadCapabilitiesTest, AnswerThatIsNotADocumentGivesNothing) {
  CCapServerObj capabilities;
  ReadCapabilities(CResponseDocument::Load("<capServers><dataObject>well"), capabilities);
  EXPECT_TRUE(capabilities.dataObjects.empty());
  EXPECT_TRUE(capabilities.name.empty());
}

// Every child element of a top-level wells element (case ignored) becomes a well, and the UID
// attribute is read in any case. Each field comes from a direct child, so commonData's nested name
// is not taken.
TEST(ParseWellsTest, EveryChildOfWellsIsAWellWithItsFields) {
  CResponseDocument document = CResponseDocument::Load(
      "<WELLS xmlns='http://www.witsml.org/schemas/1series'>"
      "<well UID='W-1'><Name>Alpha</Name><numAPI>42</numAPI><statusWell>drilling</statusWell>"
      "<operator>Op</operator><wellLocation uid='L'><wellCRS uidRef='c'>WGS 84</wellCRS>"
      "<latitude uom='dega'> 31.402117</latitude><longitude uom='dega'>-103.611842 </longitude></wellLocation>"
      "<timeZone>+02:00</timeZone><dTimSpud>2016-01-01T00:00:00Z</dTimSpud><commonData><name>x</name>"
      "</commonData></well>"
      "<well uid='W-2'/>"
      "</WELLS>");
  std::vector<CWellObj> arrWells = ParseWells(document);
  ASSERT_EQ(arrWells.size(), 2u);
  EXPECT_EQ(arrWells[0].uid, "W-1");
  EXPECT_EQ(arrWells[0].name, "Alpha");  // not commonData's name
  EXPECT_EQ(arrWells[0].numAPI, "42");
  EXPECT_EQ(arrWells[0].statusWell, "drilling");
  EXPECT_EQ(arrWells[0].operator_, "Op");
  // The wellLocation parts are each trimmed and joined with one space: "WGS 84", " 31.402117" and
  // "-103.611842 " give the text expected here.
  EXPECT_EQ(arrWells[0].wellLocation, "WGS 84 31.402117 -103.611842");  // parts apart, not run together
  EXPECT_EQ(arrWells[0].timeZone, "+02:00");
  EXPECT_EQ(arrWells[0].dTimSpud, "2016-01-01T00:00:00Z");
  // A well with no children still gives its uid, with empty fields.
  EXPECT_EQ(arrWells[1].uid, "W-2");
  EXPECT_TRUE(arrWells[1].name.empty());
}

TEST(ParseWellsTest, RealWellDocumentIsRead) {
  // A real well document from the data directory.
  std::vector<CWellObj> arrWells = ParseWells(CResponseDocument::Load(
      ReadWholeFile(std::string(QUORVEL_SOURCE_DIR) + "/tests/witsml/data/energistics_well.xml")));
  // Its documentInfo block stands beside the well and must not become a nameless well.
  ASSERT_EQ(arrWells.size(), 1u);
  EXPECT_EQ(arrWells[0].uid, "w-12");
  EXPECT_EQ(arrWells[0].name, "6507/7-A-42");
}

TEST(ParseWellsTest, NoWellsElementOrNoDocumentGivesNoWells) {
  // wells elements under another root, or no parsable document, give an empty list rather than a
  // failure.
  EXPECT_TRUE(ParseWells(CResponseDocument::Load("<logs><well uid='1'/></logs>")).empty());
  EXPECT_TRUE(ParseWells(CResponseDocument::Load("not xml")).empty());
  // Only a top-level wells element counts.
  EXPECT_TRUE(ParseWells(CResponseDocument::Load("<x><wells><well uid='1'/></wells></x>")).empty());
}

}  // namespace
