/*
 * Reads LAS text into a CLasFile one line at a time, keeping the current section from the last
 * line that starts with "~". Lines in the "A" section become rows of doubles. Lines in any other
 * section are split into mnemonic, unit, data and description and appended to that section's list
 * in mapSections. Each broken rule adds a message that starts with its line number to arrErrors,
 * and reading goes on, so one call reports every fault. Find and Data then look up header lines by
 * section letter and mnemonic.
 */
#include "lasreader.h"

#include <charconv>
#include <sstream>

// Returns the first line with that mnemonic, or nullptr when the section or the mnemonic is
// absent; the pointer points into mapSections.
const CLasLine* CLasFile::Find(const std::string& strSection, const std::string& strMnemonic) const {
  auto it = mapSections.find(strSection);
  if (it == mapSections.end()) return nullptr;
  for (const CLasLine& line : it->second)
    if (line.strMnemonic == strMnemonic) return &line;
  return nullptr;
}

std::string CLasFile::Data(const std::string& strSection, const std::string& strMnemonic) const {
  const CLasLine* pLine = Find(strSection, strMnemonic);
  // A missing line gives "<missing MNEM>", so a failed comparison names what was absent instead of
  // showing an empty text.
  return pLine != nullptr ? pLine->strData : "<missing " + strMnemonic + ">";
}

namespace {

// Strips spaces only, not tabs; an all-space text gives an empty string.
std::string Trim(const std::string& strText) {
  size_t nFirst = strText.find_first_not_of(' ');
  if (nFirst == std::string::npos) return {};
  return strText.substr(nFirst, strText.find_last_not_of(' ') - nFirst + 1);
}

}  // namespace

CLasFile ReadLas(const std::string& strText) {
  CLasFile file;
  std::istringstream stream(strText);
  std::string strLine;
  std::string strSection;
  // Blank and comment lines are counted too, so error positions match the text.
  size_t nLine = 0;
  while (std::getline(stream, strLine)) {
    ++nLine;
    std::string strWhere = "line " + std::to_string(nLine) + ": ";
    // Dropping a trailing CR lets CRLF text parse like LF text.
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    if (strLine.empty() || strLine[0] == '#') continue;
    // The section is the one letter after "~", so "~ASCII" becomes "A" and "~Curve" becomes "C".
    if (strLine[0] == '~') {
      if (strLine.size() < 2) file.arrErrors.push_back(strWhere + "section without a letter");
      strSection = strLine.substr(1, 1);
      file.arrSectionOrder.push_back(strSection);
      continue;
    }
    if (strSection.empty()) {
      file.arrErrors.push_back(strWhere + "text before the first section");
      continue;
    }
    if (strSection == "A") {
      std::istringstream numbers(strLine);
      std::string strWord;
      std::vector<double> arrRow;
      while (numbers >> strWord) {
        double dValue = 0;
        auto result = std::from_chars(strWord.data(), strWord.data() + strWord.size(), dValue);
        // The whole word must parse; a bad word is reported and still added (as 0, since
        // from_chars leaves the value alone on failure), so the row keeps its width.
        if (result.ec != std::errc() || result.ptr != strWord.data() + strWord.size())
          file.arrErrors.push_back(strWhere + "not a number: " + strWord);
        arrRow.push_back(dValue);
      }
      file.arrRows.push_back(arrRow);
      continue;
    }
    // The mnemonic ends at the first period and the description starts at the last colon:
    // "RES.ohm.m  0 : Deep" gives RES, ohm.m, 0 and Deep.
    size_t nPeriod = strLine.find('.');
    size_t nColon = strLine.rfind(':');
    if (nPeriod == std::string::npos || nColon == std::string::npos || nColon < nPeriod) {
      file.arrErrors.push_back(strWhere + "no MNEM.UNIT DATA : DESCRIPTION: " + strLine);
      continue;
    }
    CLasLine line;
    line.strMnemonic = Trim(strLine.substr(0, nPeriod));
    if (line.strMnemonic.find(' ') != std::string::npos) file.arrErrors.push_back(strWhere + "blank in mnemonic");
    // The unit ends at the first blank after the period, and that blank must come before the
    // description's colon.
    size_t nUnitEnd = strLine.find(' ', nPeriod);
    if (nUnitEnd == std::string::npos || nUnitEnd > nColon) {
      file.arrErrors.push_back(strWhere + "no blank after the unit");
      continue;
    }
    line.strUnit = strLine.substr(nPeriod + 1, nUnitEnd - nPeriod - 1);
    line.strData = Trim(strLine.substr(nUnitEnd, nColon - nUnitEnd));
    line.strDescription = Trim(strLine.substr(nColon + 1));
    file.mapSections[strSection].push_back(line);
  }
  return file;
}
