// Canned store answers for the window tests: SOAP replies shaped as a store sends them, with the
// result documents escaped inside CapabilitiesOut / XMLout.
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
