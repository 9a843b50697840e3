#include "transfer/logimporter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/crashpoint.h"
#include "common/numberrules.h"
#include "common/profile.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "db/digitalcurveset.h"
#include "db/dynadatabase.h"
#include "transfer/depthunit.h"
#include "transfer/logdataanswer.h"
#include "transfer/storequery.h"
#include "witsml/queryescape.h"
#include "transfer/followprogress.h"
#include "transfer/targetholdings.h"

namespace {

constexpr double kDefaultNullValue = -999.25;

std::string Fill(std::string strText, std::string_view strFirst, std::string_view strSecond = {}) {
  ReplaceAll(strText, "%1", strFirst);
  ReplaceAll(strText, "%2", strSecond);
  return strText;
}

std::string LogOpen(const CImportSelection& selection) {
  return "<logs><log uid='" + XmlEscapeValue(selection.strLogUid) + "' uidWell='" + XmlEscapeValue(selection.strWellUid) +
         "' uidWellbore='" + XmlEscapeValue(selection.strWellboreUid) + "' >";
}

// What a curve header answer says.
struct CCurveHeader {
  std::string strUnit;
  std::string strNullValue;
  std::string strMaxIndex;     // commas removed
  std::string strMaxIndexUom;  // the unit of the index, when the store gives it
};

// The elements of one logCurveInfo answer: unit, null value and end index (commas removed, with
// its unit when the store gives one).
CCurveHeader ReadCurveHeader(const CNodeList& elements) {
  CCurveHeader header;
  for (pugi::xml_node element : elements) {
    std::string_view strName = LocalName(element.name());
    if (EqualsNoCase(strName, "unit")) {
      header.strUnit = GetNodeText(element);
    } else if (EqualsNoCase(strName, "nullValue")) {
      header.strNullValue = GetNodeText(element);
    } else if (EqualsNoCase(strName, "maxIndex")) {
      std::string strText = GetNodeText(element);  // the trimmed view below points into it
      header.strMaxIndex = CNumberRules::RemoveCommas(TrimWhitespace(strText));
      header.strMaxIndexUom = std::string(TrimWhitespace(FindLastAttribute(element, "uom").value()));
    }
  }
  return header;
}

// The whole number at or below dValue, as a start index.
std::string WholeBelow(double dValue) { return CNumberRules::FixedText(std::floor(dValue), 0).value_or("0"); }

std::string Fill3(std::string strText, std::string_view strFirst, std::string_view strSecond, std::string_view strThird) {
  ReplaceAll(strText, "%3", strThird);
  return Fill(std::move(strText), strFirst, strSecond);
}

}  // namespace

// What the ticked curves' headers say: each curve's header in tick order, and the log's end index
// (the largest maxIndex, as the store wrote it, with its unit).
struct CLogHeaders {
  std::vector<CCurveHeader> arrCurves;
  std::optional<double> dEnd;
  std::string strEndText;
  std::string strEndUom;
};

