// Reply bytes to UTF-8 text: which mark decides the encoding, what the converted text says about
// itself, and replies that cannot be read.
#include "witsml/replytext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-16 of an ASCII-and-Latin text written with \u escapes below; enough for these cases.
std::string Utf16(const std::u16string& str, bool bBigEndian, bool bMark) {
  // Each char16_t unit becomes two bytes, the high byte first when bBigEndian and the low byte
  // first otherwise. No surrogate pairs are built. For example, u'<' (0x003C) gives "\x00\x3C"
  // big-endian and "\x3C\x00" little-endian.
  std::string strOut;
  auto Put = [&](char16_t c) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    strOut += bBigEndian ? hi : lo;
    strOut += bBigEndian ? lo : hi;
  };
  // The mark is written in the same byte order as the text, so it comes out as 0xFE 0xFF
  // big-endian or 0xFF 0xFE little-endian. Leaving it out lets the rows test detection without a
  // mark.
  if (bMark) Put(u'\uFEFF');
  for (char16_t c : str) Put(c);
  return strOut;
}

// One decoding row: the raw reply bytes, the Content-Type value passed beside them, and the UTF-8
// text ToUtf8 must leave.
struct CDecodeCase {
  const char* szName;
  std::string strBytes;
  const char* szContentType;
  std::string strText;  // expected UTF-8 text
};

// The rows fix the order of precedence. A UTF-16 mark beats an HTTP charset, and UTF-16 is found
// without a mark even when HTTP says ISO-8859-1. A declaration beats the HTTP charset, and the
// HTTP charset counts only for an XML content type. A UTF-8 mark beats the declaration and is
// kept. Bytes with no marks at all pass through unchanged, even the invalid \xFF.
TEST(ReplyTextTest, EncodingIsTakenFromTheReplyThenFromAnXmlContentType) {
  // U+010A's UTF-16 unit holds the byte 0x0A; U+0D0D (a Malayalam letter) holds 0x0D twice.
  const std::u16string strWide = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<r>\u010A\u0D0D\u00F8</r>";
  // After conversion the declaration names UTF-8. The CR LF and the characters are kept, including
  // U+010A and U+0D0D, which fail if 0x0A or 0x0D bytes are treated as line breaks.
  const std::string strWideAsUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\u010A\u0D0D\u00F8</r>";
  // The windows-1252 row shows that only the encoding name inside the declaration is replaced; its
  // blanks around '=' and its quotes stay as written.
  const CDecodeCase arrCases[] = {
      {"Utf16LeWithMark", Utf16(strWide, false, true), "text/xml; charset=utf-8", strWideAsUtf8},
      {"Utf16BeWithMark", Utf16(strWide, true, true), "", strWideAsUtf8},
      {"Utf16LeWithoutMark", Utf16(strWide, false, false), "text/xml", strWideAsUtf8},
      {"Utf16BeWithoutMark", Utf16(strWide, true, false), "text/xml; charset=ISO-8859-1", strWideAsUtf8},
      {"Latin1DeclaredOnlyInHttp", "<r>Sn\xF8hvit</r>", "text/xml; charset=ISO-8859-1", "<r>Sn\u00F8hvit</r>"},
      {"HttpCharsetQuotedAnyCaseAndPlace", "<r>\xF8</r>", "Text/XML;action=x; CHARSET=\"latin1\"", "<r>\u00F8</r>"},
      {"HttpCharsetOfSoap12Type", "<r>\xF8</r>", "application/soap+xml; charset=iso-8859-1", "<r>\u00F8</r>"},
      {"DeclarationWithoutEncodingTakesHttpCharset", "<?xml version='1.0'?><r>\xF8</r>",
       "text/xml; charset=ISO-8859-1", "<?xml version='1.0'?><r>\u00F8</r>"},
      {"DeclarationWinsOverHttpCharset", "<?xml version='1.0' encoding='UTF-8'?><r>\u00F8</r>",
       "text/xml; charset=ISO-8859-1", "<?xml version='1.0' encoding='UTF-8'?><r>\u00F8</r>"},
      {"DeclaredWindows1252NowSaysUtf8", "<?xml version='1.0' encoding = 'windows-1252' ?><r>\x80</r>", "",
       "<?xml version='1.0' encoding = 'UTF-8' ?><r>\u20AC</r>"},
      {"CharsetOfATypeThatIsNotXmlIgnored", "<r>\xF8</r>", "text/plain; charset=ISO-8859-1", "<r>\xF8</r>"},
      {"NoMarksAtAllIsUtf8AsItCame", "<r>\u00F8\xFF</r>", "", "<r>\u00F8\xFF</r>"},
      {"WideNameOnAsciiBytesIsUtf8", "<?xml version='1.0' encoding='UTF-16'?><r>\u00F8</r>", "",
       "<?xml version='1.0' encoding='UTF-16'?><r>\u00F8</r>"},
      {"Utf8MarkWinsOverDeclaration", "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><r>\u00F8</r>", "",
       "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><r>\u00F8</r>"},
      {"Empty", "", "text/xml; charset=ISO-8859-1", ""},
  };
  for (const CDecodeCase& c : arrCases) {
    // ToUtf8 rewrites its argument in place, so each row works on its own copy of the bytes.
    std::string strText = c.strBytes;
    CStatus status = CReplyText::ToUtf8(strText, c.szContentType);
    ASSERT_TRUE(status.IsOk()) << c.szName << ": " << status.ToString();
    EXPECT_EQ(strText, c.strText) << c.szName;
  }
}

