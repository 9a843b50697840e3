// CStoredWellReader: reads what the transfer stored for a database well: the well list, a
// well's header columns, its curves (header rows and DIGITS blocks) and its directional surveys
// (header rows and stations). Read only; every outside value goes to the database as a bound
// parameter. Borrows the open connection, which must outlive it. Errors come back as values.
// UI thread only (the connection's thread).
#pragma once

#include <string>
#include <vector>

#include "common/status.h"
#include "db/stored/storedcurve.h"
#include "db/stored/storedsurvey.h"
#include "db/stored/storedwellheader.h"

class CDynaDatabase;

class CStoredWellReader {
 public:
  explicit CStoredWellReader(CDynaDatabase& database) : m_database(database) {}

  // Every well of LV_WELL, sorted by name: the one well query of the Select Well window and
  // quorvel-cli dbwells.
  CResult<std::vector<CStoredWellEntry>> ListWells() const;
  // Whether LV_WELL holds a well of this UWI.
  CResult<bool> HasWell(const std::string& strUWI) const;
  // The well's header; an error naming the UWI when the table has no such well.
  CResult<CStoredWellHeader> ReadWellHeader(const std::string& strUWI) const;
  // The well's curves sorted by mnemonic, with sample count and depth range of their blocks.
  CResult<std::vector<CStoredCurveInfo>> ListCurves(const std::string& strUWI) const;
  // One curve with its samples; an error when the well has no curve of that mnemonic. A block
  // whose length is not a whole number of samples is refused rather than read short.
  CResult<CStoredCurve> ReadCurve(const std::string& strUWI, const std::string& strMnemonic) const;
  // The well's surveys sorted by ID, with station count and measured-depth range.
  CResult<std::vector<CStoredSurveyInfo>> ListSurveys(const std::string& strUWI) const;
  // The stations of one survey, by ascending measured depth (empty for a survey without any).
  CResult<std::vector<CSurveyStation>> ReadStations(const std::string& strUWI, const std::string& strSurveyID) const;

 private:
  CDynaDatabase& m_database;
};
