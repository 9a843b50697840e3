// SOAP answers as stores write them, for tests that feed a fake transport: the reply envelope
// around a result document, escaped the way the test store and common SOAP stacks do.
#pragma once

#include <string>

#include "witsml/queryescape.h"

namespace soapreplies {

inline std::string Escape(std::string strText) {
  std::string strOut;
  for (char c : strText) {
    if (c == '&') strOut += "&amp;";
    else if (c == '<') strOut += "&lt;";
    else if (c == '>') strOut += "&gt;";
    else strOut += c;
  }
  return strOut;
}

inline std::string Envelope(const std::string& strBodyContent) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n<soap:Body>" +
         strBodyContent + "</soap:Body></soap:Envelope>\r\n";
}

// A GetFromStore answer carrying strDocument (escaped) in XMLout.
inline std::string GetFromStore(const std::string& strDocument, int nResult = 1,
                                const std::string& strSuppMsg = "") {
  return Envelope(
      "<ns:WMLS_GetFromStoreResponse xmlns:ns=\"http://www.witsml.org/message/120\">"
      "<Result>" + std::to_string(nResult) + "</Result><XMLout xsi:type=\"xsd:string\">" +
      Escape(strDocument) + "</XMLout><SuppMsgOut>" + Escape(strSuppMsg) +
      "</SuppMsgOut></ns:WMLS_GetFromStoreResponse>");
}

inline std::string GetCap(const std::string& strDocument) {
  return Envelope(
      "<ns:WMLS_GetCapResponse xmlns:ns=\"http://www.witsml.org/message/120\"><Result>1</Result>"
      "<CapabilitiesOut>" + Escape(strDocument) + "</CapabilitiesOut><SuppMsgOut/>"
      "</ns:WMLS_GetCapResponse>");
}

inline std::string GetVersion(const std::string& strVersion, const std::string& strResultTag = "Result") {
  return Envelope(
      "<ns:WMLS_GetVersionResponse xmlns:ns=\"http://www.witsml.org/message/120\"><" + strResultTag +
      ">" + strVersion + "</" + strResultTag + "></ns:WMLS_GetVersionResponse>");
}

}  // namespace soapreplies
