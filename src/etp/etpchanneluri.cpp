/*
 * Builds a store's log-curve URI by placing each escaped part inside its fixed segment. EscapePart
 * runs on every part, so a ")" or "/" inside a uid or mnemonic cannot end its parentheses or open
 * a new segment.
 */
#include "etp/etpchanneluri.h"

std::string CEtpChannelUri::EscapePart(std::string_view strPart) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string strOut;
  strOut.reserve(strPart.size());
  for (char c : strPart) {
    // Taken as unsigned so that bytes above 0x7f compare and shift as 128..255, never as negative
    // values.
    auto u = static_cast<unsigned char>(c);
    bool bEscape = u < 0x20 || u == 0x7f || c == '(' || c == ')' || c == '/' || c == '%' || c == '?' || c == '#' ||
                   c == '\\';
    if (!bEscape) {
      strOut += c;
      continue;
    }
    // An escaped byte becomes "%" and two uppercase hex digits, so "(" (0x28) is written "%28".
    strOut += '%';
    strOut += kHex[u >> 4];
    strOut += kHex[u & 0xf];
  }
  return strOut;
}

std::string CEtpChannelUri::Of(std::string_view strUidWell, std::string_view strUidWellbore,
                               std::string_view strUidLog, std::string_view strMnemonic) {
  return "eml://witsml14/well(" + EscapePart(strUidWell) + ")/wellbore(" + EscapePart(strUidWellbore) + ")/log(" +
         EscapePart(strUidLog) + ")/logCurveInfo(" + EscapePart(strMnemonic) + ")";
}
