/*
 * Binds the station table's columns to members by name, each number with its decimal count. The
 * trailing true goes only to UWI, DIR_SURVEY_ID and MEASURED_DEPTH, the header's key columns. The
 * filters set text plus values for the base recordset.
 */
#include "db/dirsurveypointset.h"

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
  // The values travel as bound parameters, not inside the filter text, so quotes in a UWI or a
  // survey ID need no escaping.
  m_arrFilterParams = {CSqlParam::Text(strUWI), CSqlParam::Text(strSurveyID)};
}

void CDirSurveyPointSet::FilterNone() {
  m_strFilter = "UWI = ''";
  // Clearing the list matters because parameters left over from an earlier FilterBySurvey would
  // not match this filter, which has no placeholders.
  m_arrFilterParams.clear();
}
