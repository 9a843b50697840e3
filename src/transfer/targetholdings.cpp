/*
 * Reads from the database what a transfer target already holds of a curve or a survey. Curve can
 * consult a memo keyed by the DIGITS block's byte length, then cuts the block's first and last
 * samples with substr and reads their doubles as the range's ends. It falls back to
 * CurveFromWholeBlock when the length read or the cutting query fails. DeepestStation asks the
 * survey point table for its largest measured depth.
 */
#include "transfer/targetholdings.h"

#include <memory>

#include "common/numberrules.h"
#include "db/curveblocklength.h"
#include "db/digitalcurveset.h"
#include "db/dynadatabase.h"
#include "db/odbcstatement.h"
#include "db/xybinary.h"


CResult<CCurveHolding> CTargetHoldings::Curve(const std::string& strUWI, const std::string& strMnemonic,
                                              CBlockMemo* pMemo) {
  std::optional<size_t> nBytes;
  if (pMemo != nullptr) {
    CResult<std::optional<size_t>> length = ReadCurveBlockLength(m_database, strUWI, strMnemonic);
    // A failed length read is no error here: the whole block is read instead, and nothing is noted
    // in the memo.
    if (!length.IsOk()) return CurveFromWholeBlock(strUWI, strMnemonic);
    if (!length.Value()) return CCurveHolding{};  // no row
    nBytes = *length.Value();
    // An empty block has a row but no samples, so it has no range.
    if (*nBytes == 0) return CCurveHolding{true, std::nullopt};
    // A memo hit gives the range noted for this exact length; a block whose length changed misses
    // and is read again.
    if (std::optional<CCurveExtent> extent = pMemo->Find(strUWI, strMnemonic, *nBytes)) return CCurveHolding{true, extent};
  }
  // The first and the last 16 bytes of the block: both test databases cut binary values with
  // substr; a database that cannot is asked for the whole block instead.
  CODBCStatement statement(m_database);
  CStatus status = statement.Allocate();
  if (status.IsOk())
    status = statement.Execute(
        "SELECT substr(DIGITS, 1, 16), substr(DIGITS, length(DIGITS) - 15, 16), length(DIGITS) FROM LV_DIGITAL_CURVE "
        "WHERE UWI = ? AND ID = ?",
        {CSqlParam::Text(strUWI), CSqlParam::Text(strMnemonic)});
  // Only a failure to allocate or execute falls back to the whole block; a failing fetch or column
  // read below is returned as an error.
  if (!status.IsOk()) return CurveFromWholeBlock(strUWI, strMnemonic);
  CResult<bool> row = statement.Fetch(SQL_FETCH_NEXT, 0);
  if (!row.IsOk()) return row.Status();
  CCurveHolding holding;
  holding.bRow = row.Value();
  if (!holding.bRow) return holding;
  std::string strLength;
  bool bLengthNull = true;
  if (status = statement.GetText(3, strLength, bLengthNull); !status.IsOk()) return status;
  std::unique_ptr<unsigned char[]> pFirst, pLast;
  size_t nFirst = 0, nLast = 0;
  bool bFirstNull = true, bLastNull = true;
  if (status = statement.GetBinary(1, pFirst, nFirst, bFirstNull); !status.IsOk()) return status;
  if (status = statement.GetBinary(2, pLast, nLast, bLastNull); !status.IsOk()) return status;
  // A range is taken only when both cuts are non-null and exactly one sample long; otherwise the
  // row exists with no extent.
  if (!bFirstNull && !bLastNull && nFirst == CXYBinary::kSampleSize && nLast == CXYBinary::kSampleSize)
    holding.extent = CCurveExtent{CXYBinary::ReadDouble(pFirst.get()), CXYBinary::ReadDouble(pLast.get())};
  // Noted under the length read with the range, so a block changed in between is read again.
  long nReadBytes = bLengthNull ? 0 : CNumberRules::StoreInteger(strLength).value_or(0);
  // A null, unparsable or zero length notes nothing, so the next call reads the block again.
  if (pMemo != nullptr && holding.extent && nReadBytes > 0)
    pMemo->Note(strUWI, strMnemonic, static_cast<size_t>(nReadBytes), *holding.extent);
  return holding;
}

// Reads the whole block through the record set and takes its first and last X as the range; unlike
// Curve, it never notes the memo.
CResult<CCurveHolding> CTargetHoldings::CurveFromWholeBlock(const std::string& strUWI, const std::string& strMnemonic) {
  CDigitalCurveSet curve;
  curve.m_pDatabase = &m_database;
  curve.FilterByKey(strUWI, strMnemonic);
  CStatus status = curve.Open();
  if (!status.IsOk()) return status;
  CCurveHolding holding;
  holding.bRow = !curve.IsEOF();
  // A row whose block holds no samples keeps bRow true with no extent.
  if (holding.bRow && curve.m_xyDigits.GetCount() > 0)
    holding.extent = CCurveExtent{curve.m_xyDigits.GetX(0), curve.m_xyDigits.GetX(curve.m_xyDigits.GetCount() - 1)};
  return holding;
}

CResult<std::optional<double>> CTargetHoldings::DeepestStation(const std::string& strUWI,
                                                               const std::string& strSurveyID) {
  CODBCStatement statement(m_database);
  CStatus status = statement.Allocate();
  if (status.IsOk())
    status = statement.Execute(
        "SELECT MAX(MEASURED_DEPTH) FROM LV_DIRECTIONAL_SURVEY_POINT WHERE UWI = ? AND DIR_SURVEY_ID = ?",
        {CSqlParam::Text(strUWI), CSqlParam::Text(strSurveyID)});
  if (!status.IsOk()) return status;
  CResult<bool> row = statement.Fetch(SQL_FETCH_NEXT, 0);
  if (!row.IsOk()) return row.Status();
  if (!row.Value()) return std::optional<double>();
  std::string strText;
  bool bNull = true;
  if (status = statement.GetText(1, strText, bNull); !status.IsOk()) return status;
  // A NULL MAX means the survey has no station, the same answer as no row.
  if (bNull) return std::optional<double>();
  return CNumberRules::StoreNumber(strText, true);
}
