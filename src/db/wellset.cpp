/*
 * Maps each LV_WELL column to a CWellSet member by binding it in the constructor: text, numbers
 * with a fixed decimal count, and timestamps. FilterByUWI narrows the set to one row through a
 * placeholder and a parameter list instead of text pasted into the SQL. The caption, key and name
 * overrides answer per column or per current row, and ResetUnboundMembers clears the four members
 * that no column fills.
 */
#include "db/wellset.h"

// There are 78 bind calls, one per column, matching kColumnCount. The number given to BindNumber
// is the decimal count kept for that column, for example 2 for TVD_DEPTH and 0 for KB_ELEV.
CWellSet::CWellSet() {
  // UWI is the only text column bound with an explicit kTextLength and the extra true argument;
  // the other text columns take the default arguments.
  BindText("UWI", &m_strUWI, kTextLength, true);
  BindText("STORAGE_UNITS", &m_strStorageUnits);
  BindText("AGENT", &m_strAgent);
  BindText("LICENSEE", &m_strLicensee);
  BindText("OPERATOR", &m_strOperator);
  BindText("SURFACE_LONGITUDE", &m_strSurfaceLongitude);
  BindText("SURFACE_LATITUDE", &m_strSurfaceLatitude);
  BindText("SURFACE_NS", &m_strSurfaceNS);
  BindText("SURFACE_EW", &m_strSurfaceEW);
  BindText("BASE_LONGITUDE", &m_strBaseLongitude);
  BindText("BASE_LATITUDE", &m_strBaseLatitude);
  BindText("BASE_NS", &m_strBaseNS);
  BindText("BASE_EW", &m_strBaseEW);
  BindText("TERMINATING_FORM", &m_strTerminatingForm);
  BindText("CONFIDENTIAL_FORM", &m_strConfidentialForm);
  BindText("ASSIGNED_FIELD", &m_strAssignedField);
  BindNumber("CONF_INDEX_RATIO", &m_numConfIndexRatio, 0);
  BindNumber("CONF_INDEX_LEVEL", &m_numConfIndexLevel, 0);
  BindNumber("WHIPSTOCK_DEPTH", &m_numWhipstockDepth, 0);
  BindText("WELL_NO", &m_strWellNo);
  BindText("WELL_NAME", &m_strWellName);
  BindText("WATER_DEPTH_REF", &m_strWaterDepthRef);
  BindNumber("WATER_DEPTH", &m_numWaterDepth, 0);
  BindNumber("TVD_DEPTH", &m_numTVDDepth, 2);
  BindTimestamp("SPUD_DATE", &m_tsSpudDate);
  BindText("SHORT_NAME", &m_strShortName);
  BindTimestamp("RIG_RELEASE_DATE", &m_tsRigReleaseDate);
  BindNumber("REF_ELEV", &m_numRefElev, 0);
  BindText("PROVINCE_STATE", &m_strProvinceState);
  BindText("PROPRIETARY_IND", &m_strProprietaryInd);
  BindNumber("PLUGBACK_DEPTH", &m_numPlugbackDepth, 0);
  BindText("PLOT_SYMBOL", &m_strPlotSymbol);
  BindText("DISTRICT", &m_strDistrict);
  BindText("DISCOVERY_IND", &m_strDiscoveryInd);
  BindText("DEVIATION_IND", &m_strDeviationInd);
  BindText("COUNTY", &m_strCounty);
  BindText("COUNTRY", &m_strCountry);
  BindText("CONFIDLTY_TYPE", &m_strConfidltyType);
  BindTimestamp("CONFIDLTY_RM_DATE", &m_tsConfidltyRMDate);
  BindText("CONFIDLTY_IND", &m_strConfidltyInd);
  BindText("PLOT_NAME", &m_strPlotName);
  BindText("ORIGINAL_UNITS", &m_strOriginalUnits);
  BindText("LEASE_NUMBER", &m_strLeaseNumber);
  BindText("LEASE_NAME", &m_strLeaseName);
  BindNumber("KB_ELEV", &m_numKBElev, 0);
  BindText("INITIAL_CLASS", &m_strInitialClass);
  BindText("HOLE_DIRECTION", &m_strHoleDirection);
  BindNumber("GROUND_ELEV", &m_numGroundElev, 0);
  BindText("GOVT_ASSIGN_NUMBER", &m_strGovtAssignNumber);
  BindText("GEOLOGIC_PROVINCE", &m_strGeologicProvince);
  BindTimestamp("FINAL_DRILL_DATE", &m_tsFinalDrillDate);
  BindText("FIELD_POOL_WILDCAT", &m_strFieldPoolWildcat);
  BindText("FAULTED_IND", &m_strFaultedInd);
  BindText("ELEVATION_REF", &m_strElevationRef);
  BindNumber("DRILL_TOTAL_DEPTH", &m_numDrillTotalDepth, 2);
  BindText("DISTRICT_NUMBER", &m_strDistrictNumber);
  BindNumber("CONFIDLTY_DEPTH", &m_numConfidltyDepth, 0);
  BindNumber("CASING_FLANGE_ELEV", &m_numCasingFlangeElev, 0);
  BindNumber("CONFIDENCE_INDEX", &m_numConfidenceIndex, 0);
  BindText("CLASS", &m_strClass);
  BindNumber("CUT", &m_numCut, 0);
  BindNumber("FILL", &m_numFill, 0);
  BindNumber("KB_TO_GROUND", &m_numKBToGround, 0);
  BindNumber("STEEL_LINE_DEPTH", &m_numSteelLineDepth, 2);
  BindNumber("STEEL_LINE_TVD", &m_numSteelLineTVD, 2);
  BindNumber("LOGGER_DEPTH", &m_numLoggerDepth, 2);
  BindNumber("LOGGER_TVD", &m_numLoggerTVD, 2);
  // REMARK alone is bound with kLongTextLength instead of the default text length.
  BindText("REMARK", &m_strRemark, kLongTextLength);
  BindText("WELL_STATUS", &m_strWellStatus);
  BindNumber("UTM_NORTH", &m_numUTMNorth, 2);
  BindNumber("UTM_EAST", &m_numUTMEast, 2);
  BindText("HOLE_ID", &m_strHoleID);
  BindText("ICP_LONGITUDE", &m_strICPLongitude);
  BindText("ICP_LATITUDE", &m_strICPLatitude);
  BindText("ICP_NS", &m_strICPNS);
  BindText("ICP_EW", &m_strICPEW);
  BindNumber("RIG_NO", &m_numRigNo, 0);
  BindText("SURFACE_LOCATION", &m_strSurfaceLocation);
}

