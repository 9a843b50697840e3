/*
 * Parses the store's date-time text by reading six integers with ReadInteger, checking the literal
 * separator before each one after the first, and narrowing the fields into a CStoreTimestamp.
 */
#include "witsml/storetimestamp.h"

#include <cstdint>

#include "common/textutil.h"

namespace {

// One "%d": blanks, an optional sign, at least one digit. Advances nPos past what it read.
std::optional<long long> ReadInteger(std::string_view strText, size_t& nPos) {
  size_t i = nPos;
  while (i < strText.size() && IsSpaceAscii(strText[i])) ++i;
  bool bNegative = false;
  if (i < strText.size() && (strText[i] == '+' || strText[i] == '-')) bNegative = strText[i++] == '-';
  size_t nDigits = i;
  long long nValue = 0;
  for (; i < strText.size() && strText[i] >= '0' && strText[i] <= '9'; ++i)
    if (nValue < (1LL << 40)) nValue = nValue * 10 + (strText[i] - '0');  // far past 16 bits
  // No digit after the blanks and sign: nullopt, and nPos is left unchanged.
  if (i == nDigits) return std::nullopt;
  nPos = i;
  return bNegative ? -nValue : nValue;
}

}  // namespace

std::optional<CStoreTimestamp> ParseStoreDateTime(std::string_view strText) {
  static constexpr char kSeparators[] = {'-', '-', 'T', ':', ':'};
  long long arrFields[6] = {};
  size_t nPos = 0;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      // Blanks are skipped only before a number, never before a separator, so "2020 -01" fails
      // here.
      if (nPos >= strText.size() || strText[nPos] != kSeparators[i - 1]) return std::nullopt;
      ++nPos;
    }
    std::optional<long long> nValue = ReadInteger(strText, nPos);
    if (!nValue) return std::nullopt;
    arrFields[i] = *nValue;
  }
  CStoreTimestamp timestamp;
  // The year goes through uint16_t and then short, so "-5" becomes 65531 and then -5 again, while
  // 70000 wraps to 4464.
  timestamp.nYear = static_cast<short>(static_cast<uint16_t>(arrFields[0]));
  timestamp.nMonth = static_cast<uint16_t>(arrFields[1]);
  timestamp.nDay = static_cast<uint16_t>(arrFields[2]);
  timestamp.nHour = static_cast<uint16_t>(arrFields[3]);
  timestamp.nMinute = static_cast<uint16_t>(arrFields[4]);
  timestamp.nSecond = static_cast<uint16_t>(arrFields[5]);
  return timestamp;
}
