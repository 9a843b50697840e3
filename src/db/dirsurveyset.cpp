/*
 * Binds the survey header's columns in table order, then gives two members starting values.
 * FilterByKey then selects one header through bound values. The trailing true goes only to UWI and
 * ID. REMARK alone takes the long text length, and SURVEY_DATE alone is bound as a timestamp. The
 * KICK_OFF_ and TIE_IN_ numbers carry 2 decimals, while their KICKOFF_ and TIEIN_ counterparts
 * carry 5.
 */
#include "db/dirsurveyset.h"

CDirSurveySet::CDirSurveySet() {
  BindText("UWI", &m_strUWI, kTextLength, true);
  BindText("ID", &m_strID, kTextLength, true);
  BindText("SURVEY_COMPANY", &m_strSurveyCompany);
  BindText("DIRECTIONAL_DRILLER", &m_strDirectionalDriller);
  BindText("MWD_HAND", &m_strMWDHand);
  BindText("SURVEY_TYPE", &m_strSurveyType);
  BindText("SURVEY_MODE", &m_strSurveyMode);
  BindTimestamp("SURVEY_DATE", &m_tsSurveyDate);
  BindText("CALCULATION_METHOD", &m_strCalculationMethod);
  BindNumber("VERT_SECTION_PLANE", &m_numVertSectionPlane, 2);
  BindNumber("KICK_OFF_DEPTH", &m_numKickOffDepth, 2);
  BindNumber("KICK_OFF_TVD", &m_numKickOffTVD, 2);
  BindText("KICK_OFF_LONGITUDE", &m_strKickOffLongitude);
  BindText("KICK_OFF_LATITUDE", &m_strKickOffLatitude);
  BindText("KICK_OFF_NS", &m_strKickOffNS);
  BindText("KICK_OFF_EW", &m_strKickOffEW);
  BindNumber("TIE_IN_DEPTH", &m_numTieInDepth, 2);
  BindNumber("TIE_IN_TVD", &m_numTieInTVD, 2);
  BindText("TIE_IN_LONGITUDE", &m_strTieInLongitude);
  BindText("TIE_IN_LATITUDE", &m_strTieInLatitude);
  BindText("TIE_IN_NS", &m_strTieInNS);
  BindText("TIE_IN_EW", &m_strTieInEW);
  // REMARK is bound with kLongTextLength; the other text columns are bound without a length.
  BindText("REMARK", &m_strRemark, kLongTextLength);
  BindNumber("KICKOFF_INC", &m_numKickoffInc, 5);
  BindNumber("KICKOFF_AZ", &m_numKickoffAZ, 5);
  BindNumber("KICKOFF_E", &m_numKickoffE, 5);
  BindNumber("KICKOFF_N", &m_numKickoffN, 5);
  BindNumber("KICKOFF_VSEC", &m_numKickoffVSEC, 5);
  BindNumber("KICKOFF_DOGLEG", &m_numKickoffDogleg, 5);
  BindNumber("TIEIN_DOGLEG", &m_numTieinDogleg, 5);
  BindNumber("TIEIN_VSEC", &m_numTieinVSEC, 5);
  BindNumber("TIEIN_N", &m_numTieinN, 5);
  BindNumber("TIEIN_E", &m_numTieinE, 5);
  BindNumber("TIEIN_AZ", &m_numTieinAZ, 5);
  BindNumber("TIEIN_INC", &m_numTieinInc, 5);
  BindNumber("DLSC", &m_numDLSC, 5);
  BindText("TVD_ID", &m_strTVDID);
  BindText("USER_CALC", &m_strUserCalc);
  BindText("USER_CALC_METHOD", &m_strUserCalcMethod);
  BindText("USER_CALC_FROM", &m_strUserCalcFrom);
  BindText("PROGNOSIS", &m_strPrognosis);
  // Held only until a row is read or started (AddNew makes every column NULL).
  m_numVertSectionPlane.SetText("6");
  m_strPrognosis = "N";
}

void CDirSurveySet::FilterByKey(const std::string& strUWI, const std::string& strID) {
  m_strFilter = "UWI = ? AND ID = ?";
  // The values are bound as parameters, so a UWI or ID holding quotes needs no escaping in the
  // filter text.
  m_arrFilterParams = {CSqlParam::Text(strUWI), CSqlParam::Text(strID)};
}
