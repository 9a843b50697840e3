// The request texts byte for byte: stores (and the proxies in front of them) have been known to
// match these texts literally, so nothing about them may drift.
#include "witsml/soapenvelope.h"

#include <gtest/gtest.h>

namespace {

// The envelope head as the client must send it: single quotes, the xsi schemaLocation pair, and
// the soapenv namespace declared last.
constexpr char kHead[] =
    "<?xml version='1.0' encoding='UTF-8'?><soapenv:Envelope "
    "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
    "xsi:schemaLocation='http://schemas.xmlsoap.org/soap/envelope/ "
    "http://schemas.xmlsoap.org/soap/envelope/' "
    "xmlns:soapenv='http://schemas.xmlsoap.org/soap/envelope/'>";
// The blank before '>' is part of the expected text and must stay.
constexpr char kBodyOpen[] =
    "<soapenv:Body soapenv:encodingStyle='http://www.w3.org/2003/05/soap-encoding' >";
constexpr char kClose[] = "</soapenv:Body></soapenv:Envelope>";

// The three fixed pieces of every request are checked as whole strings.
TEST(SoapEnvelopeTest, PiecesAreTheFixedTexts) {
  EXPECT_EQ(CSoapEnvelope::EnvelopeHead(), kHead);
  EXPECT_EQ(CSoapEnvelope::BodyOpen(), kBodyOpen);
  EXPECT_EQ(CSoapEnvelope::EnvelopeClose(), kClose);
}

// One row: the built operation text and the exact text it must equal.
struct COperationCase {
  const char* szName;
  std::string strRequest;
  const char* szExpected;
};

// The query goes in already escaped and is inserted unchanged. EReturnElements becomes
// "returnElements=all" or "returnElements=requested", and CapabilitiesIn stays empty. "</WMLtypeIn
// >" keeps its blank.
TEST(SoapEnvelopeTest, OperationElementsAreTheFixedTexts) {
  const COperationCase arrCases[] = {
      {"GetVersionWritesStartAndEndTag", CSoapEnvelope::BuildGetVersion(),
       "<q1:WMLS_GetVersion xmlns:q1='http://www.witsml.org/message/120'></q1:WMLS_GetVersion>"},
      {"GetCapCarriesBareVersionOption", CSoapEnvelope::BuildGetCap(),
       "<q1:WMLS_GetCap xmlns:q1='http://www.witsml.org/message/120'>"
       "<OptionsIn>1.3.1.1</OptionsIn></q1:WMLS_GetCap>"},
      {"GetFromStoreAll",
       CSoapEnvelope::BuildGetFromStore("well", "&lt;wells/&gt;", EReturnElements::All),
       "<q1:WMLS_GetFromStore xmlns:q1='http://www.witsml.org/message/120'>"
       "<WMLtypeIn xsi:type='xsd:string'>well</WMLtypeIn ><QueryIn xsi:type='xsd:string'>"
       "&lt;wells/&gt;</QueryIn><OptionsIn xsi:type='xsd:string'>returnElements=all</OptionsIn>"
       "<CapabilitiesIn xsi:type='xsd:string'></CapabilitiesIn></q1:WMLS_GetFromStore>"},
      {"GetFromStoreRequested",
       CSoapEnvelope::BuildGetFromStore("log", "Q", EReturnElements::Requested),
       "<q1:WMLS_GetFromStore xmlns:q1='http://www.witsml.org/message/120'>"
       "<WMLtypeIn xsi:type='xsd:string'>log</WMLtypeIn ><QueryIn xsi:type='xsd:string'>"
       "Q</QueryIn><OptionsIn xsi:type='xsd:string'>returnElements=requested</OptionsIn>"
       "<CapabilitiesIn xsi:type='xsd:string'></CapabilitiesIn></q1:WMLS_GetFromStore>"},
  };
  // Whole-string equality, so any drift of a single byte fails.
  for (const COperationCase& c : arrCases) EXPECT_EQ(c.strRequest, c.szExpected) << c.szName;
}

TEST(SoapEnvelopeTest, BodyIsThePiecesWithNothingBetween) {
  // The body is plain concatenation: head, body open, request, close, with no separators.
  EXPECT_EQ(CSoapEnvelope::BuildBody("<x/>"), std::string(kHead) + kBodyOpen + "<x/>" + kClose);
}

}  // namespace
