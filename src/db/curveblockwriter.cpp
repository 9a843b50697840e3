/*
 * Writes samples into a curve's DIGITS block without locking the row. Each attempt reads the
 * block's length and the bytes it needs, builds the new bytes in memory and sends one UPDATE whose
 * WHERE also demands the length and bytes it read. One affected row means no other writer came
 * between; otherwise the attempt pauses and starts again, up to kMaxAttempts. Merge rewrites only
 * the tail the new samples reach, Replace rewrites the block without a range, and MergeWhole, used
 * when the join form is unknown, rewrites the whole block through the record set.
 */
#include "db/curveblockwriter.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <cstring>
#include <memory>
#include <vector>

#include "common/numberrules.h"
#include "common/textutil.h"
#include "db/curveblocklength.h"
#include "db/digitalcurveset.h"
#include "db/dynadatabase.h"
#include "db/odbcstatement.h"

namespace {

// Every statement binds UWI, then ID, to these two markers.
constexpr char kKey[] = " WHERE UWI = ? AND ID = ?";

// nBytes bytes of the block from byte nFrom (1-based, as SQL counts), and its first sample's bytes.
CStatus ReadStretch(CDynaDatabase& database, const std::string& strUWI, const std::string& strID, size_t nFrom,
                    size_t nBytes, std::vector<unsigned char>& arrFirst, std::vector<unsigned char>& arrStretch) {
  // Both substrings come from one row read, so the first sample and the stretch belong to one
  // version of the block; for a 160-byte block and a 64-byte stretch, nFrom is 97 and bytes 97 to
  // 160 are read.
  CODBCStatement statement(database);
  CStatus status = statement.Allocate();
  if (status.IsOk())
    status = statement.Execute("SELECT substr(DIGITS, 1, 16), substr(DIGITS, " + std::to_string(nFrom) + ", " +
                                   std::to_string(nBytes) + ") FROM LV_DIGITAL_CURVE" + kKey,
                               {CSqlParam::Text(strUWI), CSqlParam::Text(strID)});
  if (!status.IsOk()) return status;
  CResult<bool> row = statement.Fetch(SQL_FETCH_NEXT, 0);
  if (!row.IsOk()) return row.Status();
  if (!row.Value()) return CStatus::Error("DIGITS", "the curve row went away while its block was read");
  for (int nColumn : {1, 2}) {
    std::unique_ptr<unsigned char[]> pData;
    size_t nLength = 0;
    bool bNull = true;
    if (status = statement.GetBinary(nColumn, pData, nLength, bNull); !status.IsOk()) return status;
    std::vector<unsigned char>& arrOut = nColumn == 1 ? arrFirst : arrStretch;
    // A NULL column gives an empty vector; a stretch shorter than asked tells the caller the block
    // shrank.
    arrOut.assign(pData.get(), pData.get() + (bNull ? 0 : nLength));
  }
  return CStatus::Ok();
}

// The block's length in bytes (read without the value); an error, with *pbRowMissing set, when
// the curve has no row.
CResult<size_t> ReadLengthOfRow(CDynaDatabase& database, const std::string& strUWI, const std::string& strID,
                                bool* pbRowMissing) {
  CResult<std::optional<size_t>> length = ReadCurveBlockLength(database, strUWI, strID);
  if (!length.IsOk()) return length.Status();
  if (!length.Value()) {
    if (pbRowMissing != nullptr) *pbRowMissing = true;
    return CStatus::Error("DIGITS", "the curve has no row");
  }
  return *length.Value();
}

// Another writer changed the block since it was read: it is read again after a pause that grows
// and differs between writers, so two writers in step fall out of step.
void PauseBeforeTry(int nAttempt) {
  // Waits 500 µs times (attempt + 1) plus 0 to 999 µs from the thread id: attempt 0 waits 500 to
  // 1499 µs, attempt 2 waits 1500 to 2499 µs.
  std::this_thread::sleep_for(std::chrono::microseconds(
      500 * (nAttempt + 1) + std::hash<std::thread::id>{}(std::this_thread::get_id()) % 1000));
}

}  // namespace

