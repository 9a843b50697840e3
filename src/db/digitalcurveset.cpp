#include "db/digitalcurveset.h"

CDigitalCurveSet::CDigitalCurveSet() {
  BindText("UWI", &m_strUWI, kTextLength, true);
  BindText("ID", &m_strID, kTextLength, true);
  BindText("UNITS", &m_strUnits);
  BindText("DEPTH_UNITS", &m_strDepthUnits);
  BindNumber("NULL_VALUE", &m_numNullValue, 5);
  BindText("REMARK", &m_strRemark);
  BindLongBinary("DIGITS", &m_xyDigits);
  // A NULL DIGITS column: no block until a row is read or samples are merged.
  m_xyDigits.Free();
}

void CDigitalCurveSet::FilterByKey(const std::string& strUWI, const std::string& strID) {
  m_strFilter = "UWI = ? AND ID = ?";
  m_arrFilterParams = {CSqlParam::Text(strUWI), CSqlParam::Text(strID)};
}
