// CCsvWriter: a CSV file of a well's curves merged on depth: a header line "DEPT" then the
// curves' mnemonics, then one line per depth. A cell with no sample at that depth, or holding
// the curve's null value, is left empty (an empty cell reads as "no value" in spreadsheets and
// data tools, where a -999.25 would be taken as a number). Fields holding a comma, a quote or a
// line break are quoted as RFC 4180 says; lines end in CRLF. Depths and values print as the LAS
// file prints them (CDepthColumn, ExportNumberText). A text field that a spreadsheet would run
// as a formula (it starts with =, +, -, @, a tab or a CR) gets a leading apostrophe. Plain
// functions.
#pragma once

#include <string>

#include "db/export/curvetable.h"

class CCsvWriter {
 public:
  static std::string Text(const CCurveTable& table);
  static std::string Field(const std::string& strText);
};