void CWellSet::FilterByUWI(const std::string& strUWI) {
  // The UWI never enters the SQL text: the ? is filled from m_arrFilterParams. Each call replaces
  // both the filter and its single parameter, so an earlier filter is dropped.
  m_strFilter = "UWI = ?";
  m_arrFilterParams = {CSqlParam::Text(strUWI)};
}

// Only these two columns get a caption here; any other column gets an empty string.
std::string CWellSet::GetColumnCaption(const std::string& strColumn) const {
  if (strColumn == "AGENT") return "Drilling Contractor";
  if (strColumn == "LICENSEE") return "Oil Company";
  return {};
}

// Before the first row or past the last there is no current row, so the key is empty rather than
// whatever m_strUWI still holds.
std::string CWellSet::GetRecordKey() const { return IsEOF() || IsBOF() ? std::string() : m_strUWI; }

// Same rule as the key, using the WELL_NAME column.
std::string CWellSet::GetRecordName() const { return IsEOF() || IsBOF() ? std::string() : m_strWellName; }

// Gives the members that no column fills a known start for each new row: zeros and an empty
// string.
void CWellSet::ResetUnboundMembers() {
  m_nUnbound1 = 0;
  m_nUnbound2 = 0;
  m_nUnbound3 = 0;
  m_strUnbound.clear();
}
