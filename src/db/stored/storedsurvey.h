// CStoredSurveyInfo and CSurveyStation: one directional survey of a database well and its
// stations as stored in the survey tables (depths, offsets in the table's units; angles in
// degrees). A column left NULL reads as NaN. Plain values.
#pragma once

#include <cstddef>
#include <string>

struct CStoredSurveyInfo {
  std::string strID;
  std::string strSurveyType;
  size_t nStationCount = 0;
  double dTopDepth = 0.0;  // shallowest and deepest measured depth; 0 without stations
  double dBottomDepth = 0.0;
};

struct CSurveyStation {
  double dMeasuredDepth = 0.0;
  double dInclination = 0.0;  // DEVIATION_ANGLE
  double dAzimuth = 0.0;      // DEVIATION_AZIMUTH
  double dTVD = 0.0;          // TV_DEPTH
  double dNorth = 0.0;        // DEVIATION_N
  double dEast = 0.0;         // DEVIATION_E
  double dVerticalSection = 0.0;
};
