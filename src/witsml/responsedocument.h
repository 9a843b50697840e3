// CResponseDocument: a store answer loaded as a DOM, with the path-expression selection the
// importers use. Element names match as written (unprefixed names match although result
// documents declare a default namespace), unions come in document order, and an expression
// that cannot be evaluated is a failure value. Nodes handed out belong to the document and are
// valid only while it lives. Owned by the caller that loaded it; one thread at a time.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

using CNodeList = std::vector<pugi::xml_node>;

class CResponseDocument {
 public:
  CResponseDocument() = default;
  ~CResponseDocument();
  CResponseDocument(CResponseDocument&&) = default;
  CResponseDocument& operator=(CResponseDocument&&) = default;

  // Loads UTF-8 text. A text that does not parse gives an empty document (IsLoaded() false,
  // ParseError() says why) on which every selection finds nothing. A DOCTYPE is skipped; entities
  // it declares are never expanded (they stay as written) and nothing external is ever loaded.
  static CResponseDocument Load(std::string_view strText);

  bool IsLoaded() const { return m_bLoaded; }
  const std::string& ParseError() const { return m_strParseError; }
  // The document node (parent of the root element); an empty node set when nothing loaded.
  pugi::xml_node Document() const { return m_document; }

  // The nodes an expression selects, in document order; relative expressions start at the
  // document node. Fails, with the evaluator's reason, for an expression that cannot be
  // evaluated ("[md >]") or that does not select nodes. Selected attributes are left out.
  CResult<CNodeList> SelectNodes(std::string_view strExpression) const;

 private:
  // The text the document was parsed from, in place: names and texts point into it. A vector,
  // not a string, because moving a vector never moves its characters.
  std::vector<char> m_arrText;
  pugi::xml_document m_document;
  bool m_bLoaded = false;
  std::string m_strParseError;
};

// The text content of a node and all its descendants, in document order (CDATA included);
// "" for an empty handle.
std::string GetNodeText(pugi::xml_node node);

// The attribute summary of an element: "name:value" per attribute in document order, separated
// by single blanks, trailing whitespace removed; "" when it has none. When pUid is given and an
// attribute is named uid (any case), its value is stored there.
std::string GetAttributeText(pugi::xml_node element, std::string* pUid = nullptr);

// The node after node in document order within root's subtree (root itself excluded from the
// walk's end); an empty handle when the walk is done. Iterative, so a deeply nested answer cannot
// exhaust the stack.
pugi::xml_node NextInSubtree(pugi::xml_node node, pugi::xml_node root);

// The part of an element name after its prefix ("ns1:Result" -> "Result").
std::string_view LocalName(const char* pszName);

// Children by name, as store answers spell them: an element's name is compared without its prefix
// and without regard to case ("ns:LogCurveInfo" is a logCurveInfo). Text children never match.
// An empty handle has no children.
CNodeList FindChildren(pugi::xml_node node, std::string_view strLocalName);
// The first such child; an empty handle when there is none.
pugi::xml_node FindChild(pugi::xml_node node, std::string_view strLocalName);
// The text of the first such child, trimmed; "" when there is none.
std::string GetChildText(pugi::xml_node node, std::string_view strLocalName);

// Attributes by name: the whole name (prefix included) without regard to case, in document
// order. The parser keeps every attribute as written, so "uid" and "UID" may both be there.
std::vector<pugi::xml_attribute> FindAttributes(pugi::xml_node element, std::string_view strName);
// The last such attribute, the one a reader that takes every match in turn ends with; an empty
// handle (value "") when there is none.
pugi::xml_attribute FindLastAttribute(pugi::xml_node element, std::string_view strName);
