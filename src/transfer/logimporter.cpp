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

std::string NumberText(double dValue, int nDecimals) {
  return CNumberRules::FixedText(dValue, nDecimals).value_or("0");
}

}  // namespace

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

  // Headers: unit, null value and end index of every ticked curve. The end index is the largest
  // maxIndex given; stores leave maxIndex out for a curve without data, which is no end index.
  std::vector<CCurveHeader> arrHeaders;
  std::vector<CCurveRef> arrDataCurves;
  std::optional<double> dEnd;
  std::string strEndText;
  std::string strHeaderUom;
  for (const CCurveRef& curve : selection.arrCurves) {
    report.arrCurves.push_back({curve.strMnemonic, 0, CStatus::Ok()});
    if (curve.bHasUid) arrDataCurves.push_back(curve);
    std::string strQuery = LogOpen(selection) + "<logCurveInfo uid='" + XmlEscapeValue(curve.strUid) + "'><mnemonic>" +
                           XmlEscapeValue(curve.strMnemonic) +
                           "</mnemonic><unit/><nullValue/><minIndex/><maxIndex/><columnIndex/><curveDescription/>"
                           "<typeLogData/></logCurveInfo></log></logs>";
    ++report.nRequests;
    CResult<CQueryAnswer> answer = m_store.GetFromStore("log", strQuery, EReturnElements::Requested);
    if (!answer.IsOk()) {
      report.status = answer.Status();
      return report;
    }
    CResult<CNodeList> elements = answer.Value().document.SelectNodes("//logs/log/logCurveInfo/*");
    if (!elements.IsOk()) {
      report.status = elements.Status();
      return report;
    }
    CCurveHeader header;
    for (pugi::xml_node element : elements.Value()) {
      std::string_view strName = LocalName(element.name());
      if (EqualsNoCase(strName, "unit")) {
        header.strUnit = GetNodeText(element);
      } else if (EqualsNoCase(strName, "nullValue")) {
        header.strNullValue = GetNodeText(element);
      } else if (EqualsNoCase(strName, "maxIndex")) {
        header.strMaxIndex.clear();
        std::string strText = GetNodeText(element);  // the trimmed view below points into it
        for (char c : TrimWhitespace(strText))
          if (c != ',') header.strMaxIndex += c;
        header.strMaxIndexUom.clear();
        for (pugi::xml_attribute attribute : element.attributes())
          if (EqualsNoCase(attribute.name(), "uom")) header.strMaxIndexUom = std::string(TrimWhitespace(attribute.value()));
      }
    }
    if (std::optional<double> d = CNumberRules::StoreNumber(header.strMaxIndex); d && (!dEnd || *d > *dEnd)) {
      dEnd = *d;
      strEndText = header.strMaxIndex;
      strHeaderUom = header.strMaxIndexUom;
    }
    arrHeaders.push_back(std::move(header));
  }

  // Data: from a little behind the mark (the lag) to the end index, asked again from the last
  // index received while a capped answer leaves rows out. The start index is inclusive, so the
  // boundary row comes twice and is dropped the second time.
  std::vector<std::vector<CXYSample>> arrSamples(arrDataCurves.size());
  std::optional<double> dLast;
  std::string strLastText;
  double dMark = progress.LogMark();
  if (!arrDataCurves.empty() && dEnd && *dEnd > dMark) {
    std::string strCurveList;
    for (const CCurveRef& curve : arrDataCurves)
      strCurveList += "<logCurveInfo uid='" + XmlEscapeValue(curve.strUid) + "'><mnemonic>" +
                      XmlEscapeValue(curve.strMnemonic) + "</mnemonic></logCurveInfo>";
    double dStart = std::round(dMark);
    std::string strStart = NumberText(dMark, 0);
    if (dStart > 0) strStart = NumberText(std::max(dMark - progress.Lag(), 0.0), 0);

    std::optional<double> dFactor;
    int nSkippedValues = 0;
    for (int nAnswer = 0;; ++nAnswer) {
      if (nAnswer >= kMaxDataRequests) {
        report.status = CStatus::Error("store", "the store kept answering with more rows; nothing was written");
        return report;
      }
      std::string strQuery = LogOpen(selection) + "<startIndex>" + XmlEscapeValue(strStart) + "</startIndex><endIndex>" +
                             XmlEscapeValue(strEndText) + "</endIndex>" + strCurveList +
                             "<logData><data/></logData></log></logs>";
      ++report.nRequests;
      CResult<CQueryAnswer> answer = m_store.GetFromStore("log", strQuery, EReturnElements::Requested);
      if (!answer.IsOk()) {
        report.status = answer.Status();
        return report;
      }
      CResult<CLogDataAnswer> data = CLogDataAnswer::Read(answer.Value().document, arrDataCurves);
      if (!data.IsOk()) {
        report.status = data.Status();
        return report;
      }
      if (!dFactor) {
        // The first answer decides the unit of every index of the pass.
        std::string strUnit = data.Value().IndexUnit();
        if (strUnit.empty()) strUnit = strHeaderUom;
        if (strUnit.empty()) {
          report.arrLines.push_back(Fill(kText::kLogIndexUnitMissing, selection.strLogUid));
          strUnit = "m";
        }
        report.strIndexUnit = strUnit;
        dFactor = CDepthUnit::MetresPerUnit(strUnit);
        if (!dFactor) {
          std::string strLine = Fill(kText::kLogIndexUnitUnknown, selection.strLogUid, strUnit);
          report.arrLines.push_back(strLine);
          report.status = CStatus::Error("log " + selection.strLogUid, strLine);
          return report;
        }
        for (size_t k = 0; k < arrDataCurves.size(); ++k)
          if (!data.Value().CurveFound()[k])
            report.arrLines.push_back(Fill(kText::kLogCurveNotInAnswer, arrDataCurves[k].strMnemonic));
      }
      report.nRowsSkipped += data.Value().SkippedRows();
      nSkippedValues += data.Value().SkippedValues();
      bool bNewRow = false;
      for (const CLogRow& row : data.Value().Rows()) {
        if (dLast && row.dIndex <= *dLast) continue;  // the boundary row asked again
        bNewRow = true;
        ++report.nRowsReceived;
        double dX = row.dIndex * *dFactor;
        for (size_t k = 0; k < arrDataCurves.size(); ++k)
          if (row.arrValues[k]) arrSamples[k].push_back({dX, *row.arrValues[k]});
      }
      // Rows come in ascending index; the last new one is where the next answer starts.
      for (const CLogRow& row : data.Value().Rows())
        if (!dLast || row.dIndex > *dLast) {
          dLast = row.dIndex;
          strLastText = row.strIndexText;
        }
      if (!bNewRow || !dLast || *dLast >= *dEnd) break;
      strStart = strLastText;
    }
    if (report.nRowsSkipped > 0)
      report.arrLines.push_back(Fill(kText::kLogRowsSkipped, selection.strLogUid, std::to_string(report.nRowsSkipped)));
    if (nSkippedValues > 0)
      report.arrLines.push_back(Fill(kText::kLogValuesSkipped, selection.strLogUid, std::to_string(nSkippedValues)));
  }

  for (size_t n = 0; n < selection.arrCurves.size(); ++n) {
    CStatus status = EnsureCurveHeader(strUWI, selection.arrCurves[n].strMnemonic, arrHeaders[n].strUnit,
                                       arrHeaders[n].strNullValue, report);
    if (!status.IsOk()) {
      report.arrCurves[n].status = status;
      report.arrLines.push_back(Fill(kText::kLogCurveRowNotMade, selection.arrCurves[n].strMnemonic, status.ToString()));
    }
  }

  CCrashPoint::Reach("curve-rows-made");

  // A pass that brought no row writes no block and leaves the mark.
  if (report.nRowsReceived == 0 || !dLast) return report;
  CStatus status = WriteCurveSamples(strUWI, arrDataCurves, arrSamples, report);
  if (!status.IsOk()) {
    report.status = status;
    return report;
  }
  CCrashPoint::Reach("log-written");
  report.bMarkMoved = true;
  report.status = progress.SaveLogMark(m_profile, *dLast);
  CCrashPoint::Reach("log-marked");
  return report;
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
