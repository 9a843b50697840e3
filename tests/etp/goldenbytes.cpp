/*
 * Supplies the expected frames for the ETP tests from a table of names and hex strings, loaded
 * once per process from the file QUORVEL_ETP_GOLDEN_FILE names, or else from what goldenbytes.py
 * prints for the schema file. A load failure is kept in the table, not thrown; each lookup then
 * reports it as a googletest failure and returns an empty vector, which callers check.
 */
#include "goldenbytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct CGoldenTable {
  std::map<std::string, std::vector<uint8_t>> mapCases;
  std::string strFailure;  // why there is no table
};

void ParseLines(const std::string& strText, CGoldenTable& table) {
  std::istringstream lines(strText);
  // Pairs are whitespace-separated words; a repeated name keeps its last hex, and a name with
  // nothing after it ends the loop.
  for (std::string strName, strHex; lines >> strName >> strHex;) table.mapCases[strName] = HexBytes(strHex);
  if (table.mapCases.empty()) table.strFailure = "the golden bytes table is empty";
}

// What the fixture etp_goldenbytes wrote for this test run.
CGoldenTable ReadFile(const char* pszPath) {
  CGoldenTable table;
  std::ifstream file(pszPath);
  if (!file) {
    table.strFailure = std::string("cannot read ") + pszPath + " (made by the test etp_goldenbytes)";
    return table;
  }
  std::ostringstream text;
  text << file.rdbuf();
  ParseLines(text.str(), table);
  return table;
}

CGoldenTable RunScript() {
  CGoldenTable table;
  // stderr joins stdout so a failing script's message ends up in the failure text.
  const std::string strCommand = "/usr/bin/python3 " QUORVEL_SOURCE_DIR "/tools/etp/goldenbytes.py " QUORVEL_SOURCE_DIR
                                 "/tools/etp/etp-1.1.avpr 2>&1";
  FILE* pPipe = popen(strCommand.c_str(), "r");
  if (pPipe == nullptr) {
    table.strFailure = "cannot start " + strCommand;
    return table;
  }
  std::string strOutput;
  char szBuffer[4096];
  for (size_t nRead; (nRead = fread(szBuffer, 1, sizeof szBuffer, pPipe)) > 0;) strOutput.append(szBuffer, nRead);
  // pclose gives the script's exit status; anything but zero keeps the output only as failure
  // text.
  if (pclose(pPipe) != 0) {
    table.strFailure = strCommand + " failed:\n" + strOutput;
    return table;
  }
  ParseLines(strOutput, table);
  return table;
}

CGoldenTable LoadTable() {
  const char* pszFile = std::getenv("QUORVEL_ETP_GOLDEN_FILE");
  // An empty variable counts as unset.
  return pszFile != nullptr && *pszFile != '\0' ? ReadFile(pszFile) : RunScript();
}

}  // namespace

// Spaces are skipped and the rest taken two digits at a time, so a trailing single digit is
// dropped.
std::vector<uint8_t> HexBytes(const std::string& strHex) {
  std::vector<uint8_t> arrBytes;
  std::string strDigits;
  for (char ch : strHex) {
    if (ch == ' ') continue;
    strDigits += ch;
    if (strDigits.size() == 2) {
      arrBytes.push_back(static_cast<uint8_t>(std::stoi(strDigits, nullptr, 16)));
      strDigits.clear();
    }
  }
  return arrBytes;
}

std::vector<uint8_t> GoldenBytes(const std::string& strName) {
  // A function-local static: loaded on first use and shared by every later call, failure included.
  static const CGoldenTable table = LoadTable();
  if (!table.strFailure.empty()) {
    ADD_FAILURE() << table.strFailure;
    return {};
  }
  auto it = table.mapCases.find(strName);
  if (it == table.mapCases.end()) {
    ADD_FAILURE() << "goldenbytes.py has no case " << strName;
    return {};
  }
  return it->second;
}