// The rows a pass fetched: each data curve's samples (x in metres), and the last index received.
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
  if (report.status = ReadHeaders(selection, headers, report); !report.status.IsOk()) return report;

  std::vector<CCurveRef> arrDataCurves;
  // Curves are keyed by mnemonic in the database well: a log that lists one mnemonic twice (it
  // happens in real data) would have the second curve's values replace the first's. The first
  // keeps the row; the second is left out, and the report says so.
  std::vector<bool> arrLeftOut(selection.arrCurves.size(), false);
  for (size_t n = 0; n < selection.arrCurves.size(); ++n) {
    const CCurveRef& curve = selection.arrCurves[n];
    for (size_t k = 0; k < n && !arrLeftOut[n]; ++k)
      if (!arrLeftOut[k] && selection.arrCurves[k].strMnemonic == curve.strMnemonic) {
        arrLeftOut[n] = true;
        report.arrLines.push_back(Fill3(kText::kLogMnemonicTwice, curve.strMnemonic, curve.strUid,
                                        selection.arrCurves[k].strUid));
      }
    if (curve.bHasUid && !arrLeftOut[n]) arrDataCurves.push_back(curve);
  }
  CLogRows rows;
  rows.arrSamples.resize(arrDataCurves.size());
  // The mark is where to start looking; a curve that holds less than it says is filled from what
  // it holds, unless the operator chose where to start.
  double dFrom = progress.LogMark();
  if (!arrDataCurves.empty() && !progress.LogMarkChosen()) {
    CResult<double> held = HeldUpTo(strUWI, selection, arrDataCurves, headers, dFrom, report);
    if (!held.IsOk()) {
      report.status = held.Status();
      return report;
    }
    dFrom = held.Value();
  }
  if (!arrDataCurves.empty() && headers.dEnd && *headers.dEnd > dFrom) {
    // From a little behind (the lag) to the end index.
    if (report.status = FetchRows(selection, arrDataCurves, headers, StartIndex(dFrom, progress.Lag()), rows, report);
        !report.status.IsOk())
      return report;
  }

  MakeCurveRows(selection, strUWI, headers, arrLeftOut, report);
  CCrashPoint::Reach("curve-rows-made");

  // A pass that brought no row writes no block and leaves the mark.
  if (report.nRowsReceived == 0 || !rows.dLast) return report;
  if (report.status = WriteCurveSamples(strUWI, arrDataCurves, rows.arrSamples, report); !report.status.IsOk())
    return report;
  CCrashPoint::Reach("log-written");
  report.bMarkMoved = true;
  report.status = progress.SaveLogMark(m_profile, *rows.dLast);
  CCrashPoint::Reach("log-marked");
  return report;
}

std::string CLogImporter::StartIndex(double dFrom, double dLag) {
  return WholeBelow(dFrom > 0 ? std::max(dFrom - dLag, 0.0) : dFrom);
}

CResult<double> CLogImporter::HeldUpTo(const std::string& strUWI, const CImportSelection& selection,
                                       const std::vector<CCurveRef>& arrDataCurves, const CLogHeaders& headers,
                                       double dMark, CLogImportReport& report) {
  // The blocks hold metres; the mark is in the log's index unit, which the headers give.
  std::optional<double> dFactor = CDepthUnit::MetresPerUnit(headers.strEndUom.empty() ? "m" : headers.strEndUom);
  if (!dFactor) return dMark;  // the data answer refuses such a unit with its own line
  CTargetHoldings holdings(m_database);
  double dFrom = dMark;
  std::optional<double> dDeepestHeld;
  for (const CCurveRef& curve : arrDataCurves) {
    CResult<CCurveHolding> holding = holdings.Curve(strUWI, curve.strMnemonic);
    if (!holding.IsOk()) return holding.Status();
    if (!holding.Value().bRow) {
      // No pass ever wrote this curve into this well (another database well, a curve ticked later).
      if (dMark <= CFollowProgress::kNothingFetched) continue;
      report.arrLines.push_back(Fill(kText::kLogCurveHoldsNothing, curve.strMnemonic, CFollowProgress::Text(dMark)));
      dFrom = CFollowProgress::kNothingFetched;
    } else if (holding.Value().extent) {
      double dHeld = holding.Value().extent->dLast / *dFactor;
      dDeepestHeld = std::max(dDeepestHeld.value_or(dHeld), dHeld);
    }
  }
  // A curve's values may end before the log's (nulls at the bottom), so one curve ending early
  // proves nothing; all of them ending before the mark means the mark is ahead of the database (a
  // settings file from elsewhere, a database put back). The tolerance covers the way back from
  // metres.
  if (dDeepestHeld && *dDeepestHeld < dMark - 1e-9 * std::max(1.0, std::fabs(dMark))) {
    // Back from metres the depth carries rounding noise: two decimals say it.
    report.arrLines.push_back(Fill3(kText::kLogCurvesHoldLess, selection.strLogUid,
                                    CNumberRules::FixedText(*dDeepestHeld, 2).value_or(""), CFollowProgress::Text(dMark)));
    dFrom = std::min(dFrom, *dDeepestHeld);
  }
  return dFrom;
}

