#include "transfer/trajectoryimporter.h"

#include <algorithm>
#include <map>
#include <optional>

#include "common/crashpoint.h"
#include "common/numberrules.h"
#include "common/profile.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "db/dirsurveypointset.h"
#include "db/dirsurveyset.h"
#include "db/dynadatabase.h"
#include "transfer/storequery.h"
#include "transfer/followprogress.h"
#include "transfer/stationunits.h"
#include "transfer/targetholdings.h"
#include "witsml/queryescape.h"

namespace {

// Stores cap the stations of one answer; a trajectory longer than that many caps would be a store
// that never stops answering, so asking again ends here.
constexpr int kMaxRequestsPerTrajectory = 10000;

// The station children stored, by lower-case name: the columns they fill, what they measure and
// the decimals the columns keep.
struct CColumn {
  const char* pszName;
  CNumberText CDirSurveyPointSet::*pMember;
  CStationUnits::EQuantity eQuantity;
  int nDecimals;
};

const CColumn* StationColumn(std::string_view strName) {
  using EQ = CStationUnits::EQuantity;
  static const CColumn s_arrColumns[] = {
      {"md", &CDirSurveyPointSet::m_numMeasuredDepth, EQ::Length, 2},
      {"tvd", &CDirSurveyPointSet::m_numTVDepth, EQ::Length, 2},
      {"incl", &CDirSurveyPointSet::m_numDeviationAngle, EQ::Angle, 6},
      {"azi", &CDirSurveyPointSet::m_numDeviationAzimuth, EQ::Angle, 6},
      {"dispNs", &CDirSurveyPointSet::m_numDeviationN, EQ::Length, 2},
      {"dispEw", &CDirSurveyPointSet::m_numDeviationE, EQ::Length, 2},
      {"dls", &CDirSurveyPointSet::m_numDogLegServerity, EQ::DoglegSeverity, 2},
      {"vertSect", &CDirSurveyPointSet::m_numVerticalSection, EQ::Length, 2},
  };
  for (const CColumn& column : s_arrColumns)
    if (EqualsNoCase(strName, column.pszName)) return &column;
  return nullptr;
}

// An md as the station table keeps it (2 decimals): every comparison of depths is made at this
// precision, so a station the table holds is never taken for a new one, nor a new one for held.
std::string KeptMdText(double dMd) { return CNumberRules::FixedText(dMd, 2).value_or(CFollowProgress::Text(dMd)); }
double KeptMd(double dMd) { return CNumberRules::StoreNumber(KeptMdText(dMd)).value_or(dMd); }

std::string Fill(std::string strText, std::string_view strFirst, std::string_view strSecond,
                 std::string_view strThird = {}) {
  ReplaceAll(strText, "%1", strFirst);
  ReplaceAll(strText, "%2", strSecond);
  ReplaceAll(strText, "%3", strThird);
  return strText;
}

// A value of the store in the table's unit, as text with the column's decimals; nullopt for a text
// that is no number (the column stays empty). Fails for a unit that cannot be converted.
CResult<std::optional<std::string>> TableText(std::string_view strName, std::string_view strText,
                                              std::string_view strUom, CStationUnits::EQuantity eQuantity,
                                              int nDecimals) {
  std::optional<double> dFactor = CStationUnits::Factor(eQuantity, strUom);
  if (!dFactor)
    return CStatus::Error("trajectory", Fill(kText::kTrajectoryUnitUnknown, strName, TrimWhitespace(strUom),
                                             CStationUnits::TableUnit(eQuantity)));
  std::optional<double> dValue = CNumberRules::StoreNumber(strText, true);
  if (!dValue) return std::optional<std::string>();
  return CNumberRules::FixedText(*dValue * *dFactor, nDecimals);
}

// One station as it goes into the table: its column texts in the table's units.
struct CStation {
  std::vector<std::pair<const CColumn*, std::string>> arrColumns;
  double dMd = 0.0;  // metres, as the store gave it (not yet cut to the table's decimals)
};

// An md as a store document gives it, or as the pass asks from: the number and its text in the
// unit its uom names ("" when the document names none).
struct CStoreMd {
  double dValue = 0.0;
  std::string strText;
  std::string strUom;

  // The md in strUom's unit; a unit that is no length is taken as the document's own (factor 1),
  // as the station's md is when it is read.
  double In(const std::string& strOtherUom) const {
    if (strOtherUom == strUom) return dValue;
    using EQ = CStationUnits::EQuantity;
    return dValue * CStationUnits::Factor(EQ::Length, strUom).value_or(1.0) /
           CStationUnits::Factor(EQ::Length, strOtherUom).value_or(1.0);
  }
};

// A range of md asked of the store, both ends included; an end that is missing is open.
struct CMdRange {
  std::optional<CStoreMd> from;
  std::optional<CStoreMd> to;
};

}  // namespace

