#include "transfer/logimporter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "common/numberrules.h"
#include "common/profile.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "db/dynadatabase.h"
#include "transfer/depthunit.h"
#include "transfer/followprogress.h"
#include "transfer/logdataanswer.h"
#include "transfer/logdirection.h"
#include "transfer/logtextfill.h"
#include "transfer/logwriter.h"
#include "transfer/storequery.h"
#include "witsml/queryescape.h"

namespace {

// A batch of answers is written once it holds this many samples (16 bytes each) or is this old.
constexpr size_t kBatchSamples = 1000000;
constexpr std::chrono::seconds kBatchTime{3};

std::string LogOpen(const CImportSelection& selection) {
  return "<logs><log uid='" + XmlEscapeValue(selection.strLogUid) + "' uidWell='" + XmlEscapeValue(selection.strWellUid) +
         "' uidWellbore='" + XmlEscapeValue(selection.strWellboreUid) + "' >";
}

// An index bound a header gives (a curve's minIndex or maxIndex, a log's startIndex or endIndex):
// its text as the store wrote it (commas removed) and its unit when the store gives one.
struct CIndexBound {
  std::string strText;
  std::string strUom;
};

CIndexBound ReadBound(pugi::xml_node element) {
  std::string strText = GetNodeText(element);  // the trimmed view below points into it
  return {CNumberRules::RemoveCommas(TrimWhitespace(strText)),
          std::string(TrimWhitespace(FindLastAttribute(element, "uom").value()))};
}

// What a curve header answer says.
struct CCurveHeader {
  std::string strUnit;
  std::string strNullValue;
  std::vector<CIndexBound> arrBounds;  // its minIndex and maxIndex, when given
};

// The elements of one logCurveInfo answer: unit, null value and index range.
CCurveHeader ReadCurveHeader(const CNodeList& elements) {
  CCurveHeader header;
  for (pugi::xml_node element : elements) {
    std::string_view strName = LocalName(element.name());
    if (EqualsNoCase(strName, "unit")) {
      header.strUnit = GetNodeText(element);
    } else if (EqualsNoCase(strName, "nullValue")) {
      header.strNullValue = GetNodeText(element);
    } else if (EqualsNoCase(strName, "minIndex") || EqualsNoCase(strName, "maxIndex")) {
      header.arrBounds.push_back(ReadBound(element));
    }
  }
  return header;
}

}  // namespace

// What the headers say: each ticked curve's header in tick order, the log's direction and null
// value, and the log's end index: the furthest bound of its ticked curves along its direction, as
// the store wrote it, with its unit; the log's own start and end index when no curve has a range
// (both are optional on a curve); none when neither is given.
struct CLogHeaders {
  std::vector<CCurveHeader> arrCurves;
  CLogDirection direction = CLogDirection::Increasing();
  std::string strLogNullValue;
  std::vector<CIndexBound> arrLogBounds;
  std::optional<double> dEnd;
  std::string strEndText;
  std::string strEndUom;

  // Sets the end index from the furthest of arrBounds; false when none of them is a number.
  bool TakeEnd(const std::vector<CIndexBound>& arrBounds) {
    for (const CIndexBound& bound : arrBounds)
      if (std::optional<double> d = CNumberRules::StoreNumber(bound.strText); d && (!dEnd || direction.Beyond(*d, *dEnd))) {
        dEnd = *d;
        strEndText = bound.strText;
        strEndUom = bound.strUom;
      }
    return dEnd.has_value();
  }
  // The null value of curve n: its own, else the log's (the default of its curves).
  const std::string& NullValueOf(size_t n) const {
    return TrimWhitespace(arrCurves[n].strNullValue).empty() ? strLogNullValue : arrCurves[n].strNullValue;
  }
};

// The rows a pass fetched: each data curve's samples (x in metres), and the last index received
// (the furthest along the log's direction).
struct CLogRows {
  std::vector<std::vector<CXYSample>> arrSamples;
  std::optional<double> dLast;
  std::string strLastText;
};

bool CLogImportReport::AllOk() const {
  return status.IsOk() && std::all_of(arrCurves.begin(), arrCurves.end(),
                                      [](const CCurveImportResult& curve) { return curve.status.IsOk(); });
}