CStatus CLogImporter::ReadHeaders(const CImportSelection& selection, CLogHeaders& headers, CLogImportReport& report) {
  // The end index is the largest maxIndex given; stores leave maxIndex out for a curve without
  // data, which is no end index.
  for (const CCurveRef& curve : selection.arrCurves) {
    report.arrCurves.push_back({curve.strMnemonic, 0, CStatus::Ok()});
    std::string strQuery = LogOpen(selection) + "<logCurveInfo uid='" + XmlEscapeValue(curve.strUid) + "'><mnemonic>" +
                           XmlEscapeValue(curve.strMnemonic) +
                           "</mnemonic><unit/><nullValue/><minIndex/><maxIndex/><columnIndex/><curveDescription/>"
                           "<typeLogData/></logCurveInfo></log></logs>";
    ++report.nRequests;
    CResult<CQueryAnswer> answer = m_store.GetFromStore("log", strQuery, EReturnElements::Requested);
    if (!answer.IsOk()) return answer.Status();
    CResult<CNodeList> elements = answer.Value().document.SelectNodes("//logs/log/logCurveInfo/*");
    if (!elements.IsOk()) return elements.Status();
    CCurveHeader header = ReadCurveHeader(elements.Value());
    if (std::optional<double> d = CNumberRules::StoreNumber(header.strMaxIndex); d && (!headers.dEnd || *d > *headers.dEnd)) {
      headers.dEnd = *d;
      headers.strEndText = header.strMaxIndex;
      headers.strEndUom = header.strMaxIndexUom;
    }
    headers.arrCurves.push_back(std::move(header));
  }
  return CStatus::Ok();
}

