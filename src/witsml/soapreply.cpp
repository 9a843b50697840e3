/*
 * Reads a SOAP answer with a DOM parser that works inside a buffer. ParseInPlace parses the
 * caller's buffer, copies the short texts out by a local-name search, then rewrites the buffer
 * with the result document. Parse does the same on a private copy.
 */
#include "witsml/soapreply.h"

#include <cstring>

#include "common/numberrules.h"
#include "witsml/responsedocument.h"
#include "witsml/xmlpagecache.h"

namespace {

// The first element, depth first in document order, whose local name is strLocalName.
pugi::xml_node FindByLocalName(pugi::xml_node root, std::string_view strLocalName) {
  // The walk starts at root's first descendant, so root itself never matches.
  for (pugi::xml_node n = NextInSubtree(root, root); n; n = NextInSubtree(n, root))
    if (n.type() == pugi::node_element && LocalName(n.name()) == strLocalName) return n;
  return {};
}

}  // namespace

CSoapReply CSoapReply::Parse(std::string_view strReply) {
  std::string strBuffer(strReply);
  bool bHasResult = false;
  return ParseInPlace(strBuffer, &bHasResult);
}

CSoapReply CSoapReply::ParseInPlace(std::string& strBuffer, bool* pHasResultDocument) {
  *pHasResultDocument = false;
  CXmlPageCache::Install();
  CSoapReply reply;
  pugi::xml_document document;
  unsigned int nOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute;
  // encoding_auto lets the parser pick the encoding from the text's own marks; a text that fails
  // to parse returns with IsXml() false.
  if (!document.load_buffer_inplace(strBuffer.data(), strBuffer.size(), nOptions, pugi::encoding_auto))
    return reply;
  reply.m_bXml = true;

  // Set only when the element exists, so an empty <Result/> gives "" while a missing one stays
  // nullopt.
  if (pugi::xml_node code = FindByLocalName(document, "Result")) reply.m_strResultText = GetNodeText(code);
  reply.m_strSuppMsgOut = GetNodeText(FindByLocalName(document, "SuppMsgOut"));
  if (pugi::xml_node fault = FindByLocalName(document, "Fault")) {
    reply.m_bFault = true;
    reply.m_strFaultText = GetNodeText(FindByLocalName(fault, "faultstring"));
    // SOAP 1.2 faults carry their reason in a Text element rather than in faultstring.
    if (reply.m_strFaultText.empty()) reply.m_strFaultText = GetNodeText(FindByLocalName(fault, "Text"));
  }

  // XMLout wins over CapabilitiesOut. The short texts are already copied out, because the buffer
  // is overwritten below.
  pugi::xml_node result = FindByLocalName(document, "XMLout");
  if (!result) result = FindByLocalName(document, "CapabilitiesOut");
  if (!result) return reply;
  *pHasResultDocument = true;

  // The usual answer: one text node, decoded in place inside strBuffer; slide it to the front.
  pugi::xml_node text = result.first_child();
  bool bSingleText = text && !text.next_sibling() &&
                     (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata);
  const char* pszValue = bSingleText ? text.value() : nullptr;
  if (pszValue != nullptr && pszValue >= strBuffer.data() && pszValue < strBuffer.data() + strBuffer.size()) {
    size_t nLength = std::strlen(pszValue);
    // The value lies later in the same buffer and ends at the terminator the parser wrote, so the
    // ranges can overlap and memmove is needed.
    std::memmove(strBuffer.data(), pszValue, nLength);
    strBuffer.resize(nLength);
  } else {
    // Text in several pieces, none at all, or converted from another encoding into the
    // parser's own memory.
    strBuffer = GetNodeText(result);
  }
  return reply;
}

std::optional<long> CSoapReply::ResultCode() const {
  if (!m_strResultText) return std::nullopt;
  return CNumberRules::StoreInteger(*m_strResultText);
}
