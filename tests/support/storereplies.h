// Canned store answers for every test that feeds a fake transport: SOAP replies shaped as stores
// send them, with the result documents escaped inside CapabilitiesOut / XMLout the way the test
// store and common SOAP stacks do.
#pragma once

#include <string>
#include <vector>

namespace storereplies {

struct CWellFields {
  std::string strUid;
  std::string strName;
  std::string strNumAPI;
  std::string strWellLocation;
  std::string strStatusWell;
  std::string strOperator;
};

// Text escaped as element content (&, <, >, ").
std::string Escape(const std::string& strText);
// The SOAP envelope around a body's content.
std::string Envelope(const std::string& strBodyContent);
// A GetFromStore answer carrying strDocument (escaped) in XMLout.
std::string GetFromStore(const std::string& strDocument, int nResult = 1, const std::string& strSuppMsg = "");
// A GetCap answer carrying strDocument (escaped) in CapabilitiesOut.
std::string GetCap(const std::string& strDocument);
// A GetVersion answer whose version list stands in an element named strResultTag.
std::string GetVersion(const std::string& strVersion, const std::string& strResultTag = "Result");

// A GetVersion reply whose body holds strResultElement as given ("<Result>1.4.1.1</Result>").
std::string VersionReply(const std::string& strResultElement);
// A GetVersion reply with a Result element holding strVersions.
std::string VersionReplyWith(const std::string& strVersions);
// A GetCap reply listing the data objects in the given order.
std::string CapabilitiesReply(const std::vector<std::string>& arrDataObjects);
// A GetFromStore reply holding a wells document (root element spelled strWellsElement).
std::string WellsReply(const std::vector<CWellFields>& arrWells,
                       const std::string& strWellsElement = "wells");

}  // namespace storereplies
