#include "db/export/csvwriter.h"

#include <cmath>
#include <string_view>

#include "db/export/depthcolumn.h"
#include "db/export/exportnumber.h"

std::string CCsvWriter::Field(const std::string& strText) {
  // A text cell a spreadsheet would take for a formula (=, +, -, @, or a tab or CR before one) is
  // made plain text with a leading apostrophe; numbers are written by the caller and stay numbers.
  std::string strCell = strText;
  if (!strCell.empty() && std::string_view("=+-@\t\r").find(strCell.front()) != std::string_view::npos)
    strCell.insert(0, 1, '\'');
  if (strCell.find_first_of(",\"\r\n") == std::string::npos) return strCell;
  std::string strQuoted = "\"";
  for (char c : strCell) {
    if (c == '"') strQuoted += '"';
    strQuoted += c;
  }
  return strQuoted + "\"";
}

std::string CCsvWriter::Text(const CCurveTable& table) {
  std::string strText = "DEPT";
  for (const CStoredCurveInfo& curve : table.Curves()) strText += "," + Field(curve.strMnemonic);
  strText += "\r\n";
  strText.reserve(table.RowCount() * (1 + table.Curves().size()) * 12);
  CDepthColumn column = CDepthColumn::Of(table.Depths());
  for (size_t nRow = 0; nRow < table.RowCount(); ++nRow) {
    strText += column.Text(table.Depths()[nRow]);
    for (size_t c = 0; c < table.Curves().size(); ++c) {
      strText += ',';
      double dValue = table.Column(c)[nRow];
      if (!std::isnan(dValue)) strText += ExportNumberText(dValue);
    }
    strText += "\r\n";
  }
  return strText;
}
