#include "db/export/csvwriter.h"

#include <cmath>

#include "db/export/exportnumber.h"

std::string CCsvWriter::Field(const std::string& strText) {
  if (strText.find_first_of(",\"\r\n") == std::string::npos) return strText;
  std::string strQuoted = "\"";
  for (char c : strText) {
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
  for (size_t nRow = 0; nRow < table.RowCount(); ++nRow) {
    strText += ExportNumberText(table.Depths()[nRow]);
    for (size_t c = 0; c < table.Curves().size(); ++c) {
      strText += ',';
      double dValue = table.Column(c)[nRow];
      if (!std::isnan(dValue)) strText += ExportNumberText(dValue);
    }
    strText += "\r\n";
  }
  return strText;
}