// What the answers of one trajectory brought.
struct CFetched {
  std::map<double, CStation> mapStations;  // deeper than the start, by md as the table keeps it
  std::optional<std::string> strVertSectPlane;
  std::optional<std::string> strSurveyCompany;
};

namespace {

// <mdMn uom='m'>1234.5</mdMn>: the standard's way of bounding the stations asked, in the unit
// that md's uom names.
std::string RangeElement(const char* pszName, const CStoreMd& md) {
  std::string strElement = std::string("<") + pszName;
  if (!md.strUom.empty()) strElement += " uom='" + XmlEscapeValue(md.strUom) + "'";
  return strElement + ">" + XmlEscapeValue(md.strText) + "</" + pszName + ">";
}

std::string StationQuery(const CImportSelection& selection, const std::string& strUid, const CMdRange& range) {
  std::string strQuery = "<trajectorys><trajectory uid='" + XmlEscapeValue(strUid) + "' uidWell='" +
                         XmlEscapeValue(selection.strWellUid) + "' uidWellbore='" +
                         XmlEscapeValue(selection.strWellboreUid) + "' >";
  if (range.from) strQuery += RangeElement("mdMn", *range.from);
  if (range.to) strQuery += RangeElement("mdMx", *range.to);
  return strQuery + "</trajectory></trajectorys>";
}

// The deepest md the answer's trajectory header gives (mdMx), when it gives one.
std::optional<double> HeaderMdMax(const CQueryAnswer& answer) {
  std::optional<double> dMax;
  CResult<CNodeList> mdMax = answer.document.SelectNodes("//trajectorys/trajectory/mdMx");
  if (mdMax.IsOk())
    for (pugi::xml_node node : mdMax.Value())
      if (std::optional<double> d = CNumberRules::StoreNumber(GetNodeText(node), true); d && (!dMax || *d > *dMax))
        dMax = d;
  return dMax;
}

CStatus ReadHeader(const CQueryAnswer& answer, CFetched& fetched) {
  CResult<CNodeList> header = answer.document.SelectNodes(
      "//trajectorys/trajectory/aziVertSect | //trajectorys/trajectory/serviceCompany | //trajectorys/trajectory/name");
  if (!header.IsOk()) return header.Status();
  for (pugi::xml_node node : header.Value()) {
    std::string_view strName = LocalName(node.name());
    if (EqualsNoCase(strName, "aziVertSect")) {
      CResult<std::optional<std::string>> text = TableText(strName, GetNodeText(node), node.attribute("uom").value(),
                                                           CStationUnits::EQuantity::Angle, 2);
      if (!text.IsOk()) return text.Status();
      if (text.Value()) fetched.strVertSectPlane = *text.Value();
    } else if (EqualsNoCase(strName, "serviceCompany")) {
      fetched.strSurveyCompany = GetNodeText(node);
    }
  }
  return CStatus::Ok();
}

// Reads one answer: its stations whose md, as the table keeps it, lies above dStart are added to
// fetched, in the table's units (header elements from the answer that brings the first of them).
// arrMds receives the md of every station of the answer, as the store gave it, sorted, once each.
CStatus ReadAnswer(const CQueryAnswer& answer, double dStart, CFetched& fetched, std::vector<CStoreMd>& arrMds,
                   double& dMdFactor) {
  CResult<CNodeList> stations = answer.document.SelectNodes("//trajectorys/trajectory/trajectoryStation");
  if (!stations.IsOk()) return stations.Status();
  bool bFirstNew = fetched.mapStations.empty();
  for (pugi::xml_node node : stations.Value()) {
    std::string strMd = GetNodeText(node.child("md"));
    std::optional<double> dStoreMd = CNumberRules::StoreNumber(strMd, true);
    if (!dStoreMd) continue;  // a station without a numeric md is never stored
    arrMds.push_back({*dStoreMd, std::string(TrimWhitespace(strMd)),
                      std::string(TrimWhitespace(node.child("md").attribute("uom").value()))});
    CStation station;
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      std::string_view strName = LocalName(child.name());
      const CColumn* pColumn = StationColumn(strName);
      if (!pColumn) continue;
      CResult<std::optional<std::string>> text = TableText(strName, GetNodeText(child), child.attribute("uom").value(),
                                                           pColumn->eQuantity, pColumn->nDecimals);
      if (!text.IsOk()) return text.Status();
      if (text.Value()) station.arrColumns.emplace_back(pColumn, *text.Value());
    }
    dMdFactor = CStationUnits::Factor(CStationUnits::EQuantity::Length, node.child("md").attribute("uom").value())
                    .value_or(1.0);
    station.dMd = *dStoreMd * dMdFactor;
    double dKept = KeptMd(station.dMd);
    if (dKept > KeptMd(dStart)) fetched.mapStations.insert_or_assign(dKept, std::move(station));
  }
  std::sort(arrMds.begin(), arrMds.end(), [](const CStoreMd& a, const CStoreMd& b) { return a.dValue < b.dValue; });
  arrMds.erase(std::unique(arrMds.begin(), arrMds.end(),
                           [](const CStoreMd& a, const CStoreMd& b) { return a.dValue == b.dValue; }),
               arrMds.end());
  if (bFirstNew && !fetched.mapStations.empty()) return ReadHeader(answer, fetched);
  return CStatus::Ok();
}

