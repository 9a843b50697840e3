/*
 * Loads a store answer as a DOM parsed inside a buffer the document owns, and gives the lookups
 * the importers use. Load takes the thread's spare buffer, fills it and parses it. The destructor
 * drops the tree first and keeps the larger buffer as the next spare. NextInSubtree drives the
 * text walks, and the Find helpers match element names by local name and attribute names whole,
 * both without regard to case.
 */
#include "witsml/responsedocument.h"

#include <new>

#include "common/textutil.h"
#include "witsml/xmlpagecache.h"

namespace {

// The text buffer of the last document destroyed on this thread, kept for the next one: the
// importers load an answer of similar size on every pass, and memory already mapped is far
// cheaper to fill than fresh memory.
thread_local std::vector<char> t_arrSpareText;

}  // namespace

CResponseDocument::~CResponseDocument() {
  // The tree points into m_arrText, so it is released before the buffer can become the spare.
  m_document.reset();
  // Only the larger buffer is kept: a 4 MB buffer replaces a 1 MB spare, and the 1 MB one is freed
  // along with this document.
  if (m_arrText.capacity() > t_arrSpareText.capacity()) t_arrSpareText.swap(m_arrText);
}

CResponseDocument CResponseDocument::Load(std::string_view strText) {
  CXmlPageCache::Install();
  CResponseDocument document;
  // The document starts with the spare's capacity and leaves an empty vector as the spare; assign
  // reuses that capacity when the text fits.
  document.m_arrText.swap(t_arrSpareText);
  document.m_arrText.assign(strText.begin(), strText.end());
  // The default options resolve the predefined entities and character references only; DOCTYPE
  // declarations are skipped, never interpreted.
  pugi::xml_parse_result result = document.m_document.load_buffer_inplace(
      document.m_arrText.data(), document.m_arrText.size(), pugi::parse_default, pugi::encoding_utf8);
  if (result) {
    document.m_bLoaded = true;
  } else {
    // A failed parse may leave a partial tree; resetting it makes every selection on this document
    // find nothing.
    document.m_document.reset();
    document.m_strParseError = std::string(result.description()) + " at offset " +
                               std::to_string(result.offset);
  }
  return document;
}

CResult<CNodeList> CResponseDocument::SelectNodes(std::string_view strExpression) const {
  // The evaluator reports a malformed expression by exception; it stops here.
  try {
    pugi::xpath_query query(std::string(strExpression).c_str());
    pugi::xpath_node_set set = query.evaluate_node_set(m_document);
    set.sort();  // document order, unions included
    CNodeList arrNodes;
    arrNodes.reserve(set.size());
    for (const pugi::xpath_node& node : set)
      if (node.node()) arrNodes.push_back(node.node());
    return arrNodes;
  } catch (const pugi::xpath_exception& e) {
    return CStatus::Error("select \"" + std::string(strExpression) + "\"", e.what());
  } catch (const std::bad_alloc&) {
    return CStatus::Error("select \"" + std::string(strExpression) + "\"", "out of memory");
  }
}

// Pre-order walk: the first child, else the next sibling of node or of its nearest ancestor below
// root. With root R holding A (child a1) and B, a1 leads to B, and B ends the walk at R, whose
// siblings are never reached.
pugi::xml_node NextInSubtree(pugi::xml_node node, pugi::xml_node root) {
  if (pugi::xml_node child = node.first_child()) return child;
  while (node && node != root) {
    if (pugi::xml_node sibling = node.next_sibling()) return sibling;
    node = node.parent();
  }
  return {};
}

std::string GetNodeText(pugi::xml_node node) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
  std::string strText;
  // The common case, one text child, needs no concatenation.
  pugi::xml_node first = node.first_child();
  if (first && !first.next_sibling() &&
      (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
    return first.value();
  // The walk starts at the first descendant, and non-text nodes add nothing, so
  // <a>x<b>y</b><![CDATA[z]]></a> gives "xyz".
  for (pugi::xml_node n = NextInSubtree(node, node); n; n = NextInSubtree(n, node))
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) strText += n.value();
  return strText;
}

std::string GetAttributeText(pugi::xml_node element, std::string* pUid) {
  std::string strSummary;
  for (pugi::xml_attribute attribute : element.attributes()) {
    strSummary += attribute.name();
    // When there are several uid attributes, the last one wins.
    if (pUid != nullptr && EqualsNoCase(attribute.name(), "uid")) *pUid = attribute.value();
    strSummary += ':';
    strSummary += attribute.value();
    strSummary += ' ';
  }
  // Drops the blank after the last pair and any whitespace that ends the last value: uid='w1'
  // name='A ' gives "uid:w1 name:A".
  strSummary.resize(TrimRightWhitespace(strSummary).size());
  return strSummary;
}

std::string_view LocalName(const char* pszName) {
  std::string_view strName(pszName);
  size_t nColon = strName.rfind(':');
  // The last colon splits the name, so "a:b:c" gives "c" and "ns1:" gives "".
  return nColon == std::string_view::npos ? strName : strName.substr(nColon + 1);
}

CNodeList FindChildren(pugi::xml_node node, std::string_view strLocalName) {
  CNodeList arrChildren;
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element && EqualsNoCase(LocalName(child.name()), strLocalName))
      arrChildren.push_back(child);
  return arrChildren;
}

pugi::xml_node FindChild(pugi::xml_node node, std::string_view strLocalName) {
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element && EqualsNoCase(LocalName(child.name()), strLocalName)) return child;
  return {};
}

std::string GetChildText(pugi::xml_node node, std::string_view strLocalName) {
  pugi::xml_node child = FindChild(node, strLocalName);
  return child ? std::string(TrimWhitespace(GetNodeText(child))) : std::string();
}

std::vector<pugi::xml_attribute> FindAttributes(pugi::xml_node element, std::string_view strName) {
  std::vector<pugi::xml_attribute> arrAttributes;
  for (pugi::xml_attribute attribute : element.attributes())
    if (EqualsNoCase(attribute.name(), strName)) arrAttributes.push_back(attribute);
  return arrAttributes;
}

pugi::xml_attribute FindLastAttribute(pugi::xml_node element, std::string_view strName) {
  pugi::xml_attribute last;
  for (pugi::xml_attribute attribute : element.attributes())
    if (EqualsNoCase(attribute.name(), strName)) last = attribute;
  return last;
}