CLogImportReport CLogImporter::ImportLogCurves(const CImportSelection& selection, const std::string& strUWI,
                                               CFollowProgress& progress) {
  CLogImportReport report;
  if (CStatus section = progress.SectionStatus("well settings"); !section.IsOk()) {
    report.status = section;
    return report;
  }
  CLogHeaders headers;
  if (report.status = ReadHeaders(m_store, selection, headers, report); !report.status.IsOk()) return report;

  // The writer holds the rules for the well's rows: which ticked curves get one (a mnemonic ticked
  // twice keeps its first curve), their units and null values as the headers give them.
  CImportSelection ticked = selection;
  ticked.mapNullValues.clear();
  std::map<std::string, std::string> mapUnits;
  for (size_t n = 0; n < selection.arrCurves.size() && n < headers.arrCurves.size(); ++n) {
    ticked.mapNullValues.emplace(selection.arrCurves[n].strMnemonic, headers.NullValueOf(n));
    mapUnits.emplace(selection.arrCurves[n].strMnemonic, headers.arrCurves[n].strUnit);
  }
  CLogWriter writer(m_database, m_profile, progress, strUWI, headers.direction);
  writer.TakeCurves(ticked, report.arrLines);
  const std::vector<CCurveRef>& arrDataCurves = writer.DataCurves();
  CLogRows rows;
  rows.arrSamples.resize(arrDataCurves.size());
  // The mark is where to start looking; a curve that holds less than it says is filled from what
  // it holds, unless the operator chose where to start.
  double dFrom = progress.LogMark();
  if (!arrDataCurves.empty() && !progress.LogMarkChosen()) {
    CResult<double> held = writer.HeldUpTo(arrDataCurves, headers.strEndUom, dFrom, report.arrLines);
    if (!held.IsOk()) {
      report.status = held.Status();
      return report;
    }
    dFrom = held.Value();
  }
  const CLogDirection direction = headers.direction;
  const bool bEverything = dFrom <= CFollowProgress::kNothingFetched;
  if (!arrDataCurves.empty() && !headers.dEnd)
    report.arrLines.push_back(Fill(kText::kLogNoIndexRange, selection.strLogUid));
  // Answers are written as they arrive (database first, then the mark), gathered into batches:
  // every write of a curve rewrites its whole block on the databases we use (SQLite copies the
  // value, PostgreSQL makes a new one), so a million rows in answers of 10,000 written one answer
  // at a time would rewrite a growing block a hundred times. A batch is written once it holds
  // kBatchSamples samples or is kBatchTime old, and at the end: memory stays bounded whatever the
  // log's length, and a pass cut short keeps every batch written with its mark.
  bool bRowsMade = false;
  bool bWriteFailed = false;
  int nRowsWritten = 0;
  auto tBatchStart = std::chrono::steady_clock::now();
  auto writePage = [&](CLogRows& page, bool bLast) -> CStatus {
    if (report.nRowsReceived == nRowsWritten) return CStatus::Ok();
    size_t nPending = 0;
    for (const std::vector<CXYSample>& arrCurveSamples : page.arrSamples) nPending += arrCurveSamples.size();
    if (!bLast && nPending < kBatchSamples && std::chrono::steady_clock::now() - tBatchStart < kBatchTime)
      return CStatus::Ok();
    if (!bRowsMade) {
      MakeCurveRows(writer, mapUnits, report);
      bRowsMade = true;
    }
    CLogBatch batch;
    for (size_t k = 0; k < arrDataCurves.size(); ++k)
      batch.arrCurves.push_back({arrDataCurves[k].strMnemonic, std::move(page.arrSamples[k])});
    // The rows asked for lie a lag behind where the pass started, so with answers of very few
    // rows the last one received can lie behind it: the mark never moves back from what is held.
    batch.dMark = bEverything ? *page.dLast : direction.Furthest(*page.dLast, dFrom);
    CLogBatchWritten written = writer.Write(batch);
    TakeWritten(written, report);
    bWriteFailed = !written.status.IsOk();
    report.bMarkMoved = report.bMarkMoved || written.bDatabaseTookAll;
    if (!written.bDatabaseTookAll) return written.status;
    for (std::vector<CXYSample>& arrCurveSamples : page.arrSamples) arrCurveSamples.clear();
    nRowsWritten = report.nRowsReceived;
    tBatchStart = std::chrono::steady_clock::now();
    return written.status;
  };
  if (!arrDataCurves.empty() && (!headers.dEnd || bEverything || direction.Beyond(*headers.dEnd, dFrom))) {
    // From a little behind (the lag) to the end index. An upward log fetched from its start needs
    // no start index: its start is its largest index, which the end index does not tell.
    std::optional<std::string> strStart;
    if (!bEverything || !direction.IsDecreasing()) strStart = direction.StartBehind(dFrom, progress.Lag());
    report.status =
        FetchRows(selection, arrDataCurves, headers, strStart, rows, [&](CLogRows& page) { return writePage(page, false); },
                  report);
    // What came before a store that stopped answering is written all the same: the next pass
    // then starts after it. A failed write is not tried twice.
    if (!bWriteFailed)
      if (CStatus status = writePage(rows, true); !status.IsOk() && report.status.IsOk()) report.status = status;
    if (!report.status.IsOk()) return report;
  }
  if (!bRowsMade) MakeCurveRows(writer, mapUnits, report);
  return report;
}

