#include "transfer/trajectoryimporter.h"

#include <algorithm>
#include <optional>

#include "common/crashpoint.h"
#include "common/numberrules.h"
#include "common/profile.h"
#include "common/textutil.h"
#include "db/dirsurveypointset.h"
#include "db/dirsurveyset.h"
#include "db/dynadatabase.h"
#include "transfer/storequery.h"
#include "transfer/followprogress.h"
#include "witsml/queryescape.h"

namespace {

// Stores cap the stations of one answer; a trajectory longer than that many caps would be a store
// that never stops answering, so asking again ends here.
constexpr int kMaxRequestsPerTrajectory = 10000;

// The station children stored, by lower-case name, and the columns they fill.
CNumberText* StationColumn(CDirSurveyPointSet& stations, std::string_view strName) {
  struct CEntry {
    const char* pszName;
    CNumberText CDirSurveyPointSet::*pMember;
  };
  static const CEntry s_arrColumns[] = {
      {"md", &CDirSurveyPointSet::m_numMeasuredDepth},     {"tvd", &CDirSurveyPointSet::m_numTVDepth},
      {"incl", &CDirSurveyPointSet::m_numDeviationAngle},  {"azi", &CDirSurveyPointSet::m_numDeviationAzimuth},
      {"dispNs", &CDirSurveyPointSet::m_numDeviationN},    {"dispEw", &CDirSurveyPointSet::m_numDeviationE},
      {"dls", &CDirSurveyPointSet::m_numDogLegServerity},  {"vertSect", &CDirSurveyPointSet::m_numVerticalSection},
  };
  for (const CEntry& entry : s_arrColumns)
    if (EqualsNoCase(strName, entry.pszName)) return &(stations.*entry.pMember);
  return nullptr;
}

// One station as received: its children's names and texts in document order.
struct CStation {
  std::vector<std::pair<std::string, std::string>> arrChildren;
  double dMd = 0.0;
};

}  // namespace

// What the answers of one trajectory brought.
struct CFetched {
  std::vector<CStation> arrStations;  // deeper than the mark, in the order received
  std::optional<std::string> strVertSectPlane;
  std::optional<std::string> strSurveyCompany;
};

