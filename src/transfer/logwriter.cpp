#include "transfer/logwriter.h"

#include <algorithm>
#include <cmath>

#include "common/crashpoint.h"
#include "common/numberrules.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "db/curveblockwriter.h"
#include "db/digitalcurveset.h"
#include "db/dynadatabase.h"
#include "transfer/blockmemo.h"
#include "transfer/depthunit.h"
#include "transfer/followprogress.h"
#include "transfer/logtextfill.h"
#include "transfer/targetholdings.h"

namespace {

// What the block memo keeps of a block just written: its extent, or nothing once it is empty.
void NoteBlock(CBlockMemo& blocks, const std::string& strUWI, const std::string& strMnemonic,
               const CBlockWritten& written) {
  if (written.dFirst && written.dLast)
    blocks.Note(strUWI, strMnemonic, written.nBytes, {*written.dFirst, *written.dLast});
  else
    blocks.Forget(strUWI, strMnemonic);
}

}  // namespace

int CLogBatchWritten::Samples() const {
  int nSamples = 0;
  for (const CCurveWritten& curve : arrCurves) nSamples += curve.nSamples;
  return nSamples;
}

void CLogWriter::TakeCurves(const CImportSelection& selection, std::vector<std::string>& arrLines) {
  m_strLogUid = selection.strLogUid;
  m_arrTicked = selection.arrCurves;
  m_arrLeftOut.assign(m_arrTicked.size(), false);
  m_arrDataCurves.clear();
  m_mapNullValues.clear();
  // Curves are keyed by mnemonic in the database well: a log that lists one mnemonic twice (it
  // happens in real data) would have the second curve's values replace the first's.
  for (size_t n = 0; n < m_arrTicked.size(); ++n) {
    const CCurveRef& curve = m_arrTicked[n];
    for (size_t k = 0; k < n && !m_arrLeftOut[n]; ++k)
      if (!m_arrLeftOut[k] && m_arrTicked[k].strMnemonic == curve.strMnemonic) {
        m_arrLeftOut[n] = true;
        arrLines.push_back(Fill3(kText::kLogMnemonicTwice, curve.strMnemonic, curve.strUid, m_arrTicked[k].strUid));
      }
    if (m_arrLeftOut[n]) continue;
    if (auto found = selection.mapNullValues.find(curve.strMnemonic); found != selection.mapNullValues.end())
      m_mapNullValues[curve.strMnemonic] = found->second;
    if (curve.bHasUid) m_arrDataCurves.push_back(curve);
  }
}

double CLogWriter::NullValueOf(const std::string& strMnemonic) const {
  auto found = m_mapNullValues.find(strMnemonic);
  if (found == m_mapNullValues.end()) return kDefaultNullValue;
  return CNumberRules::StoreNumber(found->second, true).value_or(kDefaultNullValue);
}

std::vector<CStatus> CLogWriter::MakeCurveRows(const std::map<std::string, std::string>& mapUnits,
                                               std::vector<std::string>& arrLines) {
  std::vector<CStatus> arrStatus(m_arrTicked.size(), CStatus::Ok());
  for (size_t n = 0; n < m_arrTicked.size(); ++n) {
    if (m_arrLeftOut[n]) continue;
    const std::string& strMnemonic = m_arrTicked[n].strMnemonic;
    auto unit = mapUnits.find(strMnemonic);
    auto nullValue = m_mapNullValues.find(strMnemonic);
    arrStatus[n] = MakeCurveRow(m_database, m_strUWI, strMnemonic, unit != mapUnits.end() ? unit->second : std::string(),
                                nullValue != m_mapNullValues.end() ? nullValue->second : std::string(), arrLines);
    if (!arrStatus[n].IsOk())
      arrLines.push_back(Fill(kText::kLogCurveRowNotMade, strMnemonic, arrStatus[n].ToString()));
  }
  CCrashPoint::Reach("curve-rows-made");
  return arrStatus;
}

