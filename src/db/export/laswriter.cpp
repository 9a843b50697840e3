/*
 * Builds a LAS 2.0 text in one pass: the well section from the table's depths and the header's
 * columns, the curve section with one distinct mnemonic per curve, then the data rows. Every
 * header line goes through HeaderLine, which pads to fixed columns and strips line breaks, tabs
 * and colons from descriptions. The depth column is sized once by CDepthColumn and used for STRT,
 * STOP, STEP and every row, so they all print the same decimals.
 */
#include "db/export/laswriter.h"

#include <cmath>
#include <set>

#include "common/textutil.h"
#include "db/export/depthcolumn.h"
#include "db/export/exportnumber.h"

namespace {

// A header text on one line: line breaks and tabs become blanks.
std::string OneLine(const std::string& strText) {
  std::string strLine = strText;
  for (char& c : strLine)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return strLine;
}

// One header line: " MNEM.UNIT  DATA : DESCRIPTION", the data column aligned.
std::string HeaderLine(const std::string& strMnemonic, const std::string& strUnit, const std::string& strData,
                       const std::string& strDescription) {
  std::string strLine = " " + strMnemonic + "." + strUnit;
  // Pads mnemonic and unit to 16 characters and the data to 48, matching the column headings
  // written in Text; a longer part is kept whole and pushes the rest of the line right.
  if (strLine.size() < 16) strLine.append(16 - strLine.size(), ' ');
  strLine += " " + OneLine(strData);
  if (strLine.size() < 48) strLine.append(48 - strLine.size(), ' ');
  // The description follows the line's last colon, so it must not hold one itself.
  std::string strDesc = OneLine(strDescription);
  for (char& c : strDesc)
    if (c == ':') c = ' ';
  return strLine + " : " + strDesc + "\n";
}

}  // namespace

std::string CLasWriter::LasMnemonic(const std::string& strText) {
  std::string strWord = OneLine(strText);
  for (char& c : strWord)
    if (c == ' ' || c == '.' || c == ':' || c == '~' || c == '#') c = '_';
  return strWord;
}

std::string CLasWriter::LasUnit(const std::string& strText) {
  // The unit runs from the mnemonic's period to the first blank, so periods belong to it
  // ("ohm.m", "g/cm3"); a colon would be read as the start of the description by some readers.
  std::string strWord = OneLine(strText);
  for (char& c : strWord)
    if (c == ' ' || c == ':') c = '_';
  return strWord;
}

double CLasWriter::FileNullValue(const CCurveTable& table) {
  for (const CStoredCurveInfo& curve : table.Curves())
    if (curve.bHasNullValue) return curve.dNullValue;
  return kDefaultNull;
}

std::string CLasWriter::Text(const CStoredWellHeader& header, const CCurveTable& table) {
  const std::vector<double>& arrDepth = table.Depths();
  CDepthColumn column = CDepthColumn::Of(arrDepth);
  double dNull = FileNullValue(table);
  std::string strNull = ExportNumberText(dNull);
  std::string strDepthUnit = "M";
  // The depth unit is the first curve's, upper-cased; an empty table or an empty unit falls back
  // to M.
  if (!table.Curves().empty() && !table.Curves().front().strDepthUnits.empty())
    strDepthUnit = ToUpperAscii(LasUnit(table.Curves().front().strDepthUnits));

  std::string strText;
  strText += "~Version Information\n";
  strText += HeaderLine("VERS", "", "2.0", "CWLS LOG ASCII STANDARD - VERSION 2.0");
  strText += HeaderLine("WRAP", "", "NO", "ONE LINE PER DEPTH STEP");
  strText += "~Well Information\n";
  strText += "#MNEM.UNIT       DATA                            : DESCRIPTION\n";
  // An empty table has no first or last depth, so STRT and STOP carry the null value.
  strText += HeaderLine("STRT", strDepthUnit, arrDepth.empty() ? strNull : column.Text(arrDepth.front()),
                        "START DEPTH");
  strText += HeaderLine("STOP", strDepthUnit, arrDepth.empty() ? strNull : column.Text(arrDepth.back()),
                        "STOP DEPTH");
  // STEP prints through the depth column too, so uneven rows give 0 in the column's decimals, such
  // as "0.0".
  strText += HeaderLine("STEP", strDepthUnit, column.Text(column.Step()), "STEP");
  strText += HeaderLine("NULL", "", strNull, "NULL VALUE");
  strText += HeaderLine("COMP", "", header.strOperator, "COMPANY");
  strText += HeaderLine("WELL", "", header.strName, "WELL");
  strText += HeaderLine("FLD", "", header.strField, "FIELD");
  strText += HeaderLine("LOC", "", header.strSurfaceLocation, "LOCATION");
  strText += HeaderLine("PROV", "", header.strProvinceState, "PROVINCE");
  strText += HeaderLine("CNTY", "", header.strCounty, "COUNTY");
  strText += HeaderLine("CTRY", "", header.strCountry, "COUNTRY");
  strText += HeaderLine("SRVC", "", "", "SERVICE COMPANY");
  strText += HeaderLine("DATE", "", header.strSpudDate, "SPUD DATE");
  strText += HeaderLine("UWI", "", header.strUWI, "UNIQUE WELL ID");

  strText += "~Curve Information\n";
  strText += "#MNEM.UNIT       API CODE                        : CURVE DESCRIPTION\n";
  strText += HeaderLine("DEPT", strDepthUnit, "", "DEPTH");
  std::set<std::string> setUsed{"DEPT"};
  for (const CStoredCurveInfo& curve : table.Curves()) {
    std::string strBase = LasMnemonic(curve.strMnemonic);
    if (strBase.empty()) strBase = "CURVE";
    std::string strMnemonic = strBase;
    // Mnemonics are compared upper-cased, so "gr" after "GR" becomes "gr_2", and a curve named
    // "dept" becomes "dept_2".
    for (int n = 2; setUsed.count(ToUpperAscii(strMnemonic)) != 0; ++n) strMnemonic = strBase + "_" + std::to_string(n);
    setUsed.insert(ToUpperAscii(strMnemonic));
    // The database's description of the curve where it keeps one, else the curve's full name.
    const std::string& strDescription = curve.strRemark.empty() ? curve.strMnemonic : curve.strRemark;
    strText += HeaderLine(strMnemonic, LasUnit(curve.strUnits), "", strDescription);
  }

  strText += "~ASCII\n";
  // Reserves about 12 characters per cell so that appending rows rarely reallocates.
  strText.reserve(strText.size() + table.RowCount() * (1 + table.Curves().size()) * 12);
  for (size_t nRow = 0; nRow < table.RowCount(); ++nRow) {
    strText += column.Text(arrDepth[nRow]);
    for (size_t c = 0; c < table.Curves().size(); ++c) {
      double dValue = table.Column(c)[nRow];
      strText += ' ';
      // Cells are separated by single blanks rather than aligned, and each NaN cell becomes the
      // file's null text.
      strText += std::isnan(dValue) ? strNull : ExportNumberText(dValue);
    }
    strText += '\n';
  }
  return strText;
}