namespace {

std::string StationQuery(const CImportSelection& selection, const std::string& strUid, const std::string& strFrom) {
  std::string strQuery = "<trajectorys><trajectory uid='" + XmlEscapeValue(strUid) + "' uidWell='" +
                         XmlEscapeValue(selection.strWellUid) + "' uidWellbore='" +
                         XmlEscapeValue(selection.strWellboreUid) + "' >";
  // A store that capped the last answer goes on from the last md received (inclusive).
  if (!strFrom.empty()) strQuery += "<mdMn>" + XmlEscapeValue(strFrom) + "</mdMn>";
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

// Reads one answer: stations with md above dAbove are added to fetched (header elements from the
// answer that brings the first of them). Returns the largest md in the answer, and its text.
CResult<std::optional<std::pair<double, std::string>>> ReadAnswer(const CQueryAnswer& answer, double dAbove,
                                                                  const std::string& strAboveText,
                                                                  CFetched& fetched, bool& bMayHaveMore) {
  // The expression filters on the mark as the store's answers have always been filtered.
  CResult<CNodeList> stations =
      answer.document.SelectNodes("//trajectorys/trajectory/trajectoryStation[md >" + strAboveText + "]");
  if (!stations.IsOk()) return stations.Status();
  CResult<CNodeList> all = answer.document.SelectNodes("//trajectorys/trajectory/trajectoryStation/md");
  if (!all.IsOk()) return all.Status();

  std::optional<std::pair<double, std::string>> deepest;
  for (pugi::xml_node md : all.Value()) {
    std::string strMd = GetNodeText(md);
    std::optional<double> dMd = CNumberRules::StoreNumber(strMd, true);
    if (dMd && (!deepest || *dMd > deepest->first)) deepest = std::make_pair(*dMd, std::string(TrimWhitespace(strMd)));
  }

  bool bFirstNew = fetched.arrStations.empty();
  for (pugi::xml_node node : stations.Value()) {
    CStation station;
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      station.arrChildren.emplace_back(std::string(LocalName(child.name())), GetNodeText(child));
    }
    std::optional<double> dMd = CNumberRules::StoreNumber(GetNodeText(node.child("md")), true);
    station.dMd = dMd.value_or(0.0);
    if (dMd && *dMd <= dAbove) continue;  // the boundary station a continued answer repeats
    fetched.arrStations.push_back(std::move(station));
  }
  if (bFirstNew && !fetched.arrStations.empty()) {
    CResult<CNodeList> header = answer.document.SelectNodes(
        "//trajectorys/trajectory/aziVertSect | //trajectorys/trajectory/serviceCompany | //trajectorys/trajectory/name");
    if (!header.IsOk()) return header.Status();
    for (pugi::xml_node node : header.Value()) {
      std::string_view strName = LocalName(node.name());
      if (EqualsNoCase(strName, "aziVertSect")) fetched.strVertSectPlane = GetNodeText(node);
      else if (EqualsNoCase(strName, "serviceCompany")) fetched.strSurveyCompany = GetNodeText(node);
    }
  }

  // More to come: the store said so (Result 2), or, as a 1.3.1.1 store that cuts silently does,
  // its mdMx lies below the last md it sent.
  bMayHaveMore = answer.IsPartial();
  if (!bMayHaveMore && deepest)
    if (std::optional<double> dMax = HeaderMdMax(answer); dMax && *dMax > deepest->first) bMayHaveMore = true;
  return deepest;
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
    CTrajectoryResult result;
    result.strUid = std::string(TrimWhitespace(strEntry));
    ImportOne(selection, strUWI, progress, result);
    report.nRequests += result.nRequests;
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
  double dMark = progress.TrajectoryMarkOf(strUid);
  result.dMark = dMark;
  CFetched fetched;
  if (result.status = FetchStations(selection, strUid, dMark, fetched, result.nRequests); !result.status.IsOk()) return;
  std::optional<double> dLast;
  if (result.status = WriteStations(strUWI, strUid, dMark, fetched, result, dLast); !result.status.IsOk()) return;
  CCrashPoint::Reach("trajectory-written");
  // The mark follows the last station written, in the store's order; it never moves to 0 or below.
  if (dLast && *dLast > 0) dMark = *dLast;
  result.dMark = dMark;
  result.status = progress.SaveTrajectoryMark(m_profile, strUid, dMark);
  CCrashPoint::Reach("trajectory-marked");
}

CStatus CTrajectoryImporter::FetchStations(const CImportSelection& selection, const std::string& strUid,
                                           double dMark, CFetched& fetched, int& nRequests) {
  // Ask until the store has sent every station: a capped answer is asked again from the last md
  // it brought, and an answer that brings nothing deeper than the one before ends the asking.
  // Capped answers that lie wholly behind the mark still lead on to the stations past it. The
  // pass ends at the deepest md the first answer's header gave, when that lies past the mark: a
  // store that grows while it is read would otherwise keep one pass asking, and what it adds
  // meanwhile comes with the next pass. A header md behind the mark (stale) bounds nothing.
  double dAbove = dMark;
  std::string strAboveText = CFollowProgress::Text(dMark);
  std::string strFrom;
  std::optional<double> dAnswerDeepest;
  std::optional<double> dPassEnd;
  for (;;) {
    if (nRequests >= kMaxRequestsPerTrajectory)
      return CStatus::Error("store", "the store kept answering with more stations; nothing was written");
    ++nRequests;
    CResult<CQueryAnswer> answer =
        m_store.GetFromStore("trajectory", StationQuery(selection, strUid, strFrom), EReturnElements::All);
    if (!answer.IsOk()) return answer.Status();
    bool bMayHaveMore = false;
    CResult<std::optional<std::pair<double, std::string>>> deepest =
        ReadAnswer(answer.Value(), dAbove, strAboveText, fetched, bMayHaveMore);
    if (!deepest.IsOk()) return deepest.Status();
    if (!dAnswerDeepest) dPassEnd = HeaderMdMax(answer.Value());
    if (!bMayHaveMore || !deepest.Value() || (dAnswerDeepest && deepest.Value()->first <= *dAnswerDeepest)) break;
    if (dPassEnd && *dPassEnd > dMark && deepest.Value()->first >= *dPassEnd) break;
    dAnswerDeepest = deepest.Value()->first;
    strFrom = deepest.Value()->second;
    if (deepest.Value()->first > dAbove) {
      dAbove = deepest.Value()->first;
      strAboveText = deepest.Value()->second;
    }
  }
  return CStatus::Ok();
}

CStatus CTrajectoryImporter::WriteStations(const std::string& strUWI, const std::string& strUid, double dMark,
                                           const CFetched& fetched, CTrajectoryResult& result,
                                           std::optional<double>& dLast) {
  // Stations deeper than the mark are left from a pass that failed half-way: they are replaced.
  long nDeleted = 0;
  CStatus status = m_database.ExecuteSQL(
      "DELETE FROM LV_DIRECTIONAL_SURVEY_POINT WHERE UWI = ? AND DIR_SURVEY_ID = ? AND MEASURED_DEPTH > ?",
      {CSqlParam::Text(strUWI), CSqlParam::Text(strUid), CSqlParam::Number(CFollowProgress::Text(dMark))}, &nDeleted);
  if (!status.IsOk()) return status;
  result.nStationsDeleted = nDeleted;
  CCrashPoint::Reach("stations-deleted");

  CDirSurveySet header;
  if (status = OpenSurveyHeader(strUWI, strUid, fetched, header); !status.IsOk()) return status;

  CDirSurveyPointSet stations;
  stations.m_pDatabase = &m_database;
  stations.FilterNone();
  if (status = stations.Open(); !status.IsOk()) return status;
  for (const CStation& station : fetched.arrStations) {
    if (status = stations.AddNew(); !status.IsOk()) return status;
    stations.m_strUWI = strUWI;
    stations.m_strDirSurveyID = strUid;
    for (const auto& [strName, strText] : station.arrChildren)
      if (CNumberText* pColumn = StationColumn(stations, strName)) pColumn->SetText(strText);
    stations.m_strAlignment = "L";
    if (status = stations.Update(); !status.IsOk()) return status;
    ++result.nStationsAdded;
    CCrashPoint::Reach("station-written");
    dLast = CFollowProgress::Kept(stations.m_numMeasuredDepth.ValueOr(0.0));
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
  if (!fetched.arrStations.empty()) {
    if (fetched.strVertSectPlane) header.m_numVertSectionPlane.SetText(*fetched.strVertSectPlane);
    if (fetched.strSurveyCompany) header.m_strSurveyCompany = *fetched.strSurveyCompany;
  }
  return CStatus::Ok();
}
