#include "witsml/soapreply.h"

#include <cerrno>
#include <cstdlib>

#include "witsml/responsedocument.h"

namespace {

// The first element, depth first in document order, whose local name is strLocalName.
pugi::xml_node FindByLocalName(pugi::xml_node root, std::string_view strLocalName) {
  for (pugi::xml_node n = NextInSubtree(root, root); n; n = NextInSubtree(n, root))
    if (n.type() == pugi::node_element && LocalName(n.name()) == strLocalName) return n;
  return {};
}

}  // namespace

CSoapReply CSoapReply::Parse(std::string_view strReply) {
  CSoapReply reply;
  pugi::xml_document document;
  unsigned int nOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute;
  if (!document.load_buffer(strReply.data(), strReply.size(), nOptions, pugi::encoding_auto))
    return reply;
  reply.m_bXml = true;

  pugi::xml_node result = FindByLocalName(document, "XMLout");
  if (!result) result = FindByLocalName(document, "CapabilitiesOut");
  if (result) reply.m_strResultDocument = GetNodeText(result);

  if (pugi::xml_node code = FindByLocalName(document, "Result")) reply.m_strResultText = GetNodeText(code);
  reply.m_strSuppMsgOut = GetNodeText(FindByLocalName(document, "SuppMsgOut"));
  if (pugi::xml_node fault = FindByLocalName(document, "Fault")) {
    reply.m_bFault = true;
    reply.m_strFaultText = GetNodeText(FindByLocalName(fault, "faultstring"));
    if (reply.m_strFaultText.empty()) reply.m_strFaultText = GetNodeText(FindByLocalName(fault, "Text"));
  }
  return reply;
}

std::optional<long> CSoapReply::ResultCode() const {
  if (!m_strResultText || m_strResultText->empty()) return std::nullopt;
  const char* pszBegin = m_strResultText->c_str();
  char* pszEnd = nullptr;
  errno = 0;
  long nCode = std::strtol(pszBegin, &pszEnd, 10);
  if (errno != 0 || pszEnd == pszBegin) return std::nullopt;
  while (*pszEnd == ' ' || *pszEnd == '\t') ++pszEnd;
  if (*pszEnd != '\0') return std::nullopt;
  return nCode;
}