std::string CLogImporter::StartIndex(double dFrom, double dLag) {
  return CLogDirection::Increasing().StartBehind(dFrom, dLag);
}

CStatus CLogImporter::ReadNullValues(CStoreQuery& store, CImportSelection& selection) {
  CLogHeaders headers;
  CLogImportReport report;
  if (CStatus status = ReadHeaders(store, selection, headers, report); !status.IsOk()) return status;
  // Of a mnemonic ticked twice the first curve keeps the row (CLogWriter), and its null value.
  for (size_t n = std::min(selection.arrCurves.size(), headers.arrCurves.size()); n-- > 0;)
    selection.mapNullValues[selection.arrCurves[n].strMnemonic] = headers.NullValueOf(n);
  return CStatus::Ok();
}

CStatus CLogImporter::ReadHeaders(CStoreQuery& store, const CImportSelection& selection, CLogHeaders& headers,
                                  CLogImportReport& report) {
  // Every curve's request also asks for the log's direction, null value and index range, which the
  // first answer that gives them decides. Stores leave a curve's range out while it has no data.
  bool bLogRead = false;
  for (const CCurveRef& curve : selection.arrCurves) {
    report.arrCurves.push_back({curve.strMnemonic, 0, CStatus::Ok()});
    std::string strQuery = LogOpen(selection) +
                           "<startIndex uom=''/><endIndex uom=''/><direction/><nullValue/>"
                           "<logCurveInfo uid='" + XmlEscapeValue(curve.strUid) + "'><mnemonic>" +
                           XmlEscapeValue(curve.strMnemonic) +
                           "</mnemonic><unit/><nullValue/><minIndex uom=''/><maxIndex uom=''/><columnIndex/>"
                           "<curveDescription/><typeLogData/></logCurveInfo></log></logs>";
    ++report.nRequests;
    CResult<CQueryAnswer> answer = store.GetFromStore("log", strQuery, EReturnElements::Requested);
    if (!answer.IsOk()) return answer.Status();
    CResult<CNodeList> elements = answer.Value().document.SelectNodes("//logs/log/logCurveInfo/*");
    if (!elements.IsOk()) return elements.Status();
    headers.arrCurves.push_back(ReadCurveHeader(elements.Value()));
    if (bLogRead) continue;
    CResult<CNodeList> logElements = answer.Value().document.SelectNodes("//logs/log/*");
    if (!logElements.IsOk()) return logElements.Status();
    for (pugi::xml_node element : logElements.Value()) {
      std::string_view strName = LocalName(element.name());
      bLogRead = true;
      if (EqualsNoCase(strName, "direction"))
        headers.direction = CLogDirection::FromText(GetNodeText(element));
      else if (EqualsNoCase(strName, "nullValue"))
        headers.strLogNullValue = GetNodeText(element);
      else if (EqualsNoCase(strName, "startIndex") || EqualsNoCase(strName, "endIndex"))
        headers.arrLogBounds.push_back(ReadBound(element));
    }
  }
  // The end lies along the log's direction, so it is found once the direction is known.
  bool bCurveEnd = false;
  for (const CCurveHeader& header : headers.arrCurves) bCurveEnd = headers.TakeEnd(header.arrBounds) || bCurveEnd;
  if (!bCurveEnd) headers.TakeEnd(headers.arrLogBounds);
  return CStatus::Ok();
}