// The ranges that cover what a capped answer to range may have left out, in the order to ask
// them (the shallower last, so that it is asked first). arrMds: the answer's mds, sorted, at
// least two. An open top goes on above the deepest md received unless bStopAbove; what lies below
// it is asked again on its own, since a store that caps in document order may have cut stations
// anywhere below the deepest it sent. A closed range is split in two.
std::vector<CMdRange> RangesLeftOut(const CMdRange& range, const std::vector<CStoreMd>& arrMds, bool bStopAbove) {
  const CStoreMd& lowest = arrMds.front();
  const CStoreMd& deepest = arrMds.back();
  if (!range.to) {
    std::vector<CMdRange> arrRanges;
    if (!bStopAbove) arrRanges.push_back({deepest, std::nullopt});
    arrRanges.push_back({range.from, deepest});
    return arrRanges;
  }
  if (!range.from) return {{lowest, range.to}, {std::nullopt, lowest}};
  // The pass's own start is in metres while the store's mds are in the document's unit: the
  // middle is taken in the unit of the range's top, which the store gave.
  const std::string& strUom = range.to->strUom;
  double dFrom = range.from->In(strUom);
  double dMiddle = dFrom + (range.to->dValue - dFrom) / 2;
  if (!(dMiddle > dFrom && dMiddle < range.to->dValue)) return {};
  CStoreMd middle{dMiddle, CFollowProgress::Text(dMiddle), strUom};
  return {{middle, range.to}, {range.from, middle}};
}

}  // namespace

bool CTrajectoryImportReport::AllOk() const {
  return markStatus.IsOk() &&
         std::all_of(arrTrajectories.begin(), arrTrajectories.end(),
                     [](const CTrajectoryResult& result) { return result.status.IsOk(); });
}

std::vector<std::string> CTrajectoryImportReport::ErrorLines() const {
  std::vector<std::string> arrLines;
  for (const CTrajectoryResult& result : arrTrajectories)
    if (!result.status.IsOk()) arrLines.push_back("Trajectory " + result.strUid + ": " + result.status.ToString());
  if (!markStatus.IsOk()) arrLines.push_back(markStatus.ToString());
  return arrLines;
}

CTrajectoryImportReport CTrajectoryImporter::ImportTrajectories(const CImportSelection& selection,
                                                                const std::string& strUWI, CFollowProgress& progress) {
  CTrajectoryImportReport report;
  for (const std::string& strEntry : selection.arrTrajectoryUids) {
    if (report.bStoppedOnRequest) break;
    CTrajectoryResult result;
    result.strUid = std::string(TrimWhitespace(strEntry));
    ImportOne(selection, strUWI, progress, result);
    report.nRequests += result.nRequests;
    report.bStoppedOnRequest = result.bStoppedOnRequest;
    report.arrTrajectories.push_back(std::move(result));
  }
  report.markStatus = progress.SaveWellTrajectoryMark(m_profile);
  return report;
}

