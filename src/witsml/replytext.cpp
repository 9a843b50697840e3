#include "witsml/replytext.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "common/textutil.h"

namespace {

constexpr char kContext[] = "Store reply";
// A declaration longer than this is not looked for; real ones are a few dozen bytes.
constexpr size_t kMaxDeclarationBytes = 512;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the value of the encoding pseudo-attribute of a leading XML declaration lies in an
// ASCII-compatible text; npos when there is no declaration or it names no encoding.
struct CSpan {
  size_t nStart = std::string_view::npos;
  size_t nLength = 0;
};

CSpan DeclaredEncoding(std::string_view strText) {
  CSpan span;
  if (strText.size() < 6 || strText.substr(0, 5) != "<?xml" || !IsXmlSpace(strText[5])) return span;
  size_t nEnd = strText.substr(0, kMaxDeclarationBytes).find("?>");
  if (nEnd == std::string_view::npos) return span;
  std::string_view strDecl = strText.substr(0, nEnd);
  for (size_t nAt = strDecl.find("encoding"); nAt != std::string_view::npos;
       nAt = strDecl.find("encoding", nAt + 1)) {
    if (!IsXmlSpace(strDecl[nAt - 1])) continue;
    size_t i = nAt + 8;
    while (i < strDecl.size() && IsXmlSpace(strDecl[i])) ++i;
    if (i >= strDecl.size() || strDecl[i] != '=') continue;
    ++i;
    while (i < strDecl.size() && IsXmlSpace(strDecl[i])) ++i;
    if (i >= strDecl.size() || (strDecl[i] != '"' && strDecl[i] != '\'')) continue;
    size_t nClose = strDecl.find(strDecl[i], i + 1);
    if (nClose == std::string_view::npos) return span;
    span.nStart = i + 1;
    span.nLength = nClose - span.nStart;
    return span;
  }
  return span;
}

// Names under which a text is read byte for byte as it came.
bool IsUtf8Name(std::string_view strName) {
  return EqualsNoCase(strName, "UTF-8") || EqualsNoCase(strName, "UTF8") || EqualsNoCase(strName, "US-ASCII") ||
         EqualsNoCase(strName, "ASCII");
}

// Names of encodings whose text is not ASCII-compatible: such a name on a text whose first
// bytes are plain ASCII is wrong, and the text is read as UTF-8.
bool IsWideName(std::string_view strName) {
  return StartsWithNoCase(strName, "UTF-16") || StartsWithNoCase(strName, "UTF-32") ||
         StartsWithNoCase(strName, "UCS-2") || StartsWithNoCase(strName, "UCS-4") ||
         EqualsNoCase(strName, "UNICODE");
}

// The encoding given by a byte-order mark or by the zero bytes around the first character, and
// the length of the mark; "" when the text starts ASCII-compatible.
std::string_view WideEncoding(std::string_view strBytes, size_t* pnMark) {
  struct CMark {
    unsigned b0, b1, b2, b3;  // 0x100: any byte; 0x101: any ASCII byte but zero
    size_t nMark;
    const char* pszEncoding;
  };
  constexpr unsigned kAny = 0x100, kAscii = 0x101;
  static constexpr CMark kMarks[] = {
      {0xFF, 0xFE, 0, 0, 4, "UTF-32LE"},         {0, 0, 0xFE, 0xFF, 4, "UTF-32BE"},
      {0xFF, 0xFE, kAny, kAny, 2, "UTF-16LE"},   {0xFE, 0xFF, kAny, kAny, 2, "UTF-16BE"},
      {0, 0, 0, kAscii, 0, "UTF-32BE"},          {kAscii, 0, 0, 0, 0, "UTF-32LE"},
      {0, kAscii, kAny, kAny, 0, "UTF-16BE"},    {kAscii, 0, kAny, kAny, 0, "UTF-16LE"},
  };
  auto Matches = [&](size_t i, unsigned nWant) {
    if (nWant == kAny) return true;
    if (i >= strBytes.size()) return false;
    unsigned nByte = static_cast<uint8_t>(strBytes[i]);
    return nWant == kAscii ? nByte != 0 && nByte < 0x80 : nByte == nWant;
  };
  *pnMark = 0;
  for (const CMark& mark : kMarks) {
    if (Matches(0, mark.b0) && Matches(1, mark.b1) && Matches(2, mark.b2) && Matches(3, mark.b3)) {
      *pnMark = mark.nMark;
      return mark.pszEncoding;
    }
  }
  return "";
}

// strBytes[nSkip..] from strEncoding to UTF-8.
CResult<std::string> Convert(std::string_view strBytes, size_t nSkip, const std::string& strEncoding) {
  iconv_t cd = ::iconv_open("UTF-8", strEncoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    return CStatus::Error(kContext, "the encoding \"" + strEncoding + "\" is not one this program can read");
  std::string strOut(strBytes.size() + strBytes.size() / 2 + 16, '\0');
  char* pIn = const_cast<char*>(strBytes.data()) + nSkip;
  size_t nInLeft = strBytes.size() - nSkip;
  size_t nUsed = 0;
  for (bool bFlushed = false; !bFlushed;) {
    char* pOut = strOut.data() + nUsed;
    size_t nOutLeft = strOut.size() - nUsed;
    // The last round (no input) writes what a stateful encoding still holds.
    bool bLast = nInLeft == 0;
    size_t nResult = bLast ? ::iconv(cd, nullptr, nullptr, &pOut, &nOutLeft)
                           : ::iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft);
    int nError = errno;
    nUsed = static_cast<size_t>(pOut - strOut.data());
    if (nResult != static_cast<size_t>(-1)) {
      bFlushed = bLast;
      continue;
    }
    if (nError == E2BIG) {
      strOut.resize(strOut.size() * 2);
      continue;
    }
    ::iconv_close(cd);
    size_t nAt = static_cast<size_t>(pIn - strBytes.data());
    if (nError == EINVAL)
      return CStatus::Error(kContext, "the reply ends inside a " + strEncoding + " character");
    return CStatus::Error(kContext, "the reply is not " + strEncoding + " text (byte " + std::to_string(nAt) + ")");
  }
  ::iconv_close(cd);
  strOut.resize(nUsed);
  return strOut;
}

}  // namespace

