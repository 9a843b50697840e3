// CCurveBlockWriter: merges new samples into the DIGITS block of one curve row without bringing
// the whole block across. A growing log's new samples lie at the block's end (the lag window
// overlaps only its last stretch), so the writer reads the block's length, its first sample and
// as much of its end as the new samples reach into, merges them there, and writes back only that
// end: the rest of the block stays where it is in the database. The bytes left are exactly what
// merging into the whole block gives. The write holds only while the block is still what was read
// (same length, same end bytes): another writer's samples are never overwritten, the merge is
// read and tried again instead. Databases whose SQL cannot cut and join binary values the writer
// knows get the whole block read, merged and written. Borrows the connection, which must outlive
// it. One thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "common/status.h"
#include "db/xybinary.h"

class CDynaDatabase;

// The block after a write: its length in bytes and, when it holds samples, the x of its first
// and last sample.
struct CBlockWritten {
  size_t nBytes = 0;
  std::optional<double> dFirst;
  std::optional<double> dLast;
  bool bChanged = false;  // false when every sample was already there, as it was
};

class CCurveBlockWriter {
 public:
  // Tries after another writer changed the block between read and write.
  static constexpr int kMaxAttempts = 20;
  // The first stretch of the block's end that is read (samples), grown as needed.
  static constexpr size_t kFirstTailSamples = 4096;

  explicit CCurveBlockWriter(CDynaDatabase& database) : m_database(database) {}

  // Merges arrSamples (any order, as InsertSorted would take them one by one) into the block of
  // curve strID of well strUWI. Fails when the row is missing (bRowMissing), the database refuses,
  // memory is short, or the block kept changing under the write.
  CResult<CBlockWritten> Merge(const std::string& strUWI, const std::string& strID,
                               std::span<const CXYSample> arrSamples, bool* pbRowMissing = nullptr);
  // Replaces what the block holds from dFrom to dTo (x, inclusive, within the key tolerance) by
  // arrSamples (any order; those outside the range are merged as Merge would): a stored range the
  // store sent again with other values. The whole block is read and written back, with the same
  // check that no other writer changed it meanwhile. Fails as Merge does.
  CResult<CBlockWritten> Replace(const std::string& strUWI, const std::string& strID, double dFrom, double dTo,
                                 std::span<const CXYSample> arrSamples, bool* pbRowMissing = nullptr);

 private:
  enum class EJoin { Unknown, CastBlob, Bytea };
  EJoin JoinForm() const;
  CResult<CBlockWritten> MergeWhole(const std::string& strUWI, const std::string& strID,
                                    std::span<const CXYSample> arrSamples, bool* pbRowMissing);

  CDynaDatabase& m_database;
};
