/*
 * Reads wells, curves and surveys of a database through recordset classes opened on m_database,
 * and turns rows into the plain stored values. Each public method opens a fresh forward-only
 * recordset, filtered by UWI through a bound parameter, reads it and closes it; ForEachRow holds
 * the open, loop and close steps that the list methods share. ReadCurve decodes the sample block
 * and drops samples whose depth is not finite. ListSurveys reads each survey's stations again
 * through ReadStations to fill in counts and depth ranges.
 */
#include "db/stored/storedwellreader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/numberrules.h"
#include "db/digitalcurveset.h"
#include "db/dirsurveypointset.h"
#include "db/dirsurveyset.h"
#include "db/wellset.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A number column as a double: NaN when the column was NULL (empty text) or holds no number.
double NumberOf(const CNumberText& number) {
  if (number.IsEmpty()) return kNaN;
  // Falls back to NaN when LeadingNumber finds no number in the text.
  return CNumberRules::LeadingNumber(number.GetText()).value_or(kNaN);
}

std::string DateText(const CExtRecordset& set, const CDbTimestamp& timestamp) {
  if (set.IsFieldNull(&timestamp)) return {};
  char szDate[32];
  // Zero-padded year, month and day joined by dashes; the time part of the timestamp is dropped.
  std::snprintf(szDate, sizeof szDate, "%04d-%02d-%02d", timestamp.m_nYear, timestamp.m_nMonth, timestamp.m_nDay);
  return szDate;
}

// Reads every row of an opened recordset, calling onRow for each.
template <class TSet, class FRow>
CStatus ForEachRow(TSet& set, FRow onRow) {
  // Any failing step, whether Open, onRow or MoveNext, ends the loop with that status, and Close
  // still runs.
  CStatus status = set.Open(CExtRecordset::EOpenType::ForwardOnly);
  while (status.IsOk() && !set.IsEOF()) {
    status = onRow();
    if (status.IsOk()) status = set.MoveNext();
  }
  set.Close();
  return status;
}

CStatus CurveInfoOf(const CDigitalCurveSet& set, CStoredCurveInfo& info) {
  info.strMnemonic = set.m_strID;
  info.strUnits = set.m_strUnits;
  info.strDepthUnits = set.m_strDepthUnits;
  info.strRemark = set.m_strRemark;
  double dNull = NumberOf(set.m_numNullValue);
  // An empty or non-numeric NULL_VALUE leaves the curve without a null value, so only NaN samples
  // count as null.
  info.bHasNullValue = !std::isnan(dNull);
  info.dNullValue = info.bHasNullValue ? dNull : 0.0;
  const CXYBinary& block = set.m_xyDigits;
  // A block whose length is not a whole number of samples is rejected rather than read with a
  // partial sample at its end.
  if (block.GetLength() % CXYBinary::kSampleSize != 0)
    return CStatus::Error("LV_DIGITAL_CURVE", "the DIGITS block of curve " + set.m_strID + " is " +
                                                  std::to_string(block.GetLength()) +
                                                  " bytes long, not a whole number of samples");
  // Here every stored sample is counted, including those with a non-finite depth; ReadCurve lowers
  // the count after dropping them.
  info.nSampleCount = static_cast<size_t>(block.GetCount());
  // The first and last finite depth: a corrupt block may hold NaN or infinities.
  info.dTopDepth = info.dBottomDepth = 0.0;
  // Scanning inward from each end skips NaN or infinite depths. Example: depths NaN, 10, 20, inf
  // give a top of 10 and a bottom of 20.
  for (int n = 0; n < block.GetCount(); ++n)
    if (std::isfinite(block.GetX(n))) {
      info.dTopDepth = block.GetX(n);
      break;
    }
  for (int n = block.GetCount() - 1; n >= 0; --n)
    if (std::isfinite(block.GetX(n))) {
      info.dBottomDepth = block.GetX(n);
      break;
    }
  return CStatus::Ok();
}

