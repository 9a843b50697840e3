/*
 * Fills the well, curve and survey tables with known rows through the recordset classes, and
 * builds the samples of a fixed demo well. Each writer opens a set filtered to the new row's key,
 * starts a row with AddNew, sets its fields and commits with Update. WriteSurvey commits the
 * header before any station row. Every writer returns the first failing CStatus and goes no
 * further, so WriteDemoWell stops at the first write that fails.
 */
#include "storeddata.h"

#include <cmath>

#include "db/digitalcurveset.h"
#include "db/dirsurveypointset.h"
#include "db/dirsurveyset.h"
#include "db/dynadatabase.h"
#include "db/wellset.h"

namespace storeddata {

CStatus ClearTables(CDynaDatabase& database) {
  // Stops at the first DELETE that fails and returns its status, so the later tables keep their
  // rows.
  for (const char* szTable : {"LV_WELL", "LV_DIRECTIONAL_SURVEY", "LV_DIRECTIONAL_SURVEY_POINT", "LV_DIGITAL_CURVE"}) {
    CStatus status = database.ExecuteSQL(std::string("DELETE FROM ") + szTable);
    if (!status.IsOk()) return status;
  }
  return CStatus::Ok();
}

CStatus WriteWell(CDynaDatabase& database, const std::string& strUWI, const std::string& strName,
                  const std::string& strOperator) {
  return database.ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME, OPERATOR, COUNTRY) VALUES (?, ?, ?, ?)",
                             {CSqlParam::Text(strUWI), CSqlParam::Text(strName), CSqlParam::Text(strOperator),
                              CSqlParam::Text("Canada")});
}

CStatus WriteCurve(CDynaDatabase& database, const std::string& strUWI, const std::string& strID,
                   const std::string& strUnits, const std::string& strNull, const std::vector<CXYSample>& arrSamples) {
  CDigitalCurveSet curves;
  curves.m_pDatabase = &database;
  curves.FilterByKey(strUWI, strID);
  CStatus status = curves.Open();
  // AddNew runs only when Open succeeded.
  if (status.IsOk()) status = curves.AddNew();
  if (!status.IsOk()) return status;
  curves.m_strUWI = strUWI;
  curves.m_strID = strID;
  curves.m_strUnits = strUnits;
  curves.m_strDepthUnits = "m";
  curves.m_numNullValue.SetText(strNull);
  // A false result from MergeSorted is reported as out of memory.
  if (!curves.m_xyDigits.MergeSorted(arrSamples)) return CStatus::Error("test", "out of memory");
  // The sample block is marked dirty so that Update writes it with the other fields.
  curves.SetFieldDirty(&curves.m_xyDigits, true);
  return curves.Update();
}

CStatus WriteSurvey(CDynaDatabase& database, const std::string& strUWI, const std::string& strID,
                    const std::vector<CTestStation>& arrStations) {
  CDirSurveySet header;
  header.m_pDatabase = &database;
  header.FilterByKey(strUWI, strID);
  CStatus status = header.Open();
  if (status.IsOk()) status = header.AddNew();
  if (!status.IsOk()) return status;
  header.m_strUWI = strUWI;
  header.m_strID = strID;
  header.m_strSurveyType = "MWD";
  status = header.Update();
  if (!status.IsOk()) return status;
  CDirSurveyPointSet points;
  points.m_pDatabase = &database;
  points.FilterNone();
  // Open's status is carried into the loop, where the next AddNew checks it along with each
  // Update's status. With no stations, Open's status is returned.
  status = points.Open();
  for (const CTestStation& station : arrStations) {
    if (status.IsOk()) status = points.AddNew();
    if (!status.IsOk()) return status;
    points.m_strUWI = strUWI;
    points.m_strDirSurveyID = strID;
    // The second argument is the number of decimals: 2 for depths and offsets, 6 for the two
    // angles.
    points.m_numMeasuredDepth.Init(station.dMD, 2);
    points.m_numDeviationAngle.Init(station.dInc, 6);
    points.m_numDeviationAzimuth.Init(station.dAzi, 6);
    points.m_numTVDepth.Init(station.dTVD, 2);
    points.m_numDeviationN.Init(station.dNorth, 2);
    points.m_numDeviationE.Init(station.dEast, 2);
    status = points.Update();
  }
  return status;
}

std::vector<CXYSample> DemoGR() {
  std::vector<CXYSample> arrSamples;
  for (int i = 0; i < 40; ++i) {
    // For example, i = 39 gives 1000 + 39 × 0.1524 = 1005.9436. Samples 15 to 19 are null, 5 of
    // 40, which is 12.5%.
    double dDepth = 1000.0 + i * 0.1524;
    double dValue = (i >= 15 && i < 20) ? -999.25 : 45.0 + 30.0 * std::sin(i / 3.0) + 1.0 / 3.0;
    arrSamples.push_back({dDepth, dValue});
  }
  return arrSamples;
}

std::vector<CXYSample> DemoRHOB() {
  std::vector<CXYSample> arrSamples;
  // The depths start half a step (0.0762) past GR's, so no RHOB depth equals a GR depth. The last
  // one, at i = 29, is 1004.4958.
  for (int i = 0; i < 30; ++i) arrSamples.push_back({1000.0762 + i * 0.1524, 2.2 + 0.01 * i + 1e-13});
  arrSamples[7].m_dY = -999.25;
  return arrSamples;
}

std::vector<CTestStation> DemoStations() {
  return {{0, 0, 0, 0, 0, 0},
          {500, 2.5, 45, 499.84, 7.71, 7.71},
          {1000, 12.25, 47.5, 993.1, 60.12, 64.3},
          {1500, 30.125, 50.0, 1445.77, 210.5, 245.88},
          {2000, 45.333333, 52.25, 1820.4, 420.06, 520.12}};
}

CStatus WriteDemoWell(CDynaDatabase& database) {
  CStatus status = WriteWell(database, kDemoUWI, "Alder", "Quorvel Demo Energy");
  if (status.IsOk()) status = WriteCurve(database, kDemoUWI, "GR", "API", "-999.25", DemoGR());
  if (status.IsOk()) status = WriteCurve(database, kDemoUWI, "RHOB", "G/C3", "-999.25", DemoRHOB());
  if (status.IsOk()) status = WriteSurvey(database, kDemoUWI, "Alder DS 1", DemoStations());
  return status;
}

}  // namespace storeddata
