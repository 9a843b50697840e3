// CBenchStoreData: the data folder a benchmark's store serves (the SOAP test store or the ETP test
// peer), generated: wells of one wellbore each, and depth logs of N data curves (C1..CN, gAPI)
// beside the index curve DEPT (m), rows a fixed step apart, values repeating every 1,000 rows.
// Written whole into a folder (well.xml, wellbore.xml, log.xml) as both stores load it; a big log
// goes straight to the file rather than through one string. Plain value; one thread.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class CBenchStoreData {
 public:
  struct CLog {
    std::string strWell;
    std::string strWellbore;
    std::string strUid;
    double dFirst = 1000.0;  // the first row's index (m)
    int nRows = 0;
    int nCurves = 6;
    double dStep = 0.5;
  };

  // A well named strName with its one wellbore strWellbore.
  void AddWell(const std::string& strWell, const std::string& strWellbore, const std::string& strName);
  void AddLog(const CLog& log) { m_arrLogs.push_back(log); }
  // False when a file could not be written.
  bool Write(const std::string& strDir) const;

 private:
  struct CWell {
    std::string strUid;
    std::string strWellbore;
    std::string strName;
  };
  const CWell* WellOf(const std::string& strUid) const;
  void WriteLog(std::ostream& out, const CLog& log) const;

  std::vector<CWell> m_arrWells;
  std::vector<CLog> m_arrLogs;
};