void FilterByUWI(CExtRecordset& set, const std::string& strUWI, const char* pszSort) {
  set.m_strFilter = "UWI = ?";
  // The UWI goes in as a bound parameter, never spliced into the filter text.
  set.m_arrFilterParams = {CSqlParam::Text(strUWI)};
  set.m_strSort = pszSort;
}

}  // namespace

CResult<std::vector<CStoredWellEntry>> CStoredWellReader::ListWells() const {
  CWellSet wells;
  wells.m_pDatabase = &m_database;
  wells.m_strSort = "WELL_NAME";
  std::vector<CStoredWellEntry> arrWells;
  CStatus status = ForEachRow(wells, [&] {
    arrWells.push_back({wells.m_strUWI, wells.m_strWellName});
    return CStatus::Ok();
  });
  // On failure the rows already collected are dropped and only the status is returned.
  if (!status.IsOk()) return status;
  return arrWells;
}

CResult<bool> CStoredWellReader::HasWell(const std::string& strUWI) const {
  CWellSet well;
  well.m_pDatabase = &m_database;
  well.FilterByUWI(strUWI);
  CStatus status = well.Open(CExtRecordset::EOpenType::ForwardOnly);
  if (!status.IsOk()) return status;
  // A row exists exactly when the filtered recordset is not at EOF right after opening.
  bool bFound = !well.IsEOF();
  well.Close();
  return bFound;
}

CResult<CStoredWellHeader> CStoredWellReader::ReadWellHeader(const std::string& strUWI) const {
  CWellSet well;
  well.m_pDatabase = &m_database;
  well.FilterByUWI(strUWI);
  CStatus status = well.Open(CExtRecordset::EOpenType::ForwardOnly);
  if (!status.IsOk()) return status;
  // An unknown UWI is reported as an error, whereas HasWell answers false for it.
  if (well.IsEOF()) return CStatus::Error("LV_WELL", "no well " + strUWI);
  CStoredWellHeader header;
  header.strUWI = well.m_strUWI;
  header.strName = well.m_strWellName;
  header.strOperator = well.m_strOperator;
  header.strLicensee = well.m_strLicensee;
  header.strField = well.m_strAssignedField;
  header.strSurfaceLocation = well.m_strSurfaceLocation;
  header.strProvinceState = well.m_strProvinceState;
  header.strCounty = well.m_strCounty;
  header.strCountry = well.m_strCountry;
  header.strWellStatus = well.m_strWellStatus;
  header.strSpudDate = DateText(well, well.m_tsSpudDate);
  header.strKBElevation = well.m_numKBElev.GetText();
  header.strGroundElevation = well.m_numGroundElev.GetText();
  header.strTotalDepth = well.m_numDrillTotalDepth.GetText();
  well.Close();
  return header;
}

CResult<std::vector<CStoredCurveInfo>> CStoredWellReader::ListCurves(const std::string& strUWI) const {
  CDigitalCurveSet curves;
  curves.m_pDatabase = &m_database;
  FilterByUWI(curves, strUWI, "ID");
  std::vector<CStoredCurveInfo> arrCurves;
  CStatus status = ForEachRow(curves, [&] {
    CStoredCurveInfo info;
    CStatus read = CurveInfoOf(curves, info);
    // One malformed DIGITS block fails the whole list through ForEachRow, not just its own curve.
    if (read.IsOk()) arrCurves.push_back(std::move(info));
    return read;
  });
  if (!status.IsOk()) return status;
  return arrCurves;
}