CCurveBlockWriter::EJoin CCurveBlockWriter::JoinForm() const {
  const std::string& strDbms = m_database.DbmsName();
  if (EqualsNoCase(strDbms, "SQLite")) return EJoin::CastBlob;
  if (EqualsNoCase(strDbms, "PostgreSQL")) return EJoin::Bytea;
  return EJoin::Unknown;
}

CResult<CBlockWritten> CCurveBlockWriter::Merge(const std::string& strUWI, const std::string& strID,
                                                std::span<const CXYSample> arrSamples, bool* pbRowMissing) {
  if (pbRowMissing != nullptr) *pbRowMissing = false;
  EJoin eJoin = JoinForm();
  // Only SQLite and PostgreSQL have a join form here; any other database takes the whole-block
  // path.
  if (eJoin == EJoin::Unknown) return MergeWhole(strUWI, strID, arrSamples, pbRowMissing);
  double dLowest = 0.0;
  // With no samples the lowest x stays 0.0.
  for (size_t n = 0; n < arrSamples.size(); ++n) dLowest = n == 0 ? arrSamples[n].m_dX : std::min(dLowest, arrSamples[n].m_dX);
  // SQLite joins binary values as text (CAST brings the type back); PostgreSQL needs the bound
  // value typed to join it to bytea.
  const std::string strParam = eJoin == EJoin::Bytea ? "CAST(? AS BYTEA)" : "?";

  for (int nAttempt = 0; nAttempt < kMaxAttempts; ++nAttempt) {
    CResult<size_t> length = ReadLengthOfRow(m_database, strUWI, strID, pbRowMissing);
    if (!length.IsOk()) return length.Status();
    const size_t nBlock = length.Value();
    // The stretch of the block's end that the new samples reach into: from a sample below the
    // lowest new x (or the whole block), so the merge there places every sample as a merge into
    // the whole block would.
    size_t nStretch = std::min(nBlock, kFirstTailSamples * CXYBinary::kSampleSize);
    std::vector<unsigned char> arrFirst, arrStretch;
    // Grows the stretch eightfold until its first x lies below dLowest less the tolerance, or it
    // is the whole block; the block being sorted, every new sample then lands inside the stretch
    // and the kept prefix is untouched. A 64-byte stretch of a 1600-byte block whose first x is
    // too high grows to 512, then to 1600.
    for (;;) {
      if (nBlock == 0) break;
      CStatus status = ReadStretch(m_database, strUWI, strID, nBlock - nStretch + 1, nStretch, arrFirst, arrStretch);
      if (!status.IsOk()) return status;
      if (arrStretch.size() != nStretch) break;  // changed meanwhile: read again from the length
      if (nStretch == nBlock || CXYBinary::ReadDouble(arrStretch.data()) < dLowest - CXYBinary::kTolerance) break;
      nStretch = std::min(nBlock, nStretch * 8);
    }
    // The block changed length between the two reads: retry from a fresh length, without a pause,
    // using up an attempt.
    if (nBlock > 0 && arrStretch.size() != nStretch) continue;

    CXYBinary merged;
    if (!arrStretch.empty()) {
      auto pCopy = std::make_unique<unsigned char[]>(arrStretch.size());
      std::memcpy(pCopy.get(), arrStretch.data(), arrStretch.size());
      // Copies the stretch into a buffer the binary value owns; a refused adoption is reported as
      // a ragged block.
      if (!merged.AdoptData(std::move(pCopy), arrStretch.size()))
        return CStatus::Error("DIGITS", "the stored block is not whole 16-byte samples");
    }
    if (!merged.MergeSorted(arrSamples)) return CStatus::Error("DIGITS", "out of memory");
    // Bytes left in place before the stretch; the new length is these plus the merged stretch,
    // checked against kMaxLength before anything is written.
    const size_t nKept = nBlock - nStretch;
    CBlockWritten written;
    written.nBytes = nKept + merged.GetLength();
    if (written.nBytes > CXYBinary::kMaxLength) return CStatus::Error("DIGITS", "the block would pass its largest size");
    if (merged.GetCount() > 0) {
      // With a kept prefix the first x comes from the block's first sample, which the merge never
      // touches; the last x always comes from the merged stretch.
      written.dFirst = nKept > 0 ? CXYBinary::ReadDouble(arrFirst.data()) : merged.GetX(0);
      written.dLast = merged.GetX(merged.GetCount() - 1);
    }
    written.bChanged = merged.GetLength() != arrStretch.size() ||
                       std::memcmp(merged.GetData(), arrStretch.data(), arrStretch.size()) != 0;
    // Unchanged bytes skip the write, so a pass that brings nothing new costs no UPDATE.
    if (!written.bChanged) return written;

    const CSqlParam stretchParam = CSqlParam::Binary(merged.GetData(), merged.GetLength());
    std::string strSQL;
    std::vector<CSqlParam> arrParams;
    // An empty block (NULL or zero length) is replaced whole, and only if it is still empty.
    if (nBlock == 0) {
      strSQL = "UPDATE LV_DIGITAL_CURVE SET DIGITS = " + strParam + kKey + " AND (DIGITS IS NULL OR length(DIGITS) = 0)";
      arrParams = {stretchParam, CSqlParam::Text(strUWI), CSqlParam::Text(strID)};
    } else {
      // Keeps the first nKept bytes and appends the merged stretch; SQLite's || yields text, so
      // the result is cast back to BLOB.
      std::string strJoined = "substr(DIGITS, 1, " + std::to_string(nKept) + ") || " + strParam;
      if (eJoin == EJoin::CastBlob) strJoined = "CAST(" + strJoined + " AS BLOB)";
      // The guard: the length is still nBlock and bytes nKept+1 onward still equal the stretch
      // read; for nBlock 160 and nStretch 64 it compares bytes 97 to 160.
      strSQL = "UPDATE LV_DIGITAL_CURVE SET DIGITS = " + strJoined + kKey + " AND length(DIGITS) = " +
               std::to_string(nBlock) + " AND substr(DIGITS, " + std::to_string(nKept + 1) + ", " +
               std::to_string(nStretch) + ") = " + strParam;
      arrParams = {stretchParam, CSqlParam::Text(strUWI), CSqlParam::Text(strID),
                   CSqlParam::Binary(arrStretch.data(), arrStretch.size())};
    }
    long nRows = 0;
    if (CStatus status = m_database.ExecuteSQL(strSQL, arrParams, &nRows); !status.IsOk()) return status;
    // One row means the guard held; zero means another writer came first, so pause and try again.
    if (nRows == 1) return written;
    PauseBeforeTry(nAttempt);
  }
  return CStatus::Error("DIGITS", "the block kept changing while it was written; it is written again on the next pass");
}