CStatus CLogImporter::FetchRows(const CImportSelection& selection, const std::vector<CCurveRef>& arrDataCurves,
                                const CLogHeaders& headers, std::optional<std::string> strStart, CLogRows& rows,
                                const std::function<CStatus(CLogRows&)>& writePage, CLogImportReport& report) {
  // Asked again from the last index received while the store says it cut its answer or the end
  // index lies further. The start index is inclusive, so the boundary row comes twice and is
  // dropped the second time; an answer that brings only that row (a store capping at one row, or
  // one that ignores the start) is asked once more from just past it before the pass gives up
  // on the rest and says so.
  const CLogDirection direction = headers.direction;
  std::string strCurveList;
  for (const CCurveRef& curve : arrDataCurves)
    strCurveList += "<logCurveInfo uid='" + XmlEscapeValue(curve.strUid) + "'><mnemonic>" +
                    XmlEscapeValue(curve.strMnemonic) + "</mnemonic></logCurveInfo>";
  const std::string strEnd = headers.dEnd ? "<endIndex>" + XmlEscapeValue(headers.strEndText) + "</endIndex>" : "";
  std::optional<double> dFactor;
  int nSkippedValues = 0;
  bool bAskedPast = false;
  for (int nAnswer = 0;; ++nAnswer) {
    // Between two pages: what was written stays, with the mark that goes with it.
    if (nAnswer > 0 && m_hooks.ShouldStop()) {
      report.bStoppedOnRequest = true;
      break;
    }
    if (nAnswer >= kMaxDataRequests)
      return CStatus::Error("store", "the store kept answering with more rows; the pass stopped there");
    std::string strQuery = LogOpen(selection) +
                           (strStart ? "<startIndex>" + XmlEscapeValue(*strStart) + "</startIndex>" : std::string()) +
                           strEnd + strCurveList + "<logData><data/></logData></log></logs>";
    ++report.nRequests;
    CResult<CQueryAnswer> answer = m_store.GetFromStore("log", strQuery, EReturnElements::Requested);
    if (!answer.IsOk()) return answer.Status();
    CResult<CLogDataAnswer> data = CLogDataAnswer::Read(answer.Value().document, arrDataCurves);
    if (!data.IsOk()) return data.Status();
    if (!dFactor) {
      // The first answer decides the unit of every index of the pass.
      CResult<double> factor = IndexFactor(selection, arrDataCurves, headers, data.Value(), report);
      if (!factor.IsOk()) return factor.Status();
      dFactor = factor.Value();
    }
    report.nRowsSkipped += data.Value().SkippedRows();
    nSkippedValues += data.Value().SkippedValues();
    bool bNewRows = TakeRows(data.Value(), *dFactor, direction, rows, report);
    if (!rows.dLast) break;  // nothing in the range asked
    if (bNewRows) {
      if (CStatus status = writePage(rows); !status.IsOk()) return status;
      m_hooks.Tell({CPassProgress::EObject::Log, selection.strLogUid, report.nRowsReceived, rows.strLastText,
                    headers.dEnd ? headers.strEndText : std::string(), report.strIndexUnit});
    }
    bool bEndReached = headers.dEnd && !direction.Beyond(*headers.dEnd, *rows.dLast);
    if (bEndReached || (!headers.dEnd && !answer.Value().IsPartial())) break;
    if (bNewRows) {
      strStart = rows.strLastText;
      bAskedPast = false;
    } else if (!bAskedPast) {
      strStart = direction.JustPast(*rows.dLast);
      bAskedPast = true;
    } else {
      report.arrLines.push_back(Fill3(kText::kLogAnswersStopShort, selection.strLogUid, rows.strLastText,
                                      headers.dEnd ? headers.strEndText : std::string("?")));
      break;
    }
  }
  if (report.nRowsSkipped > 0)
    report.arrLines.push_back(Fill(kText::kLogRowsSkipped, selection.strLogUid, std::to_string(report.nRowsSkipped)));
  if (nSkippedValues > 0)
    report.arrLines.push_back(Fill(kText::kLogValuesSkipped, selection.strLogUid, std::to_string(nSkippedValues)));
  return CStatus::Ok();
}

