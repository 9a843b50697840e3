#include "db/dirsurveypointset.h"

#include "db/dynadatabase.h"

CDirSurveyPointSet::CDirSurveyPointSet() {
  BindText("UWI", &m_strUWI, kTextLength, true);
  BindText("DIR_SURVEY_ID", &m_strDirSurveyID, kTextLength, true);
  BindNumber("MEASURED_DEPTH", &m_numMeasuredDepth, 2, true);
  BindNumber("TV_DEPTH", &m_numTVDepth, 2);
  BindText("DERIVED_IND", &m_strDerivedInd);
  BindNumber("DEVIATION_N", &m_numDeviationN, 2);
  BindNumber("DEVIATION_E", &m_numDeviationE, 2);
  BindNumber("DEVIATION_ANGLE", &m_numDeviationAngle, 6);
  BindNumber("DEVIATION_AZIMUTH", &m_numDeviationAzimuth, 6);
  BindNumber("DOG_LEG_SERVERITY", &m_numDogLegServerity, 2);
  BindText("N_S_DIR", &m_strNSDir);
  BindNumber("VERTICAL_SECTION", &m_numVerticalSection, 2);
  BindText("E_W_DIR", &m_strEWDir);
  BindNumber("DISPLAY_DEPTH", &m_numDisplayDepth, 2);
  BindText("ALIGNMENT", &m_strAlignment);
  BindText("MISRUN", &m_strMisrun);
  BindNumber("POSX", &m_numPosx, 2);
}

void CDirSurveyPointSet::FilterBySurvey(const std::string& strUWI, const std::string& strSurveyID) {
  m_strFilter = "UWI = ? AND DIR_SURVEY_ID = ?";
  m_arrFilterParams = {CSqlParam::Text(strUWI), CSqlParam::Text(strSurveyID)};
}

void CDirSurveyPointSet::FilterNone() {
  m_strFilter = "UWI = ''";
  m_arrFilterParams.clear();
}

CStatus CDirSurveyPointSet::DeleteStationsDeeperThan(CDynaDatabase& database, const std::string& strUWI,
                                                     const std::string& strSurveyID, const std::string& strDepth) {
  return database.RunSQL("DELETE FROM LV_DIRECTIONAL_SURVEY_POINT WHERE UWI = ? AND DIR_SURVEY_ID = ? AND MEASURED_DEPTH > ?",
                         {CSqlParam::Text(strUWI), CSqlParam::Text(strSurveyID), CSqlParam::Number(strDepth)});
}

void CDirSurveyPointSet::BuildKeyFilter() {
  // The depth goes into the filter bare, so it must be a plain number to be safe there.
  const std::string& strDepth = m_numMeasuredDepth.GetText();
  if (m_strDirSurveyID.empty() || !IsDecimalLiteral(strDepth)) {
    m_strKeyFilter.clear();
    return;
  }
  m_strKeyFilter = "UWI = " + QuoteSqlText(m_strUWI) + " AND DIR_SURVEY_ID = " + QuoteSqlText(m_strDirSurveyID) +
                   " AND MEASURED_DEPTH = " + strDepth;
}