CStatus CLogWriter::MakeCurveRow(CDynaDatabase& database, const std::string& strUWI, const std::string& strMnemonic,
                                 const std::string& strUnit, const std::string& strNullValue,
                                 std::vector<std::string>& arrLines) {
  double dNull = kDefaultNullValue;
  if (!TrimWhitespace(strNullValue).empty()) {
    if (std::optional<double> d = CNumberRules::StoreNumber(strNullValue, true))
      dNull = *d;
    else
      arrLines.push_back(Fill(kText::kLogNullValueNotNumber, strMnemonic, strNullValue));
  }
  CDigitalCurveSet curve;
  curve.m_pDatabase = &database;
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

CResult<double> CLogWriter::HeldUpTo(const std::vector<CCurveRef>& arrCurves, const std::string& strIndexUom,
                                     double dMark, std::vector<std::string>& arrLines) {
  if (dMark <= CFollowProgress::kNothingFetched) return dMark;  // everything is fetched anyway
  // The blocks hold metres; the mark is in the log's index unit.
  std::optional<double> dFactor = CDepthUnit::MetresPerUnit(strIndexUom.empty() ? "m" : strIndexUom);
  if (!dFactor) return dMark;  // the data answer refuses such a unit with its own line
  CTargetHoldings holdings(m_database);
  std::optional<double> dFurthestHeld;
  bool bCurveWithoutRow = false;
  for (const CCurveRef& curve : arrCurves) {
    CResult<CCurveHolding> holding = holdings.Curve(m_strUWI, curve.strMnemonic, &m_progress.Blocks());
    if (!holding.IsOk()) return holding.Status();
    if (!holding.Value().bRow) {
      // No pass ever wrote this curve into this well (another database well, a curve ticked later).
      arrLines.push_back(Fill(kText::kLogCurveHoldsNothing, curve.strMnemonic, CFollowProgress::Text(dMark)));
      bCurveWithoutRow = true;
    } else if (holding.Value().extent) {
      // A block is sorted by depth: an upward log's furthest sample is its first.
      const CCurveExtent& extent = *holding.Value().extent;
      double dHeld = (m_direction.IsDecreasing() ? extent.dFirst : extent.dLast) / *dFactor;
      dFurthestHeld = dFurthestHeld ? m_direction.Furthest(*dFurthestHeld, dHeld) : dHeld;
    }
  }
  if (bCurveWithoutRow) return CFollowProgress::kNothingFetched;
  // A curve's values may end before the log's (nulls at the end), so one curve ending early
  // proves nothing; all of them ending before the mark means the mark is ahead of the database (a
  // settings file from elsewhere, a database put back). The tolerance covers the way back from
  // metres.
  const double dTolerance = 1e-9 * std::max(1.0, std::fabs(dMark));
  if (dFurthestHeld &&
      m_direction.Beyond(dMark, *dFurthestHeld + (m_direction.IsDecreasing() ? -dTolerance : dTolerance))) {
    // Back from metres the depth carries rounding noise: two decimals say it.
    arrLines.push_back(Fill3(kText::kLogCurvesHoldLess, m_strLogUid,
                             CNumberRules::FixedText(*dFurthestHeld, 2).value_or(""), CFollowProgress::Text(dMark)));
    return *dFurthestHeld;
  }
  return dMark;
}

CLogBatchWritten CLogWriter::Write(const CLogBatch& batch) {
  CLogBatchWritten result;
  CCurveBlockWriter writer(m_database);
  auto fail = [&](const std::string& strMnemonic, const std::string& strLine) {
    result.arrLines.push_back(strLine);
    result.strFailedCurve = strMnemonic;
    result.status = CStatus::Error("curve " + strMnemonic, strLine);
    return result;
  };
  auto failed = [&](const std::string& strMnemonic, bool bRowMissing, const CStatus& status) {
    return fail(strMnemonic, bRowMissing ? Fill(kText::kLogCurveRowMissing, strMnemonic)
                                         : Fill(kText::kLogSamplesNotWritten, strMnemonic, status.ToString()));
  };
  // The database first: every curve's samples, then the ranges the store replaced.
  for (const CCurveSamples& curve : batch.arrCurves) {
    if (curve.arrSamples.empty()) continue;
    bool bRowMissing = false;
    CResult<CBlockWritten> written = writer.Merge(m_strUWI, curve.strMnemonic, curve.arrSamples, &bRowMissing);
    if (bRowMissing || !written.IsOk()) return failed(curve.strMnemonic, bRowMissing, written.Status());
    NoteBlock(m_progress.Blocks(), m_strUWI, curve.strMnemonic, written.Value());
    result.arrCurves.push_back({curve.strMnemonic, static_cast<int>(curve.arrSamples.size())});
    CCrashPoint::Reach("curve-written");
  }
  for (const CReplacedRange& range : batch.arrReplaced) {
    bool bRowMissing = false;
    CResult<CBlockWritten> written = writer.Replace(m_strUWI, range.strMnemonic, range.dFromMetres, range.dToMetres,
                                                    range.arrSamples, &bRowMissing);
    if (bRowMissing || !written.IsOk()) return failed(range.strMnemonic, bRowMissing, written.Status());
    // The block changed inside, not only at its end: the memo reads it again when asked.
    m_progress.Blocks().Forget(m_strUWI, range.strMnemonic);
    ++result.nReplaced;
  }
  result.bDatabaseTookAll = true;
  if (!batch.arrCurves.empty() || !batch.arrReplaced.empty()) CCrashPoint::Reach("log-written");
  for (const CCurveSamples& curve : batch.arrCurves)
    for (CNewGap& gap : m_progress.Gaps().Take(m_strUWI, curve.strMnemonic, curve.arrSamples,
                                               NullValueOf(curve.strMnemonic), m_direction.IsDecreasing())) {
      result.arrLines.push_back(Fill3(kText::kLogNewGap, gap.strMnemonic, CNumberRules::FixedText(gap.dFrom, 2).value_or(""),
                                      CNumberRules::FixedText(gap.dTo, 2).value_or("")));
      result.arrNewGaps.push_back(std::move(gap));
    }
  // Then the mark: a kill before it loses nothing, the rows are asked again and merge to the same
  // bytes.
  if (batch.dMark) {
    CStatus status = m_progress.SaveLogMark(m_profile, *batch.dMark);
    CCrashPoint::Reach("log-marked");
    result.bMarkSaved = status.IsOk();
    if (!status.IsOk()) {
      result.arrLines.push_back(Fill(kText::kLogMarkNotSaved, m_strLogUid, status.ToString()));
      result.status = status;
    }
  }
  return result;
}