CResult<CBlockWritten> CCurveBlockWriter::Replace(const std::string& strUWI, const std::string& strID, double dFrom,
                                                  double dTo, std::span<const CXYSample> arrSamples, bool* pbRowMissing) {
  if (pbRowMissing != nullptr) *pbRowMissing = false;
  // Reversed bounds are swapped, so (200, 100) means 100 to 200.
  if (dTo < dFrom) std::swap(dFrom, dTo);
  EJoin eJoin = JoinForm();
  // There is no whole-block fallback here: any database but PostgreSQL binds a plain marker.
  const std::string strParam = eJoin == EJoin::Bytea ? "CAST(? AS BYTEA)" : "?";
  for (int nAttempt = 0; nAttempt < kMaxAttempts; ++nAttempt) {
    CResult<size_t> length = ReadLengthOfRow(m_database, strUWI, strID, pbRowMissing);
    if (!length.IsOk()) return length.Status();
    const size_t nBlock = length.Value();
    std::vector<unsigned char> arrFirst, arrWhole;
    if (nBlock > 0) {
      // Reads the whole block; a short read means it changed after its length was read.
      CStatus status = ReadStretch(m_database, strUWI, strID, 1, nBlock, arrFirst, arrWhole);
      if (!status.IsOk()) return status;
      if (arrWhole.size() != nBlock) continue;  // changed meanwhile
    }
    // The samples kept: those outside the range, in their stored order (the block is sorted).
    CXYBinary replaced;
    // Drops samples inside the range widened by the tolerance at both ends: for 100 to 200 and
    // stored x 99, 150, 200, 250, only 99 and 250 stay when the tolerance is below 1.
    for (size_t nAt = 0; nAt + CXYBinary::kSampleSize <= arrWhole.size(); nAt += CXYBinary::kSampleSize) {
      double dX = CXYBinary::ReadDouble(arrWhole.data() + nAt);
      if (dX >= dFrom - CXYBinary::kTolerance && dX <= dTo + CXYBinary::kTolerance) continue;
      if (!replaced.Add(dX, CXYBinary::ReadDouble(arrWhole.data() + nAt + 8))) return CStatus::Error("DIGITS", "out of memory");
    }
    if (!replaced.MergeSorted(arrSamples)) return CStatus::Error("DIGITS", "out of memory");
    CBlockWritten written;
    written.nBytes = replaced.GetLength();
    if (written.nBytes > CXYBinary::kMaxLength) return CStatus::Error("DIGITS", "the block would pass its largest size");
    if (replaced.GetCount() > 0) {
      written.dFirst = replaced.GetX(0);
      written.dLast = replaced.GetX(replaced.GetCount() - 1);
    }
    // memcmp is skipped for an empty old block, where only the lengths can differ.
    written.bChanged = replaced.GetLength() != arrWhole.size() ||
                       (!arrWhole.empty() && std::memcmp(replaced.GetData(), arrWhole.data(), arrWhole.size()) != 0);
    if (!written.bChanged) return written;
    // An empty block is written as NULL, as MergeWhole leaves it.
    const bool bEmpty = replaced.GetCount() == 0;
    std::string strSQL = "UPDATE LV_DIGITAL_CURVE SET DIGITS = " + (bEmpty ? std::string("NULL") : strParam) + kKey;
    std::vector<CSqlParam> arrParams;
    if (!bEmpty) arrParams.push_back(CSqlParam::Binary(replaced.GetData(), replaced.GetLength()));
    arrParams.push_back(CSqlParam::Text(strUWI));
    arrParams.push_back(CSqlParam::Text(strID));
    // The guard compares the whole stored value with the bytes read, not just a stretch.
    if (nBlock == 0) {
      strSQL += " AND (DIGITS IS NULL OR length(DIGITS) = 0)";
    } else {
      strSQL += " AND length(DIGITS) = " + std::to_string(nBlock) + " AND DIGITS = " + strParam;
      arrParams.push_back(CSqlParam::Binary(arrWhole.data(), arrWhole.size()));
    }
    long nRows = 0;
    if (CStatus status = m_database.ExecuteSQL(strSQL, arrParams, &nRows); !status.IsOk()) return status;
    if (nRows == 1) return written;
    PauseBeforeTry(nAttempt);
  }
  return CStatus::Error("DIGITS", "the block kept changing while a replaced range was written");
}

