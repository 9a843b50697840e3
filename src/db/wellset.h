// CWellSet: the recordset over LV_WELL, one row per well of the geology database keyed by UWI,
// all 78 columns bound in table order. The system lists wells, checks that a UWI exists and
// updates a few header columns; it never inserts or deletes wells. Lives on the caller's stack
// on the shared connection. UI thread only.
#pragma once

#include <string>

#include "db/extrecordset.h"

class CWellSet : public CExtRecordset {
 public:
  static constexpr int kColumnCount = 78;

  CWellSet();

  // Selects the row of one UWI (bound, so any character is safe).
  void FilterByUWI(const std::string& strUWI);

  std::string GetDefaultSQL() const override { return "LV_WELL"; }
  // "AGENT" is shown as "Drilling Contractor", "LICENSEE" as "Oil Company".
  std::string GetColumnCaption(const std::string& strColumn) const override;
  std::string GetRecordKey() const override;
  std::string GetRecordName() const override;
  void ResetUnboundMembers() override;

  // Bound columns, in table order.
  std::string m_strUWI;
  std::string m_strStorageUnits;
  std::string m_strAgent;
  std::string m_strLicensee;
  std::string m_strOperator;
  std::string m_strSurfaceLongitude;
  std::string m_strSurfaceLatitude;
  std::string m_strSurfaceNS;
  std::string m_strSurfaceEW;
  std::string m_strBaseLongitude;
  std::string m_strBaseLatitude;
  std::string m_strBaseNS;
  std::string m_strBaseEW;
  std::string m_strTerminatingForm;
  std::string m_strConfidentialForm;
  std::string m_strAssignedField;
  CNumberText m_numConfIndexRatio;  // 0 decimals
  CNumberText m_numConfIndexLevel;  // 0 decimals
  CNumberText m_numWhipstockDepth;  // 0 decimals
  std::string m_strWellNo;
  std::string m_strWellName;
  std::string m_strWaterDepthRef;
  CNumberText m_numWaterDepth;  // 0 decimals
  CNumberText m_numTVDDepth;  // 2 decimals
  CDbTimestamp m_tsSpudDate;
  std::string m_strShortName;
  CDbTimestamp m_tsRigReleaseDate;
  CNumberText m_numRefElev;  // 0 decimals
  std::string m_strProvinceState;
  std::string m_strProprietaryInd;
  CNumberText m_numPlugbackDepth;  // 0 decimals
  std::string m_strPlotSymbol;
  std::string m_strDistrict;
  std::string m_strDiscoveryInd;
  std::string m_strDeviationInd;
  std::string m_strCounty;
  std::string m_strCountry;
  std::string m_strConfidltyType;
  CDbTimestamp m_tsConfidltyRMDate;
  std::string m_strConfidltyInd;
  std::string m_strPlotName;
  std::string m_strOriginalUnits;
  std::string m_strLeaseNumber;
  std::string m_strLeaseName;
  CNumberText m_numKBElev;  // 0 decimals
  std::string m_strInitialClass;
  std::string m_strHoleDirection;
  CNumberText m_numGroundElev;  // 0 decimals
  std::string m_strGovtAssignNumber;
  std::string m_strGeologicProvince;
  CDbTimestamp m_tsFinalDrillDate;
  std::string m_strFieldPoolWildcat;
  std::string m_strFaultedInd;
  std::string m_strElevationRef;
  CNumberText m_numDrillTotalDepth;  // 2 decimals
  std::string m_strDistrictNumber;
  CNumberText m_numConfidltyDepth;  // 0 decimals
  CNumberText m_numCasingFlangeElev;  // 0 decimals
  CNumberText m_numConfidenceIndex;  // 0 decimals
  std::string m_strClass;
  CNumberText m_numCut;  // 0 decimals
  CNumberText m_numFill;  // 0 decimals
  CNumberText m_numKBToGround;  // 0 decimals
  CNumberText m_numSteelLineDepth;  // 2 decimals
  CNumberText m_numSteelLineTVD;  // 2 decimals
  CNumberText m_numLoggerDepth;  // 2 decimals
  CNumberText m_numLoggerTVD;  // 2 decimals
  std::string m_strRemark;  // up to 40000 characters
  std::string m_strWellStatus;
  CNumberText m_numUTMNorth;  // 2 decimals
  CNumberText m_numUTMEast;  // 2 decimals
  std::string m_strHoleID;
  std::string m_strICPLongitude;
  std::string m_strICPLatitude;
  std::string m_strICPNS;
  std::string m_strICPEW;
  CNumberText m_numRigNo;  // 0 decimals
  std::string m_strSurfaceLocation;

  // Not bound to columns; reset whenever a row is started, used by nothing else.
  int m_nUnbound1 = 0;
  int m_nUnbound2 = 0;
  int m_nUnbound3 = 0;
  std::string m_strUnbound;
};