// One failing row: the bytes, the Content-Type, and a piece that the failure message must contain.
struct CUnreadableCase {
  const char* szName;
  std::string strBytes;
  const char* szContentType;
  const char* szMessage;  // part of the failure text
};

// A failure carries the context "Store reply" and a message that quotes the bad name or gives the
// byte position. The caller's string must not be touched, so the raw bytes are still there to log
// or show.
TEST(ReplyTextTest, UnreadableReplyFailsWithTheReasonAndIsLeftAsItWas) {
  // Cut row: the 2 mark bytes plus 8 bytes of "<r/>" plus one '<' make an odd count.
  // Lone-surrogate row: "\x00\xDC" read little-endian is 0xDC00, a low surrogate with no high one.
  // It starts at byte 2 (mark) + 6 ("<r>") = 8.
  const CUnreadableCase arrCases[] = {
      {"UnknownEncoding", "<?xml version='1.0' encoding='x-no-such-set'?><r/>", "", "\"x-no-such-set\""},
      {"UnknownHttpCharset", "<r/>", "text/xml; charset=x-no-such-set", "\"x-no-such-set\""},
      {"Utf16CutInsideACharacter", Utf16(u"<r/>", false, true) + "<", "", "ends inside a UTF-16LE character"},
      {"Utf16LoneSurrogate", Utf16(u"<r>", false, true) + std::string("\x00\xDC", 2) + Utf16(u"</r>", false, false),
       "", "not UTF-16LE text (byte 8)"},
      {"Windows1252UndefinedByte", "<?xml version='1.0' encoding='windows-1252'?><r>\x81</r>", "", "windows-1252"},
  };
  for (const CUnreadableCase& c : arrCases) {
    std::string strText = c.strBytes;
    CStatus status = CReplyText::ToUtf8(strText, c.szContentType);
    ASSERT_FALSE(status.IsOk()) << c.szName;
    EXPECT_EQ(status.Context(), "Store reply") << c.szName;
    EXPECT_NE(status.Message().find(c.szMessage), std::string::npos) << c.szName << ": " << status.Message();
    // This check is what proves a failed conversion leaves the text exactly as it arrived.
    EXPECT_EQ(strText, c.strBytes) << c.szName;
  }
}

}  // namespace