void CTrajectoryImporter::ImportOne(const CImportSelection& selection, const std::string& strUWI,
                                    CFollowProgress& progress, CTrajectoryResult& result) {
  const std::string& strUid = result.strUid;
  if (CStatus section = progress.SectionStatus("trajectory mark"); !section.IsOk()) {
    result.status = section;
    return;
  }
  result.dMark = progress.TrajectoryMarkOf(strUid);
  CResult<double> start = StartOf(strUWI, progress, result);
  if (!start.IsOk()) {
    result.status = start.Status();
    return;
  }
  double dStart = start.Value();
  CFetched fetched;
  if (result.status = FetchStations(selection, strUid, dStart, fetched, result.nRequests, result.bStoppedOnRequest);
      !result.status.IsOk() || result.bStoppedOnRequest)
    return;
  if (result.status = WriteStations(strUWI, strUid, dStart, fetched, result); !result.status.IsOk()) return;
  CCrashPoint::Reach("trajectory-written");
  // The mark stands at the deepest station written, exactly as the store gave it (so it lies
  // neither below what the table holds nor above what was fetched), or where the pass started.
  double dMark = dStart;
  if (!fetched.mapStations.empty()) dMark = std::max(dMark, fetched.mapStations.rbegin()->second.dMd);
  result.dMark = dMark;
  result.status = progress.SaveTrajectoryMark(m_profile, strUid, dMark);
  CCrashPoint::Reach("trajectory-marked");
}

CResult<double> CTrajectoryImporter::StartOf(const std::string& strUWI, const CFollowProgress& progress,
                                             CTrajectoryResult& result) {
  // A mark the operator typed decides; any other mark is only where to start looking, and the
  // survey's own stations win where they end below it (another database well, a settings file
  // copied from elsewhere).
  double dMark = result.dMark;
  if (progress.TrajectoryMarkChosen()) return dMark;
  CResult<std::optional<double>> held = CTargetHoldings(m_database).DeepestStation(strUWI, result.strUid);
  if (!held.IsOk()) return held.Status();
  if (!held.Value()) {
    if (KeptMd(dMark) > CFollowProgress::kNothingFetched)
      result.arrLines.push_back(Fill(kText::kTrajectoryHoldsNothing, result.strUid, CFollowProgress::Text(dMark)));
    return CFollowProgress::kNothingFetched;
  }
  double dHeld = *held.Value();
  if (KeptMd(dHeld) >= KeptMd(dMark)) return dMark;
  result.arrLines.push_back(Fill(kText::kTrajectoryHoldsLess, result.strUid, CFollowProgress::Text(dHeld),
                                 CFollowProgress::Text(dMark)));
  return dHeld;
}

CStatus CTrajectoryImporter::FetchStations(const CImportSelection& selection, const std::string& strUid,
                                           double dStart, CFetched& fetched, int& nRequests, bool& bStopped) {
  // The first request asks for the stations from the start on (mdMn, in metres with its uom: the
  // station at the start comes again and is dropped, since the start is cut to the table's
  // decimals and a station must lie above that to be new), or for the whole trajectory when
  // nothing was fetched. A store that ignores mdMn sends every station; only those above the
  // start are kept, so nothing is written twice. A store that honours mdMn but not its uom reads
  // the metres in its own unit; for a unit no longer than a metre (ft, in, cm) that asks from a
  // shallower md, never a deeper one. A capped answer (Result 2, or, as a 1.3.1.1
  // store that cuts silently does, an mdMx in the header past the last md sent) leaves out
  // stations that are asked for by md range: a store caps in its document order, which need not
  // be md order, so what it left out may lie anywhere in the range asked; the ranges are narrowed
  // until every answer is whole. Stations added past the first answer's mdMx while the pass asks
  // come with the next pass: a growing store would otherwise keep one pass asking. A header mdMx
  // behind the start (stale) bounds nothing.
  CMdRange whole;
  if (KeptMd(dStart) > CFollowProgress::kNothingFetched) whole.from = CStoreMd{KeptMd(dStart), KeptMdText(dStart), "m"};
  std::vector<CMdRange> arrRanges{whole};
  std::optional<double> dPassEnd;
  size_t nSilentCap = 0;  // the size of a cut answer of a store that does not say it cut
  double dMdFactor = 1.0;
  for (bool bFirst = true; !arrRanges.empty(); bFirst = false) {
    // Between two answers (of this trajectory or after the one before it); nothing fetched is
    // written then.
    if (m_bAnswered && m_hooks.ShouldStop()) {
      bStopped = true;
      return CStatus::Ok();
    }
    CMdRange range = arrRanges.back();
    arrRanges.pop_back();
    if (nRequests >= kMaxRequestsPerTrajectory)
      return CStatus::Error("store", "the store kept answering with more stations; nothing was written");
    ++nRequests;
    CResult<CQueryAnswer> answer =
        m_store.GetFromStore("trajectory", StationQuery(selection, strUid, range), EReturnElements::All);
    if (!answer.IsOk()) return answer.Status();
    std::vector<CStoreMd> arrMds;
    if (CStatus status = ReadAnswer(answer.Value(), dStart, fetched, arrMds, dMdFactor); !status.IsOk()) return status;
    m_bAnswered = true;
    m_hooks.Tell({CPassProgress::EObject::Trajectory, strUid, static_cast<long long>(fetched.mapStations.size()), "", "", ""});
    std::optional<double> dHeaderMax = HeaderMdMax(answer.Value());
    if (bFirst) dPassEnd = dHeaderMax;
    // One md cannot be split further: a cap of one station is walked no further.
    if (arrMds.size() < 2) continue;
    // A store that cuts silently is known by a header mdMx past the deepest md of an open range;
    // from then on any answer as long as its cut ones may be cut too, an open range's included
    // (its deepest md sent need not be the deepest it holds when it caps in document order).
    bool bCut = answer.Value().IsPartial();
    if (!bCut && !range.to && dHeaderMax && *dHeaderMax > arrMds.back().dValue) {
      bCut = true;
      nSilentCap = std::max(nSilentCap, arrMds.size());
    } else if (!bCut && nSilentCap > 0) {
      bCut = arrMds.size() >= nSilentCap;
    }
    if (!bCut) continue;
    bool bStopAbove = dPassEnd && *dPassEnd * dMdFactor > dStart && arrMds.back().dValue >= *dPassEnd;
    for (CMdRange& left : RangesLeftOut(range, arrMds, bStopAbove)) arrRanges.push_back(std::move(left));
  }
  return CStatus::Ok();
}

