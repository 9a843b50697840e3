// CStoreTimestamp: a store date-time as the database takes it (the fields of an ODBC timestamp),
// and ParseStoreDateTime, which reads the store's text form. Plain value; any thread.
#pragma once

#include <optional>
#include <string_view>

struct CStoreTimestamp {
  short nYear = 0;
  unsigned short nMonth = 0;
  unsigned short nDay = 0;
  unsigned short nHour = 0;
  unsigned short nMinute = 0;
  unsigned short nSecond = 0;
  unsigned int nFraction = 0;

  bool operator==(const CStoreTimestamp&) const = default;
};

// Reads "Y-M-DTh:m:s" followed by anything (a "+hh:mm" offset, "Z", fractional seconds): six
// decimal integers, each optionally signed with leading blanks skipped, separators literal. The
// offset is not applied: the result is the local time written in the text; each number is
// truncated to 16 bits, the fraction is 0. Fewer than six numbers (an empty or malformed text)
// give nullopt, never a half-filled date.
std::optional<CStoreTimestamp> ParseStoreDateTime(std::string_view strText);
