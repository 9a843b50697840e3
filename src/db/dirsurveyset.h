// CDirSurveySet: the recordset over LV_DIRECTIONAL_SURVEY, one header row per survey keyed by
// UWI and ID, 41 columns bound in table order. The KICK_OFF_/TIE_IN_ and the KICKOFF_/TIEIN_
// columns are distinct columns side by side. Lives on the caller's stack on the shared
// connection. UI thread only.
#pragma once

#include <string>

#include "db/extrecordset.h"

class CDirSurveySet : public CExtRecordset {
 public:
  static constexpr int kColumnCount = 41;

  CDirSurveySet();

  // Selects the header of one survey (values bound).
  void FilterByKey(const std::string& strUWI, const std::string& strID);

  std::string GetDefaultSQL() const override { return "LV_DIRECTIONAL_SURVEY"; }

  // Bound columns, in table order.
  std::string m_strUWI;
  std::string m_strID;
  std::string m_strSurveyCompany;
  std::string m_strDirectionalDriller;
  std::string m_strMWDHand;
  std::string m_strSurveyType;
  std::string m_strSurveyMode;
  CDbTimestamp m_tsSurveyDate;
  std::string m_strCalculationMethod;
  CNumberText m_numVertSectionPlane;  // 2 decimals
  CNumberText m_numKickOffDepth;  // 2 decimals
  CNumberText m_numKickOffTVD;  // 2 decimals
  std::string m_strKickOffLongitude;
  std::string m_strKickOffLatitude;
  std::string m_strKickOffNS;
  std::string m_strKickOffEW;
  CNumberText m_numTieInDepth;  // 2 decimals
  CNumberText m_numTieInTVD;  // 2 decimals
  std::string m_strTieInLongitude;
  std::string m_strTieInLatitude;
  std::string m_strTieInNS;
  std::string m_strTieInEW;
  std::string m_strRemark;  // up to 40000 characters
  CNumberText m_numKickoffInc;  // 5 decimals
  CNumberText m_numKickoffAZ;  // 5 decimals
  CNumberText m_numKickoffE;  // 5 decimals
  CNumberText m_numKickoffN;  // 5 decimals
  CNumberText m_numKickoffVSEC;  // 5 decimals
  CNumberText m_numKickoffDogleg;  // 5 decimals
  CNumberText m_numTieinDogleg;  // 5 decimals
  CNumberText m_numTieinVSEC;  // 5 decimals
  CNumberText m_numTieinN;  // 5 decimals
  CNumberText m_numTieinE;  // 5 decimals
  CNumberText m_numTieinAZ;  // 5 decimals
  CNumberText m_numTieinInc;  // 5 decimals
  CNumberText m_numDLSC;  // 5 decimals
  std::string m_strTVDID;
  std::string m_strUserCalc;
  std::string m_strUserCalcMethod;
  std::string m_strUserCalcFrom;
  std::string m_strPrognosis;

  // Not bound; nothing uses it.
  std::string m_strUnbound;
};
