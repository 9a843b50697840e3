/*
 * Reads the store's answers into client values. FindVersionText pulls the Result text from a
 * GetVersion reply, scanning the raw text when the reply is not XML. The capabilities walk visits
 * every node and files each node's value under the field named by its parent's name. ParseWells
 * reads each well under a top-level wells element into a CWellObj through a name-to-member table.
 */
#include "witsml/storeanswers.h"

#include "common/textutil.h"
#include "witsml/soapreply.h"

std::optional<std::string> FindVersionText(const std::string& strReply) {
  CSoapReply reply = CSoapReply::Parse(strReply);
  // An XML reply without a Result element gives nullopt; only a text that does not parse is
  // scanned.
  if (reply.IsXml()) return reply.ResultText();

  // The scan turns "<Result xmlns='x'>7</Result>" into "7" by dropping the start tag up to its '>'
  // and cutting at the end tag; a missing '>' or end tag leaves that part of the text as it is.
  size_t nStart = strReply.find("<Result");
  if (nStart == std::string::npos) return std::nullopt;
  std::string strVersion = strReply.substr(nStart);
  size_t nClose = strVersion.find('>');
  if (nClose != std::string::npos) strVersion.erase(0, nClose + 1);
  size_t nEnd = strVersion.find("</Result>");
  if (nEnd != std::string::npos) strVersion.resize(nEnd);
  return strVersion;
}

namespace {

// A node's value as the capabilities walk sees it: the text of a text node, else the node name,
// then " name=value" per attribute.
std::string CapabilityValue(pugi::xml_node node) {
  bool bText = node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
  // A text node "Store A" gives "Store A"; an element <x a='1'/> gives "x a=1".
  std::string strValue = bText ? node.value() : node.name();
  for (pugi::xml_attribute attribute : node.attributes()) {
    strValue += ' ';
    strValue += attribute.name();
    strValue += '=';
    strValue += attribute.value();
  }
  return strValue;
}

void StoreCapability(pugi::xml_node node, CCapServerObj& capabilities) {
  pugi::xml_node parent = node.parent();
  if (!parent) return;
  std::string_view strParent = parent.name();
  std::string* pField = nullptr;
  if (EqualsNoCase(strParent, "name")) pField = &capabilities.name;
  else if (EqualsNoCase(strParent, "email")) pField = &capabilities.email;
  else if (EqualsNoCase(strParent, "phone")) pField = &capabilities.phone;
  else if (EqualsNoCase(strParent, "description")) pField = &capabilities.description;
  else if (EqualsNoCase(strParent, "vendor")) pField = &capabilities.vendor;
  else if (EqualsNoCase(strParent, "version")) pField = &capabilities.version;
  else if (EqualsNoCase(strParent, "schemaversion")) pField = &capabilities.schemaVersion;
  // Each match overwrites the field, so the last node under a name element wins, while every node
  // under a dataObject is appended.
  if (pField != nullptr) *pField = CapabilityValue(node);
  else if (EqualsNoCase(strParent, "dataobject")) capabilities.dataObjects.push_back(CapabilityValue(node));
}

void WalkCapabilities(pugi::xml_node root, CCapServerObj& capabilities) {
  // Starts at root itself, then visits its descendants in document order.
  for (pugi::xml_node n = root; n; n = NextInSubtree(n, root)) StoreCapability(n, capabilities);
}

std::string* WellField(CWellObj& well, std::string_view strName) {
  struct CFieldName {
    const char* pszName;
    std::string CWellObj::*pField;
  };
  // Names are compared without regard to case; ParseWells skips a child with any other name.
  static const CFieldName arrFields[] = {
      {"name", &CWellObj::name},           {"country", &CWellObj::country},
      {"state", &CWellObj::state},         {"timeZone", &CWellObj::timeZone},
      {"operator", &CWellObj::operator_},  {"numAPI", &CWellObj::numAPI},
      {"statusWell", &CWellObj::statusWell}, {"dTimSpud", &CWellObj::dTimSpud},
      {"dTimPa", &CWellObj::dTimPa},       {"wellLocation", &CWellObj::wellLocation},
  };
  for (const CFieldName& field : arrFields)
    if (EqualsNoCase(strName, field.pszName)) return &(well.*field.pField);
  return nullptr;
}

}  // namespace

void ReadCapabilities(const CResponseDocument& document, CCapServerObj& capabilities) {
  if (document.IsLoaded()) WalkCapabilities(document.Document(), capabilities);
}

std::string JoinedLeafTexts(pugi::xml_node element) {
  std::string strJoined;
  // <wellLocation><latitude>60.1</latitude> <longitude>2.3</longitude></wellLocation> gives "60.1
  // 2.3"; the whitespace-only text between them is skipped.
  for (pugi::xml_node node = element.first_child(); node; node = NextInSubtree(node, element)) {
    if (node.type() != pugi::node_pcdata && node.type() != pugi::node_cdata) continue;
    std::string_view strText = TrimWhitespace(node.value());
    if (strText.empty()) continue;
    if (!strJoined.empty()) strJoined += ' ';
    strJoined += strText;
  }
  return strJoined;
}

bool HasWellsElement(const CResponseDocument& document) {
  return static_cast<bool>(FindChild(document.Document(), "wells"));
}

std::vector<CWellObj> ParseWells(const CResponseDocument& document) {
  std::vector<CWellObj> arrWells;
  for (pugi::xml_node top : document.Document().children()) {
    // The name is compared whole, prefix included and without regard to case.
    if (top.type() != pugi::node_element || !EqualsNoCase(top.name(), "wells")) continue;
    for (pugi::xml_node wellNode : top.children()) {
      // Only well elements are wells: a documentInfo block beside them would otherwise show up
      // as a nameless well in the tree.
      if (wellNode.type() != pugi::node_element || !EqualsNoCase(wellNode.name(), "well")) continue;
      CWellObj well;
      // Takes the last uid attribute in any case; a well without one gets "".
      well.uid = FindLastAttribute(wellNode, "uid").value();
      for (pugi::xml_node child : wellNode.children()) {
        if (child.type() != pugi::node_element) continue;
        // When several children share a name, the last one's text is kept.
        std::string* pField = WellField(well, child.name());
        if (pField == nullptr) continue;
        // A location is made of parts (datum, latitude, longitude …): they read apart, not run together.
        *pField = pField == &well.wellLocation ? JoinedLeafTexts(child) : GetNodeText(child);
      }
      arrWells.push_back(std::move(well));
    }
  }
  return arrWells;
}