CResult<CStoredCurve> CStoredWellReader::ReadCurve(const std::string& strUWI, const std::string& strMnemonic) const {
  CDigitalCurveSet set;
  set.m_pDatabase = &m_database;
  set.FilterByKey(strUWI, strMnemonic);
  CStatus status = set.Open(CExtRecordset::EOpenType::ForwardOnly);
  if (!status.IsOk()) return status;
  if (set.IsEOF()) return CStatus::Error("LV_DIGITAL_CURVE", "well " + strUWI + " has no curve " + strMnemonic);
  CStoredCurve curve;
  status = CurveInfoOf(set, curve.info);
  if (!status.IsOk()) return status;
  const CXYBinary& block = set.m_xyDigits;
  curve.arrDepth.resize(curve.info.nSampleCount);
  curve.arrValue.resize(curve.info.nSampleCount);
  // The block is x, y pairs of little-endian doubles; this host is little-endian too (the
  // block class reads it the same way), so each double is copied as it lies.
  const unsigned char* pData = block.GetData();
  // Samples are compacted in place: nKept never passes i, and a dropped sample is overwritten by
  // the next one. Example: depths 100, NaN, 101 leave [100, 101], nKept 2 and one non-finite
  // depth.
  size_t nKept = 0;
  for (size_t i = 0; i < curve.info.nSampleCount; ++i) {
    std::memcpy(&curve.arrDepth[nKept], pData + i * CXYBinary::kSampleSize, sizeof(double));
    std::memcpy(&curve.arrValue[nKept], pData + i * CXYBinary::kSampleSize + sizeof(double), sizeof(double));
    // A sample without a finite depth has no place on a depth track or in a table: left out.
    if (std::isfinite(curve.arrDepth[nKept])) ++nKept;
  }
  curve.nNonFiniteDepths = curve.info.nSampleCount - nKept;
  curve.arrDepth.resize(nKept);
  curve.arrValue.resize(nKept);
  curve.info.nSampleCount = nKept;
  // Top and bottom are taken again from the kept samples, which may differ from what CurveInfoOf
  // found in the raw block.
  curve.info.dTopDepth = nKept > 0 ? curve.arrDepth.front() : 0.0;
  curve.info.dBottomDepth = nKept > 0 ? curve.arrDepth.back() : 0.0;
  set.Close();
  return curve;
}

CResult<std::vector<CStoredSurveyInfo>> CStoredWellReader::ListSurveys(const std::string& strUWI) const {
  CDirSurveySet surveys;
  surveys.m_pDatabase = &m_database;
  FilterByUWI(surveys, strUWI, "ID");
  std::vector<CStoredSurveyInfo> arrSurveys;
  CStatus status = ForEachRow(surveys, [&] {
    arrSurveys.push_back({surveys.m_strID, surveys.m_strSurveyType});
    return CStatus::Ok();
  });
  if (!status.IsOk()) return status;
  // One extra query per survey; a failure while reading any survey's stations drops the whole
  // list.
  for (CStoredSurveyInfo& survey : arrSurveys) {
    CResult<std::vector<CSurveyStation>> stations = ReadStations(strUWI, survey.strID);
    if (!stations.IsOk()) return stations.Status();
    const std::vector<CSurveyStation>& arrStations = stations.Value();
    survey.nStationCount = arrStations.size();
    if (!arrStations.empty()) {
      survey.dTopDepth = arrStations.front().dMeasuredDepth;
      survey.dBottomDepth = arrStations.back().dMeasuredDepth;
    }
  }
  return arrSurveys;
}

CResult<std::vector<CSurveyStation>> CStoredWellReader::ReadStations(const std::string& strUWI,
                                                                     const std::string& strSurveyID) const {
  CDirSurveyPointSet points;
  points.m_pDatabase = &m_database;
  points.FilterBySurvey(strUWI, strSurveyID);
  // Sorted so that the first and last stations give ListSurveys its shallowest and deepest
  // measured depths.
  points.m_strSort = "MEASURED_DEPTH";
  std::vector<CSurveyStation> arrStations;
  CStatus status = ForEachRow(points, [&] {
    CSurveyStation station;
    // A NULL column reads as an empty text, which NumberOf turns into NaN.
    station.dMeasuredDepth = NumberOf(points.m_numMeasuredDepth);
    station.dInclination = NumberOf(points.m_numDeviationAngle);
    station.dAzimuth = NumberOf(points.m_numDeviationAzimuth);
    station.dTVD = NumberOf(points.m_numTVDepth);
    station.dNorth = NumberOf(points.m_numDeviationN);
    station.dEast = NumberOf(points.m_numDeviationE);
    station.dVerticalSection = NumberOf(points.m_numVerticalSection);
    arrStations.push_back(station);
    return CStatus::Ok();
  });
  if (!status.IsOk()) return status;
  return arrStations;
}