CResult<CBlockWritten> CCurveBlockWriter::MergeWhole(const std::string& strUWI, const std::string& strID,
                                                     std::span<const CXYSample> arrSamples, bool* pbRowMissing) {
  // Loads the row, merges in memory and writes the whole value back; no earlier bytes are
  // compared, so every success reports bChanged true.
  CDigitalCurveSet curve;
  curve.m_pDatabase = &m_database;
  curve.FilterByKey(strUWI, strID);
  CStatus status = curve.Open();
  if (!status.IsOk()) return status;
  if (curve.IsEOF()) {
    if (pbRowMissing != nullptr) *pbRowMissing = true;
    return CStatus::Error("DIGITS", "the curve has no row");
  }
  if (status = curve.Edit(); !status.IsOk()) return status;
  if (!curve.m_xyDigits.MergeSorted(arrSamples)) return CStatus::Error("DIGITS", "out of memory");
  curve.SetFieldNull(&curve.m_xyDigits, curve.m_xyDigits.GetCount() == 0);
  curve.SetFieldDirty(&curve.m_xyDigits, true);
  if (status = curve.Update(); !status.IsOk()) return status;
  CBlockWritten written;
  written.nBytes = curve.m_xyDigits.GetLength();
  written.bChanged = true;
  if (curve.m_xyDigits.GetCount() > 0) {
    written.dFirst = curve.m_xyDigits.GetX(0);
    written.dLast = curve.m_xyDigits.GetX(curve.m_xyDigits.GetCount() - 1);
  }
  return written;
}
