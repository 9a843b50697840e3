// CNumberText: a decimal number held as the text the database stores, with a fixed number of
// decimals used whenever a value is turned into text. It is the type of every numeric column and
// of the progress marks. An empty text means "no value" (written as NULL). Texts are always in
// the C locale ("1234.57"), whatever locale the process runs in. Plain value; any thread.
#pragma once

#include <string>
#include <string_view>

#include "common/numberrules.h"

class CNumberText {
 public:
  // Longest text SetValue produces; longer printed forms are refused.
  static constexpr size_t kMaxValueText = CNumberRules::kMaxFixedText;

  CNumberText();  // empty text, 0 decimals
  // Takes the text as it stands; the value is not parsed (stays 0).
  explicit CNumberText(std::string strText);

  // Sets the decimals, then SetValue(dValue). Fails like SetValue.
  bool Init(double dValue, int nDecimals);
  // Decimals for later SetValue calls (negative counts as 0); text and value unchanged.
  void SetDecimals(int nDecimals);
  // Text = dValue rounded to the decimals (CNumberRules::FixedText); the value becomes that rounded
  // number. Returns false, changing nothing, for a value that is not finite or whose text would
  // exceed kMaxValueText.
  bool SetValue(double dValue);
  // Text = strText with every "," removed, then Parse().
  void SetText(std::string_view strText);
  // Reads the number at the start of the text (CNumberRules::LeadingNumber); when none can be
  // read the value is left as it was.
  void Parse();
  // The value when the text is not empty, else dDefault.
  double ValueOr(double dDefault) const;
  // Drops trailing zeros of a fraction ("12.500" -> "12.5", "100.00" -> "100", ".50" -> "0.5"),
  // then Parse(). Texts without "." or with an exponent are left unchanged.
  void Normalize();

  const std::string& GetText() const { return m_strText; }
  double GetValue() const { return m_dValue; }
  int GetDecimals() const { return m_nDecimals; }
  // The print format of the decimals, "%0.<n>lf".
  const std::string& GetFormat() const { return m_strFormat; }
  bool IsEmpty() const { return m_strText.empty(); }

 private:
  std::string m_strText;
  double m_dValue = 0.0;
  int m_nDecimals = 0;
  std::string m_strFormat;
};
