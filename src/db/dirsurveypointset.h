// CDirSurveyPointSet: the recordset over LV_DIRECTIONAL_SURVEY_POINT, one row per survey station
// keyed by UWI, DIR_SURVEY_ID (the header's ID) and MEASURED_DEPTH; 17 columns bound in table
// order. Inclination and azimuth carry 6 decimals, every other number 2. Lives on the caller's
// stack on the shared connection. UI thread only.
#pragma once

#include <string>

#include "db/extrecordset.h"

class CDirSurveyPointSet : public CExtRecordset {
 public:
  static constexpr int kColumnCount = 17;

  CDirSurveyPointSet();

  // Selects the stations of one survey (values bound).
  void FilterBySurvey(const std::string& strUWI, const std::string& strSurveyID);
  // Selects no row: for a recordset that only adds stations.
  void FilterNone();

  std::string GetDefaultSQL() const override { return "LV_DIRECTIONAL_SURVEY_POINT"; }

  // Bound columns, in table order.
  std::string m_strUWI;
  std::string m_strDirSurveyID;
  CNumberText m_numMeasuredDepth;  // 2 decimals
  CNumberText m_numTVDepth;  // 2 decimals
  std::string m_strDerivedInd;
  CNumberText m_numDeviationN;  // 2 decimals
  CNumberText m_numDeviationE;  // 2 decimals
  CNumberText m_numDeviationAngle;  // 6 decimals
  CNumberText m_numDeviationAzimuth;  // 6 decimals
  CNumberText m_numDogLegServerity;  // 2 decimals
  std::string m_strNSDir;
  CNumberText m_numVerticalSection;  // 2 decimals
  std::string m_strEWDir;
  CNumberText m_numDisplayDepth;  // 2 decimals
  std::string m_strAlignment;
  std::string m_strMisrun;
  CNumberText m_numPosx;  // 2 decimals

};
