/*
 * ASCII-only text helpers: case-insensitive comparison and search, trimming, substring
 * replacement, escaping control characters for display, and a 64-bit hash. Case folding touches
 * only A–Z, so any byte of 0x80 or above must match exactly.
 */
#include "common/textutil.h"

#include <cstdint>
#include <cstdio>

namespace {
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool IsSpaceAscii(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view strText, std::string_view strPrefix) {
  return strText.size() >= strPrefix.size() && EqualsNoCase(strText.substr(0, strPrefix.size()), strPrefix);
}

// Returns the first matching offset by trying each start in turn. An empty needle matches at 0,
// even in an empty haystack.
size_t FindNoCase(std::string_view strHaystack, std::string_view strNeedle) {
  if (strNeedle.size() > strHaystack.size()) return std::string_view::npos;
  for (size_t i = 0; i + strNeedle.size() <= strHaystack.size(); ++i)
    if (EqualsNoCase(strHaystack.substr(i, strNeedle.size()), strNeedle)) return i;
  return std::string_view::npos;
}

std::string ToUpperAscii(std::string_view s) {
  std::string strOut(s);
  for (char& c : strOut)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return strOut;
}

// Removes all six ASCII space characters from both ends. TrimBlanksAndTabs below removes only
// spaces and tabs, so " a\r" trims there to "a\r".
std::string_view TrimWhitespace(std::string_view s) {
  while (!s.empty() && IsSpaceAscii(s.front())) s.remove_prefix(1);
  return TrimRightWhitespace(s);
}

std::string_view TrimRightWhitespace(std::string_view s) {
  while (!s.empty() && IsSpaceAscii(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimBlanksAndTabs(std::string_view s) {
  while (!s.empty() && IsBlankOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrTab(s.back())) s.remove_suffix(1);
  return s;
}

void ReplaceAll(std::string& strText, std::string_view strFrom, std::string_view strTo) {
  // An empty strFrom would match at every position, so the text is left unchanged instead.
  if (strFrom.empty()) return;
  std::string strOut;
  strOut.reserve(strText.size());
  size_t nPos = 0;
  while (true) {
    size_t nHit = strText.find(strFrom, nPos);
    if (nHit == std::string::npos) break;
    strOut.append(strText, nPos, nHit - nPos);
    strOut.append(strTo);
    // The search resumes in the original text past the match, so inserted text is never searched
    // again: "aa" with "a"→"aa" gives "aaaa".
    nPos = nHit + strFrom.size();
  }
  strOut.append(strText, nPos, std::string::npos);
  strText.swap(strOut);
}

std::string EscapeControls(std::string_view s) {
  std::string strOut;
  strOut.reserve(s.size());
  char szHex[8];
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      strOut += "\\n";
    } else if (c == '\r') {
      strOut += "\\r";
    } else if (c == '\t') {
      strOut += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(szHex, sizeof szHex, "\\x%02X", c);
      strOut += szHex;
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      // U+0080..U+009F: terminals take some of them as control sequences (CSI is U+009B).
      std::snprintf(szHex, sizeof szHex, "\\u%04X", static_cast<unsigned char>(s[++i]));
      strOut += szHex;
    } else {
      strOut += static_cast<char>(c);
    }
  }
  return strOut;
}

std::string HashText(std::string_view s) {
  std::uint64_t nHash = 14695981039346656037ull;
  // Each byte is XORed in, then the hash is multiplied, wrapping at 64 bits. The output is always
  // 16 lowercase hex digits, and "" gives the starting value.
  for (unsigned char c : s) nHash = (nHash ^ c) * 1099511628211ull;
  char szHash[20];
  std::snprintf(szHash, sizeof szHash, "%016llx", static_cast<unsigned long long>(nHash));
  return szHash;
}
