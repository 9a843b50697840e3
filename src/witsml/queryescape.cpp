/*
 * Holds two escapers: one for a whole query document bound for QueryIn, and one for a single value
 * placed inside such a document.
 */
#include "witsml/queryescape.h"

#include "common/textutil.h"

void EscapeQuery(std::string& strText) {
  // & goes first so the entities made by the later replacements stay intact: <a x='1'/> becomes
  // &lt;a x=&quot;1&quot;/&gt;.
  ReplaceAll(strText, "&", "&amp;");
  ReplaceAll(strText, "<", "&lt;");
  ReplaceAll(strText, ">", "&gt;");
  ReplaceAll(strText, "'", "&quot;");
  ReplaceAll(strText, "\"", "&quot;");
}

std::string XmlEscapeValue(std::string_view strValue) {
  std::string strOut;
  strOut.reserve(strValue.size());
  for (char c : strValue) {
    switch (c) {
      case '&': strOut += "&amp;"; break;
      case '<': strOut += "&lt;"; break;
      case '>': strOut += "&gt;"; break;
      case '\'': strOut += "&apos;"; break;
      case '"': strOut += "&quot;"; break;
      default: strOut += c;
    }
  }
  return strOut;
}
