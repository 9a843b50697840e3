/*
 * Builds SOAP reply texts. Envelope wraps a body in the XML declaration and the SOAP envelope.
 * Each reply builder escapes its result document with Escape and places it inside the response
 * element, so a client must unescape that text before parsing it. Version replies put their
 * content in without escaping.
 */
#include "storereplies.h"

namespace storereplies {

// Only four characters are mapped; an apostrophe passes through. For example, "a<b" becomes
// "a&lt;b".
std::string Escape(const std::string& strText) {
  std::string strOut;
  for (char c : strText) {
    switch (c) {
      case '&': strOut += "&amp;"; break;
      case '<': strOut += "&lt;"; break;
      case '>': strOut += "&gt;"; break;
      case '"': strOut += "&quot;"; break;
      default: strOut += c;
    }
  }
  return strOut;
}

std::string Envelope(const std::string& strBody) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
         "<soap:Body>" + strBody + "</soap:Body></soap:Envelope>\r\n";
}

std::string GetFromStore(const std::string& strDocument, int nResult, const std::string& strSuppMsg) {
  // nResult is written as decimal text. The document and the message are both escaped, and XMLout
  // carries an xsi:type attribute.
  return Envelope(
      "<ns:WMLS_GetFromStoreResponse xmlns:ns=\"http://www.witsml.org/message/120\">"
      "<Result>" + std::to_string(nResult) + "</Result><XMLout xsi:type=\"xsd:string\">" +
      Escape(strDocument) + "</XMLout><SuppMsgOut>" + Escape(strSuppMsg) +
      "</SuppMsgOut></ns:WMLS_GetFromStoreResponse>");
}

std::string GetCap(const std::string& strDocument) {
  return Envelope(
      "<ns:WMLS_GetCapResponse xmlns:ns=\"http://www.witsml.org/message/120\"><Result>1</Result>"
      "<CapabilitiesOut>" + Escape(strDocument) + "</CapabilitiesOut><SuppMsgOut/>"
      "</ns:WMLS_GetCapResponse>");
}

std::string GetVersion(const std::string& strVersion, const std::string& strResultTag) {
  return Envelope(
      "<ns:WMLS_GetVersionResponse xmlns:ns=\"http://www.witsml.org/message/120\"><" + strResultTag +
      ">" + strVersion + "</" + strResultTag + "></ns:WMLS_GetVersionResponse>");
}

namespace {

// No escaping is done here; the callers pass text that is already valid content.
std::string Element(const std::string& strName, const std::string& strText) {
  return "<" + strName + ">" + strText + "</" + strName + ">";
}

}  // namespace

std::string VersionReply(const std::string& strResultElement) {
  // This uses the prefix ns1 where GetVersion uses ns, both bound to the same namespace.
  return Envelope(
      "<ns1:WMLS_GetVersionResponse xmlns:ns1=\"http://www.witsml.org/message/120\">" +
      strResultElement + "</ns1:WMLS_GetVersionResponse>");
}

std::string VersionReplyWith(const std::string& strVersions) {
  return VersionReply(Element("Result", strVersions));
}

std::string CapabilitiesReply(const std::vector<std::string>& arrDataObjects) {
  std::string strCap =
      "<capServers xmlns=\"http://www.witsml.org/api/141\" version=\"1.4.1\">"
      "<capServer apiVers=\"1.4.1\"><contact><name>Store Desk</name></contact>"
      "<name>Test Store</name><version>1.0</version><schemaVersion>1.3.1.1,1.4.1.1"
      "</schemaVersion><function name=\"WMLS_GetFromStore\">";
  // The data objects appear in the given order inside the single WMLS_GetFromStore function
  // element. The whole capabilities document is then escaped once.
  for (const std::string& strObject : arrDataObjects) strCap += Element("dataObject", strObject);
  strCap += "</function></capServer></capServers>";
  return Envelope(
      "<ns1:WMLS_GetCapResponse xmlns:ns1=\"http://www.witsml.org/message/120\">"
      "<Result>1</Result><CapabilitiesOut>" + Escape(strCap) +
      "</CapabilitiesOut><SuppMsgOut></SuppMsgOut></ns1:WMLS_GetCapResponse>");
}

std::string WellsReply(const std::vector<CWellFields>& arrWells,
                       const std::string& strWellsElement) {
  std::string strDoc = "<" + strWellsElement +
                       " xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\">";
  for (const CWellFields& well : arrWells) {
    // Field values and the uid are inserted unescaped into the inner document, which is escaped
    // once as a whole below.
    strDoc += "<well uid=\"" + well.strUid + "\">";
    // Empty fields are left out entirely rather than written as empty elements.
    if (!well.strName.empty()) strDoc += Element("name", well.strName);
    if (!well.strNumAPI.empty()) strDoc += Element("numAPI", well.strNumAPI);
    if (!well.strStatusWell.empty()) strDoc += Element("statusWell", well.strStatusWell);
    if (!well.strOperator.empty()) strDoc += Element("operator", well.strOperator);
    if (!well.strWellLocation.empty()) strDoc += Element("wellLocation", well.strWellLocation);
    // Every well gets the same fixed last-change time.
    strDoc += "<commonData><dTimLastChange>2024-01-01T00:00:00Z</dTimLastChange></commonData>";
    strDoc += "</well>";
  }
  strDoc += "</" + strWellsElement + ">";
  return Envelope(
      "<ns1:WMLS_GetFromStoreResponse xmlns:ns1=\"http://www.witsml.org/message/120\">"
      "<Result>1</Result><XMLout>" + Escape(strDoc) +
      "</XMLout><SuppMsgOut></SuppMsgOut></ns1:WMLS_GetFromStoreResponse>");
}

}  // namespace storereplies
