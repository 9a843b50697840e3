// CStoredWellHeader: the descriptive columns of one LV_WELL row that exports and the viewer show,
// as texts the way the table holds them (numbers as their stored text). CStoredWellEntry: one
// line of the well list. Plain values.
#pragma once

#include <string>

struct CStoredWellEntry {
  std::string strUWI;
  std::string strName;
};

struct CStoredWellHeader {
  std::string strUWI;
  std::string strName;
  std::string strOperator;
  std::string strLicensee;
  std::string strField;
  std::string strSurfaceLocation;
  std::string strProvinceState;
  std::string strCounty;
  std::string strCountry;
  std::string strWellStatus;
  std::string strSpudDate;  // YYYY-MM-DD, empty when NULL
  std::string strKBElevation;
  std::string strGroundElevation;
  std::string strTotalDepth;
};
