// Escaping of query documents and of values inside them: a value holding &, <, ' or " must
// reach the store as it was, which only works when every layer of escaping is undone exactly
// once by the store's two parsers (the envelope's, then the query document's).
#include "witsml/queryescape.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "witsml/soapenvelope.h"

namespace {

struct CEscapeCase {
  const char* szName;
  const char* szInput;
  const char* szExpected;
};

TEST(EscapeQueryTest, EscapesEveryMarkupCharacterAmpersandFirst) {
  const CEscapeCase arrCases[] = {
      {"AngleBrackets", "<wells><well/></wells>", "&lt;wells&gt;&lt;well/&gt;&lt;/wells&gt;"},
      {"BothQuotesBecomeQuot", "a='x' b=\"y\"", "a=&quot;x&quot; b=&quot;y&quot;"},
      {"AmpersandEscapedSoItSurvivesQueryIn", "A&B", "A&amp;B"},
      // Escaped first, so the references the other rules write are not escaped again.
      {"AmpersandBeforeOthers", "&<", "&amp;&lt;"},
      {"ValueAlreadyEscapedInsideQuery", "<name>A&amp;B</name>",
       "&lt;name&gt;A&amp;amp;B&lt;/name&gt;"},
      {"PlainTextUnchanged", "W-12", "W-12"},
  };
  for (const CEscapeCase& c : arrCases) {
    std::string strText = c.szInput;
    EscapeQuery(strText);
    EXPECT_EQ(strText, c.szExpected) << c.szName;
  }
}

TEST(XmlEscapeValueTest, EscapesAllFiveMarkupCharacters) {
  EXPECT_EQ(XmlEscapeValue("a&b<c>d'e\"f"), "a&amp;b&lt;c&gt;d&apos;e&quot;f");
  EXPECT_EQ(XmlEscapeValue("Snøhvit"), "Snøhvit");
}

// What the store sees: it parses the envelope, takes QueryIn's text and parses that as the query
// document. Every troublesome value must come out of the second parse unchanged.
TEST(QueryEscapingTest, ValueReachesTheStoreIntactThroughBothParsers) {
  const char* arrValues[] = {"Tom & Jerry", "a<b", "O'Brien", "say \"hi\"", "&amp;", "Snøhvit Ærø-1",
                             "]]>", "x&lt;y"};
  for (const char* szValue : arrValues) {
    std::string strQuery = "<wells><well uid='" + XmlEscapeValue(szValue) + "'><name>" +
                           XmlEscapeValue(szValue) + "</name></well></wells>";
    EscapeQuery(strQuery);
    std::string strBody = CSoapEnvelope::BuildBody(
        CSoapEnvelope::BuildGetFromStore("well", strQuery, EReturnElements::All));

    pugi::xml_document envelope;
    ASSERT_TRUE(envelope.load_string(strBody.c_str())) << szValue;
    std::string strQueryIn =
        envelope.select_node("//QueryIn").node().child_value();
    pugi::xml_document query;
    ASSERT_TRUE(query.load_string(strQueryIn.c_str())) << szValue << ": " << strQueryIn;
    pugi::xml_node well = query.child("wells").child("well");
    EXPECT_EQ(std::string(well.attribute("uid").value()), szValue);
    EXPECT_EQ(std::string(well.child_value("name")), szValue);
  }
}

}  // namespace