CStatus CLogImporter::FetchRows(const CImportSelection& selection, const std::vector<CCurveRef>& arrDataCurves,
                                const CLogHeaders& headers, std::string strStart, CLogRows& rows,
                                CLogImportReport& report) {
  // Asked again from the last index received while a capped answer leaves rows out. The start
  // index is inclusive, so the boundary row comes twice and is dropped the second time.
  std::string strCurveList;
  for (const CCurveRef& curve : arrDataCurves)
    strCurveList += "<logCurveInfo uid='" + XmlEscapeValue(curve.strUid) + "'><mnemonic>" +
                    XmlEscapeValue(curve.strMnemonic) + "</mnemonic></logCurveInfo>";
  std::optional<double> dFactor;
  int nSkippedValues = 0;
  for (int nAnswer = 0;; ++nAnswer) {
    if (nAnswer >= kMaxDataRequests)
      return CStatus::Error("store", "the store kept answering with more rows; nothing was written");
    std::string strQuery = LogOpen(selection) + "<startIndex>" + XmlEscapeValue(strStart) + "</startIndex><endIndex>" +
                           XmlEscapeValue(headers.strEndText) + "</endIndex>" + strCurveList +
                           "<logData><data/></logData></log></logs>";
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
    if (!TakeRows(data.Value(), *dFactor, rows, report) || !rows.dLast || *rows.dLast >= *headers.dEnd) break;
    strStart = rows.strLastText;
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

bool CLogImporter::TakeRows(const CLogDataAnswer& data, double dFactor, CLogRows& rows, CLogImportReport& report) {
  bool bNewRow = false;
  for (const CLogRow& row : data.Rows()) {
    if (rows.dLast && row.dIndex <= *rows.dLast) continue;  // the boundary row asked again
    bNewRow = true;
    ++report.nRowsReceived;
    double dX = row.dIndex * dFactor;
    for (size_t k = 0; k < rows.arrSamples.size(); ++k)
      if (row.arrValues[k]) rows.arrSamples[k].push_back({dX, *row.arrValues[k]});
  }
  // Rows come in ascending index; the last new one is where the next answer starts.
  for (const CLogRow& row : data.Rows())
    if (!rows.dLast || row.dIndex > *rows.dLast) {
      rows.dLast = row.dIndex;
      rows.strLastText = row.strIndexText;
    }
  return bNewRow;
}

void CLogImporter::MakeCurveRows(const CImportSelection& selection, const std::string& strUWI,
                                 const CLogHeaders& headers, const std::vector<bool>& arrLeftOut,
                                 CLogImportReport& report) {
  for (size_t n = 0; n < selection.arrCurves.size(); ++n) {
    if (arrLeftOut[n]) continue;
    CStatus status = EnsureCurveHeader(strUWI, selection.arrCurves[n].strMnemonic, headers.arrCurves[n].strUnit,
                                       headers.arrCurves[n].strNullValue, report);
    if (!status.IsOk()) {
      report.arrCurves[n].status = status;
      report.arrLines.push_back(Fill(kText::kLogCurveRowNotMade, selection.arrCurves[n].strMnemonic, status.ToString()));
    }
  }
}

CStatus CLogImporter::EnsureCurveHeader(const std::string& strUWI, const std::string& strMnemonic,
                                        const std::string& strUnit, const std::string& strNullValue,
                                        CLogImportReport& report) {
  double dNull = kDefaultNullValue;
  if (!TrimWhitespace(strNullValue).empty()) {
    if (std::optional<double> d = CNumberRules::StoreNumber(strNullValue, true))
      dNull = *d;
    else
      report.arrLines.push_back(Fill(kText::kLogNullValueNotNumber, strMnemonic, strNullValue));
  }
  CDigitalCurveSet curve;
  curve.m_pDatabase = &m_database;
  curve.m_bFetchLongBinary = false;  // the block is not touched here
  curve.FilterByKey(strUWI, strMnemonic);
  CStatus status = curve.Open();
  if (!status.IsOk()) return status;
  if (curve.IsEOF()) {
    if (status = curve.AddNew(); !status.IsOk()) return status;
    curve.m_strUWI = strUWI;
    curve.m_strID = strMnemonic;
    curve.m_strUnits = strUnit;
    curve.m_strDepthUnits = "m";
    CNumberText nullValue;
    (void)nullValue.Init(dNull, 2);
    curve.m_numNullValue = nullValue;
    return curve.Update();
  }
  if (!curve.m_numNullValue.IsEmpty()) return CStatus::Ok();
  if (status = curve.Edit(); !status.IsOk()) return status;
  (void)curve.m_numNullValue.Init(dNull, 5);
  return curve.Update();
}

CStatus CLogImporter::WriteCurveSamples(const std::string& strUWI, const std::vector<CCurveRef>& arrCurves,
                                        const std::vector<std::vector<CXYSample>>& arrSamples,
                                        CLogImportReport& report) {
  for (size_t k = 0; k < arrCurves.size() && k < arrSamples.size(); ++k) {
    if (arrSamples[k].empty()) continue;
    const std::string& strMnemonic = arrCurves[k].strMnemonic;
    auto result = std::find_if(report.arrCurves.begin(), report.arrCurves.end(),
                               [&](const CCurveImportResult& r) { return r.strMnemonic == strMnemonic && r.status.IsOk(); });
    auto fail = [&](const std::string& strLine) {
      report.arrLines.push_back(strLine);
      CStatus status = CStatus::Error("curve " + strMnemonic, strLine);
      if (result != report.arrCurves.end()) result->status = status;
      return status;
    };
    CDigitalCurveSet curve;
    curve.m_pDatabase = &m_database;
    curve.FilterByKey(strUWI, strMnemonic);
    CStatus status = curve.Open();
    if (!status.IsOk()) return fail(Fill(kText::kLogSamplesNotWritten, strMnemonic, status.ToString()));
    if (curve.IsEOF()) return fail(Fill(kText::kLogCurveRowMissing, strMnemonic));
    if (status = curve.Edit(); !status.IsOk())
      return fail(Fill(kText::kLogSamplesNotWritten, strMnemonic, status.ToString()));
    if (!curve.m_xyDigits.MergeSorted(arrSamples[k]))
      return fail(Fill(kText::kLogSamplesNotWritten, strMnemonic, "out of memory"));
    curve.SetFieldNull(&curve.m_xyDigits, curve.m_xyDigits.GetCount() == 0);
    curve.SetFieldDirty(&curve.m_xyDigits, true);
    if (status = curve.Update(); !status.IsOk())
      return fail(Fill(kText::kLogSamplesNotWritten, strMnemonic, status.ToString()));
    if (result != report.arrCurves.end()) result->nSamplesWritten += static_cast<int>(arrSamples[k].size());
    CCrashPoint::Reach("curve-written");
  }
  return CStatus::Ok();
}
