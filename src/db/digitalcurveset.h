// CDigitalCurveSet: the recordset over LV_DIGITAL_CURVE, one header row per log curve keyed by UWI
// and ID, whose DIGITS column holds every sample of the curve as one CXYBinary block (exchanged
// whole). Lives on the caller's stack on the shared connection. UI thread only.
#pragma once

#include <string>

#include "db/extrecordset.h"

class CDigitalCurveSet : public CExtRecordset {
 public:
  static constexpr int kColumnCount = 7;

  CDigitalCurveSet();

  // Selects one curve (values bound).
  void FilterByKey(const std::string& strUWI, const std::string& strID);

  std::string GetDefaultSQL() const override { return "LV_DIGITAL_CURVE"; }

  // Bound columns, in table order.
  std::string m_strUWI;
  std::string m_strID;
  std::string m_strUnits;
  std::string m_strDepthUnits;
  CNumberText m_numNullValue;  // 5 decimals
  std::string m_strRemark;
  CXYBinary m_xyDigits;

};
