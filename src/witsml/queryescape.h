// Escaping of the texts a request carries. A query document travels as the text of QueryIn, so
// it is escaped as a whole (EscapeQuery); a value placed inside a query document (a uid, a
// mnemonic, an index) is escaped first for the place it stands in (XmlEscapeValue), so a value
// holding &, <, ' or " reaches the store as it was. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

// Escapes a query document in place for QueryIn: "&" first (so values escaped inside the query
// survive), then "<", ">", and both quote characters as "&quot;".
void EscapeQuery(std::string& strText);

// A value as element text or as an attribute value in either quote style: & < > ' " escaped.
std::string XmlEscapeValue(std::string_view strValue);
