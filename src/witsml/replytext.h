// CReplyText: turns the bytes of a store's reply into the UTF-8 text the rest of the store client
// reads (the SOAP parser, the version search, the result documents). The reply's own marks decide
// its encoding: a byte-order mark or the UTF-16/UTF-32 form of its first character, else the
// encoding its XML declaration names. A reply whose declaration names none (or that has no
// declaration) takes the charset of an XML Content-Type, else it is UTF-8. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

class CReplyText {
 public:
  // The encoding a reply is read in, as a name the converter knows ("UTF-8", "UTF-16LE",
  // "ISO-8859-1", ...). strContentType is the reply's Content-Type header ("" when it had none).
  static std::string EncodingOf(std::string_view strBytes, std::string_view strContentType);

  // Converts strText from that encoding to UTF-8 in place; a byte-order mark of UTF-16 or UTF-32
  // is dropped, and a declaration that named another encoding names UTF-8 afterwards, so the text
  // says what it is. A UTF-8 reply is left byte for byte as it is (nothing is checked or copied).
  // Fails, leaving strText as it was, on an encoding the system cannot convert or on bytes that
  // are not text in that encoding.
  static CStatus ToUtf8(std::string& strText, std::string_view strContentType);

  // The charset parameter of an XML media type (text/xml, application/xml, anything +xml),
  // unquoted; "" for other types or when it has none.
  static std::string XmlCharsetOf(std::string_view strContentType);
};