CStatus CTrajectoryImporter::WriteStations(const std::string& strUWI, const std::string& strUid, double dStart,
                                           const CFetched& fetched, CTrajectoryResult& result) {
  // Stations deeper than the start are left from a pass that failed half-way, or were replaced in
  // the store: they are replaced. Deleted by the rule the stations were selected by (the md as
  // the table keeps it), so the two never disagree on a station. The plain bound on the column
  // follows from the rounded one and lets the key's index find the rows, so an idle pass does
  // not scan the whole survey.
  long nDeleted = 0;
  CStatus status = m_database.ExecuteSQL(
      "DELETE FROM LV_DIRECTIONAL_SURVEY_POINT WHERE UWI = ? AND DIR_SURVEY_ID = ? AND MEASURED_DEPTH > CAST(? AS NUMERIC) "
      "AND ROUND(MEASURED_DEPTH, 2) > CAST(? AS NUMERIC)",
      {CSqlParam::Text(strUWI), CSqlParam::Text(strUid), CSqlParam::Number(KeptMdText(dStart)),
       CSqlParam::Number(KeptMdText(dStart))},
      &nDeleted);
  if (!status.IsOk()) return status;
  result.nStationsDeleted = nDeleted;
  CCrashPoint::Reach("stations-deleted");

  CDirSurveySet header;
  if (status = OpenSurveyHeader(strUWI, strUid, fetched, header); !status.IsOk()) return status;

  CDirSurveyPointSet stations;
  stations.m_pDatabase = &m_database;
  stations.FilterNone();
  if (status = stations.Open(); !status.IsOk()) return status;
  for (const auto& [dKept, station] : fetched.mapStations) {
    if (status = stations.AddNew(); !status.IsOk()) return status;
    stations.m_strUWI = strUWI;
    stations.m_strDirSurveyID = strUid;
    for (const auto& [pColumn, strText] : station.arrColumns) (stations.*(pColumn->pMember)).SetText(strText);
    stations.m_strAlignment = "L";
    if (status = stations.Update(); !status.IsOk()) return status;
    ++result.nStationsAdded;
    CCrashPoint::Reach("station-written");
  }
  return header.Update();
}

CStatus CTrajectoryImporter::OpenSurveyHeader(const std::string& strUWI, const std::string& strUid,
                                              const CFetched& fetched, CDirSurveySet& header) {
  header.m_pDatabase = &m_database;
  header.FilterByKey(strUWI, strUid);
  CStatus status = header.Open();
  if (!status.IsOk()) return status;
  if (header.IsEOF()) {
    if (status = header.AddNew(); !status.IsOk()) return status;
    header.m_strUWI = strUWI;
    header.m_strID = strUid;
    if (status = header.Update(); !status.IsOk()) return status;
  }
  if (status = header.Edit(); !status.IsOk()) return status;
  if (!fetched.mapStations.empty()) {
    if (fetched.strVertSectPlane) header.m_numVertSectionPlane.SetText(*fetched.strVertSectPlane);
    if (fetched.strSurveyCompany) header.m_strSurveyCompany = *fetched.strSurveyCompany;
  }
  return CStatus::Ok();
}
