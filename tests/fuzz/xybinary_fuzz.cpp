// A DIGITS block as the database may hand it back (any length, NaN and infinities, samples out of
// order), then the lookups and merges the log import runs on it. The batch merge must leave
// exactly what one sorted insert per sample leaves, whatever the block held.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "db/xybinary.h"
#include "fuzzcheck.h"

namespace {

// Bytes as doubles; a few byte values stand for the awkward ones, so the fuzzer meets them often.
double ReadDouble(const uint8_t* p) {
  switch (p[0]) {
    case 0xF0: return std::nan("");
    case 0xF1: return INFINITY;
    case 0xF2: return -INFINITY;
    case 0xF3: return 0.0;
    case 0xF4: return -0.0;
    case 0xF5: return static_cast<double>(p[1]) + CXYBinary::kTolerance * 0.5;
    case 0xF6: return static_cast<double>(p[1]);
    default: {
      double d = 0;
      std::memcpy(&d, p, sizeof d);
      return d;
    }
  }
}

bool SameBytes(const CXYBinary& a, const CXYBinary& b) {
  return a.GetLength() == b.GetLength() &&
         (a.GetLength() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 2) return 0;
  // Layout: one byte giving the stored block's length in samples (its low bit cut off a byte, so
  // lengths that are not whole samples come too), the block, then the samples to merge.
  size_t nBlock = std::min<size_t>(static_cast<size_t>(pData[0] >> 1) * CXYBinary::kSampleSize, nSize - 1);
  if (pData[0] & 1 && nBlock > 0) --nBlock;
  const uint8_t* pBlock = pData + 1;
  const uint8_t* pRest = pBlock + nBlock;
  size_t nRest = nSize - 1 - nBlock;

  CXYBinary stored;
  std::unique_ptr<unsigned char[]> pCopy(nBlock ? new unsigned char[nBlock] : nullptr);
  if (nBlock) std::memcpy(pCopy.get(), pBlock, nBlock);
  bool bAdopted = stored.AdoptData(std::move(pCopy), nBlock);
  FUZZ_CHECK(bAdopted == (nBlock % CXYBinary::kSampleSize == 0));
  if (!bAdopted) {
    FUZZ_CHECK(stored.GetLength() == 0);
    return 0;
  }
  FUZZ_CHECK(stored.GetCount() == static_cast<int>(nBlock / CXYBinary::kSampleSize));

  std::vector<CXYSample> arrSamples;
  for (size_t i = 0; i + 2 * sizeof(double) <= nRest; i += 2 * sizeof(double))
    arrSamples.push_back({ReadDouble(pRest + i), ReadDouble(pRest + i + sizeof(double))});

  // Lookups answer an index inside the block or -1, sorted block or not.
  for (const CXYSample& sample : arrSamples) {
    for (std::string_view strOp : {"=", "<", ">", "<=", ">="}) {
      int nByX = stored.Find(sample.m_dX, strOp, true);
      int nByY = stored.Find(sample.m_dY, strOp, false);
      FUZZ_CHECK(nByX >= -1 && nByX < stored.GetCount());
      FUZZ_CHECK(nByY >= -1 && nByY < stored.GetCount());
    }
    (void)stored.GetX(static_cast<int>(sample.m_dX == sample.m_dX ? 3 : -1));
  }

  CXYBinary oneByOne;
  FUZZ_CHECK(oneByOne.CopyFrom(stored));
  for (const CXYSample& sample : arrSamples) FUZZ_CHECK(oneByOne.InsertSorted(sample.m_dX, sample.m_dY));
  CXYBinary merged;
  FUZZ_CHECK(merged.CopyFrom(stored));
  FUZZ_CHECK(merged.MergeSorted(arrSamples));
  FUZZ_CHECK(SameBytes(merged, oneByOne));
  return 0;
}
