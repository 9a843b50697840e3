#include "db/export/exportnumber.h"

#include <charconv>

std::string ExportNumberText(double dValue) {
  char szText[64];
  std::to_chars_result result = std::to_chars(szText, szText + sizeof szText, dValue);
  return std::string(szText, result.ptr);
}
