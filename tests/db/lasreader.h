// A strict little LAS 2.0 reader for the export tests: splits a file into its sections, reads
// each header line into mnemonic, unit, data and description by the LAS line rules (mnemonic up
// to the first period, unit up to the next blank, description after the last colon) and the
// ~ASCII lines into numbers. Every rule it finds broken goes into arrErrors.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CLasLine {
  std::string strMnemonic, strUnit, strData, strDescription;
};

struct CLasFile {
  std::vector<std::string> arrSectionOrder;                    // "V", "W", "C", "A"
  std::map<std::string, std::vector<CLasLine>> mapSections;  // header sections
  std::vector<std::vector<double>> arrRows;                    // ~ASCII
  std::vector<std::string> arrErrors;

  const CLasLine* Find(const std::string& strSection, const std::string& strMnemonic) const;
  std::string Data(const std::string& strSection, const std::string& strMnemonic) const;
};

CLasFile ReadLas(const std::string& strText);
