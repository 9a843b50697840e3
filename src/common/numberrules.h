// CNumberRules: every rule by which the program reads a number from text or writes one as text,
// one function per rule. The rules differ on purpose, because each matches the place its text
// comes from: the window's fields, store documents, database column texts and the settings file
// shared with the companion application. All of them are locale-independent: the decimal
// separator is always ".", whatever locale the process runs in. No state; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class CNumberRules {
 public:
  // ---- The window's fields ----
  // A whole number that fits an int, with an optional "+" or "-"; blanks and tabs around it are
  // allowed, nothing else (no fraction, no exponent, no inner blank). Nullopt for anything else,
  // an empty text and a value out of int range included.
  static std::optional<int> FieldInteger(std::string_view strText);
  // A finite decimal number ("1.5", ".5", "-2", "1e3", "+2.25"), blanks and tabs around it
  // allowed, nothing else. Nullopt for anything else: an empty text, a decimal comma ("1,5"),
  // junk after the number, hexadecimal, "inf", "nan", a value out of double range.
  static std::optional<double> FieldNumber(std::string_view strText);
  // A number as a field shows it: "%.*g" at precision 15 ("0.3" for 0.1 + 0.2, "1e+20").
  static std::string FieldText(double dValue);

  // ---- Store documents ----
  // The number a store text holds when the whole text is one finite decimal number, white space
  // around it allowed (so a date, a mnemonic or "12ft" is never taken for the number it begins
  // with). bRemoveCommas drops every "," after trimming ("1,234.5", as the numeric columns take
  // it). Nullopt for an empty text, junk, "inf", "nan", a value out of double range.
  static std::optional<double> StoreNumber(std::string_view strText, bool bRemoveCommas = false);
  // A store's Result code: one whole decimal integer that fits a long, with an optional sign,
  // white space before it and blanks and tabs after it allowed. Nullopt for anything else (an
  // empty text, a version list "1.4.1.1,1.3.1.1", junk, a value out of range).
  static std::optional<long> StoreInteger(std::string_view strText);

  // ---- Database column texts (CNumberText) ----
  // The number at the start of a text, as the scan format "%lf" reads it: leading white space
  // skipped, an optional sign, then the longest decimal number (exponent, "inf" and "nan"
  // included); whatever follows is ignored ("7.5m" is 7.5). Nullopt when no number starts the
  // text or it is out of double range; commas are not removed here.
  static std::optional<double> LeadingNumber(std::string_view strText);
  // Longest text FixedText produces.
  static constexpr size_t kMaxFixedText = 99;
  // dValue printed as "%0.<n>lf" with n = nDecimals (negative counts as 0): rounded, "-0.50".
  // Nullopt for a value that is not finite or whose text would exceed kMaxFixedText.
  static std::optional<std::string> FixedText(double dValue, int nDecimals);
  // The text with every "," removed ("1,234.5" -> "1234.5").
  static std::string RemoveCommas(std::string_view strText);

  // ---- The settings file ----
  // A per-well value: bRemoveCommas drops every "," first, then blanks and tabs are skipped and
  // the number at the start is read as LeadingNumber reads it. 0 when none starts the text (an
  // empty value, "abc", any other white space first) or it is out of double range.
  static double SettingNumber(std::string_view strText, bool bRemoveCommas);
  // An integer value as the platform's profile functions read it: leading white space skipped,
  // one optional sign, then every decimal digit up to the first non-digit, in 32-bit unsigned
  // arithmetic wrapped to int ("4294967297" is 1, "-4294967298" is -2). 0 when no digit follows.
  static int SettingInteger(std::string_view strText);
};
