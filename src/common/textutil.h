// Small text helpers shared by every layer: comparisons without regard to case (ASCII letters
// only, as names in the settings file and in WITSML documents are ASCII), trimming, replacing.
#pragma once

#include <string>
#include <string_view>

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view strText, std::string_view strPrefix);
// Position of the first occurrence of needle in haystack ignoring case, or npos.
size_t FindNoCase(std::string_view strHaystack, std::string_view strNeedle);
std::string ToUpperAscii(std::string_view s);
// Whitespace is the blank, tab, CR, LF, VT and FF (the C locale's set, whatever the locale).
bool IsSpaceAscii(char c);
std::string_view TrimWhitespace(std::string_view s);
std::string_view TrimRightWhitespace(std::string_view s);
// Trims blanks and tabs only, for texts in which a line break or other control is content.
std::string_view TrimBlanksAndTabs(std::string_view s);
// Text from outside (a store, a database, a file) made safe to print or log: control characters
// (C0, DEL and the C1 range of UTF-8) are written as \n, \r, \t or \xNN / \u00NN, so no value can
// start a line of its own or drive a terminal. Everything else is kept as it is.
std::string EscapeControls(std::string_view s);
// FNV-1a of the text as 16 hex digits: short file names that only need to differ.
std::string HashText(std::string_view s);
// Replaces every occurrence of strFrom in strText by strTo, left to right, in place.
void ReplaceAll(std::string& strText, std::string_view strFrom, std::string_view strTo);