CResult<double> CLogImporter::IndexFactor(const CImportSelection& selection, const std::vector<CCurveRef>& arrDataCurves,
                                          const CLogHeaders& headers, const CLogDataAnswer& data,
                                          CLogImportReport& report) {
  std::string strUnit = data.IndexUnit();
  if (strUnit.empty()) strUnit = headers.strEndUom;
  if (strUnit.empty()) {
    report.arrLines.push_back(Fill(kText::kLogIndexUnitMissing, selection.strLogUid));
    strUnit = "m";
  }
  report.strIndexUnit = strUnit;
  std::optional<double> dFactor = CDepthUnit::MetresPerUnit(strUnit);
  if (!dFactor) {
    std::string strLine = Fill(kText::kLogIndexUnitUnknown, selection.strLogUid, strUnit);
    report.arrLines.push_back(strLine);
    return CStatus::Error("log " + selection.strLogUid, strLine);
  }
  for (size_t k = 0; k < arrDataCurves.size(); ++k)
    if (!data.CurveFound()[k]) report.arrLines.push_back(Fill(kText::kLogCurveNotInAnswer, arrDataCurves[k].strMnemonic));
  return *dFactor;
}

bool CLogImporter::TakeRows(const CLogDataAnswer& data, double dFactor, CLogDirection direction, CLogRows& rows,
                            CLogImportReport& report) {
  // Only rows further along than the last one taken are new (the boundary row asked again is
  // not); the furthest of them is where the next answer starts.
  std::optional<double> dLastBefore = rows.dLast;
  bool bNewRow = false;
  for (const CLogRow& row : data.Rows()) {
    if (dLastBefore && !direction.Beyond(row.dIndex, *dLastBefore)) continue;
    bNewRow = true;
    ++report.nRowsReceived;
    double dX = row.dIndex * dFactor;
    for (size_t k = 0; k < rows.arrSamples.size(); ++k)
      if (row.arrValues[k]) rows.arrSamples[k].push_back({dX, *row.arrValues[k]});
    if (!rows.dLast || direction.Beyond(row.dIndex, *rows.dLast)) {
      rows.dLast = row.dIndex;
      rows.strLastText = row.strIndexText;
    }
  }
  return bNewRow;
}

void CLogImporter::MakeCurveRows(CLogWriter& writer, const std::map<std::string, std::string>& mapUnits,
                                 CLogImportReport& report) {
  std::vector<CStatus> arrStatus = writer.MakeCurveRows(mapUnits, report.arrLines);
  for (size_t n = 0; n < arrStatus.size() && n < report.arrCurves.size(); ++n)
    if (!arrStatus[n].IsOk()) report.arrCurves[n].status = arrStatus[n];
}

void CLogImporter::TakeWritten(const CLogBatchWritten& written, CLogImportReport& report) {
  // A curve's result is its first entry that is not failed: a curve whose row could not be made
  // counts nothing.
  auto resultOf = [&](const std::string& strMnemonic) {
    return std::find_if(report.arrCurves.begin(), report.arrCurves.end(),
                        [&](const CCurveImportResult& r) { return r.strMnemonic == strMnemonic && r.status.IsOk(); });
  };
  for (const CCurveWritten& curve : written.arrCurves)
    if (auto result = resultOf(curve.strMnemonic); result != report.arrCurves.end()) result->nSamplesWritten += curve.nSamples;
  if (!written.strFailedCurve.empty())
    if (auto result = resultOf(written.strFailedCurve); result != report.arrCurves.end()) result->status = written.status;
  report.arrLines.insert(report.arrLines.end(), written.arrLines.begin(), written.arrLines.end());
  report.arrNewGaps.insert(report.arrNewGaps.end(), written.arrNewGaps.begin(), written.arrNewGaps.end());
}

