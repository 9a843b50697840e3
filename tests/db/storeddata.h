// Writes wells, curves and surveys the way the transfer stores them (through the table
// recordsets), for the tests of the reading layer, the exports and the Stored Data window.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"
#include "db/xybinary.h"

class CDynaDatabase;

struct CTestStation {
  double dMD, dInc, dAzi, dTVD, dNorth, dEast;
};

namespace storeddata {

// Empties the four tables.
CStatus ClearTables(CDynaDatabase& database);
CStatus WriteWell(CDynaDatabase& database, const std::string& strUWI, const std::string& strName,
                  const std::string& strOperator = {});
// strNull: the NULL_VALUE text ("" for NULL).
CStatus WriteCurve(CDynaDatabase& database, const std::string& strUWI, const std::string& strID,
                   const std::string& strUnits, const std::string& strNull, const std::vector<CXYSample>& arrSamples);
CStatus WriteSurvey(CDynaDatabase& database, const std::string& strUWI, const std::string& strID,
                    const std::vector<CTestStation>& arrStations);

// A small demo well: GR (API, null -999.25, a gap of null samples in the middle and values
// that have no short decimal form), RHOB (G/C3, shifted by half a step so the merge has rows
// only one curve fills) and a survey of five stations.
inline constexpr char kDemoUWI[] = "100/01-01-001-01W5/00";
CStatus WriteDemoWell(CDynaDatabase& database);
std::vector<CXYSample> DemoGR();
std::vector<CXYSample> DemoRHOB();
std::vector<CTestStation> DemoStations();

}  // namespace storeddata