std::string CReplyText::XmlCharsetOf(std::string_view strContentType) {
  size_t nSemicolon = strContentType.find(';');
  std::string_view strType = TrimBlanksAndTabs(strContentType.substr(0, nSemicolon));
  bool bXml = EqualsNoCase(strType, "text/xml") || EqualsNoCase(strType, "application/xml") ||
              (strType.size() > 4 && EqualsNoCase(strType.substr(strType.size() - 4), "+xml"));
  if (!bXml) return "";
  while (nSemicolon != std::string_view::npos) {
    strContentType.remove_prefix(nSemicolon + 1);
    nSemicolon = strContentType.find(';');
    std::string_view strParameter = strContentType.substr(0, nSemicolon);
    size_t nEquals = strParameter.find('=');
    if (nEquals == std::string_view::npos || !EqualsNoCase(TrimBlanksAndTabs(strParameter.substr(0, nEquals)), "charset")) continue;
    std::string_view strValue = TrimBlanksAndTabs(strParameter.substr(nEquals + 1));
    if (strValue.size() >= 2 && strValue.front() == '"' && strValue.back() == '"')
      strValue = strValue.substr(1, strValue.size() - 2);
    return std::string(strValue);
  }
  return "";
}

std::string CReplyText::EncodingOf(std::string_view strBytes, std::string_view strContentType) {
  size_t nMark = 0;
  if (std::string_view strWide = WideEncoding(strBytes, &nMark); !strWide.empty()) return std::string(strWide);
  std::string_view strText = strBytes;
  if (strText.substr(0, 3) == "\xEF\xBB\xBF") return "UTF-8";
  std::string strName;
  if (CSpan span = DeclaredEncoding(strText); span.nStart != std::string_view::npos)
    strName = strText.substr(span.nStart, span.nLength);
  else
    strName = XmlCharsetOf(strContentType);
  if (strName.empty() || IsUtf8Name(strName) || IsWideName(strName)) return "UTF-8";
  return strName;
}

CStatus CReplyText::ToUtf8(std::string& strText, std::string_view strContentType) {
  std::string strEncoding = EncodingOf(strText, strContentType);
  if (strEncoding == "UTF-8") return CStatus::Ok();
  size_t nMark = 0;
  WideEncoding(strText, &nMark);
  CResult<std::string> converted = Convert(strText, nMark, strEncoding);
  if (!converted.IsOk()) return converted.Status();
  strText = std::move(converted).Value();
  if (CSpan span = DeclaredEncoding(strText); span.nStart != std::string::npos)
    strText.replace(span.nStart, span.nLength, "UTF-8");
  return CStatus::Ok();
}
