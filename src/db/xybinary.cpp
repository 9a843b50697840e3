#include "db/xybinary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

double CXYBinary::ReadDouble(const unsigned char* p) {
  uint64_t nBits = 0;
  for (int i = 7; i >= 0; --i) nBits = (nBits << 8) | p[i];
  return std::bit_cast<double>(nBits);
}

namespace {

void WriteDouble(unsigned char* p, double d) {
  uint64_t nBits = std::bit_cast<uint64_t>(d);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(nBits >> (8 * i));
}

void WriteSample(unsigned char* p, double dX, double dY) {
  WriteDouble(p, dX);
  WriteDouble(p + 8, dY);
}

// Zero-filled block; null when memory is short.
std::unique_ptr<unsigned char[]> NewBlock(size_t nSize) {
  return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[nSize]());
}

bool IsEqualKey(double dA, double dB) { return std::fabs(dA - dB) < CXYBinary::kTolerance; }

// The one binary search behind Find, Replace, InsertSorted and the batch merge, so all of them
// take the same path through the same data. fnKey(i) gives the key of sample i.
template <class TKeyOf>
int FindIn(int nCount, double dKey, std::string_view strOp, TKeyOf fnKey) {
  if (nCount <= 0) return -1;
  int nLo = 0;
  int nHi = nCount - 1;
  int nMid = 0;
  double dProbe = 0.0;
  bool bFound = false;
  while (nLo <= nHi) {
    nMid = nLo + (nHi - nLo) / 2;
    dProbe = fnKey(nMid);
    if (IsEqualKey(dKey, dProbe)) {
      bFound = true;
      break;
    }
    if (dKey > dProbe)
      nLo = nMid + 1;
    else
      nHi = nMid - 1;
  }
  bool bLess = strOp.find('<') != std::string_view::npos;
  bool bGreater = strOp.find('>') != std::string_view::npos;
  bool bEqual = strOp.find('=') != std::string_view::npos;
  int nNext = nMid + 1 < nCount ? nMid + 1 : -1;
  if (bFound) {
    if (bEqual) return nMid;
    if (strOp == "<") return nMid - 1;
    if (strOp == ">") return nNext;
    return -1;
  }
  if (dProbe > dKey) {
    if (bGreater) return nMid;
    if (bLess) return nMid - 1;
    return -1;
  }
  if (bLess) return nMid;
  if (bGreater) return nNext;
  return -1;
}

}  // namespace

CXYBinary::CXYBinary() : m_pBlock(NewBlock(kSampleSize)), m_nAllocated(m_pBlock ? kSampleSize : 0) {}

bool CXYBinary::CopyFrom(const CXYBinary& other) {
  if (this == &other) return true;
  std::unique_ptr<unsigned char[]> pNew;
  if (other.m_pBlock) {
    pNew = NewBlock(other.m_nAllocated);
    if (!pNew) return false;
    std::memcpy(pNew.get(), other.m_pBlock.get(), other.m_nAllocated);
  }
  m_pBlock = std::move(pNew);
  m_nAllocated = other.m_nAllocated;
  m_nLength = other.m_nLength;
  m_nGrowBy = other.m_nGrowBy;
  return true;
}

CXYBinary::CXYBinary(CXYBinary&& other) noexcept
    : m_nGrowBy(other.m_nGrowBy),
      m_pBlock(std::move(other.m_pBlock)),
      m_nAllocated(std::exchange(other.m_nAllocated, 0)),
      m_nLength(std::exchange(other.m_nLength, 0)) {}

CXYBinary& CXYBinary::operator=(CXYBinary&& other) noexcept {
  m_nGrowBy = other.m_nGrowBy;
  m_pBlock = std::move(other.m_pBlock);
  m_nAllocated = std::exchange(other.m_nAllocated, 0);
  m_nLength = std::exchange(other.m_nLength, 0);
  return *this;
}

CXYBinary::~CXYBinary() = default;

bool CXYBinary::Add(double dX, double dY) {
  if (m_nLength + kSampleSize > kMaxLength) return false;
  if (m_nAllocated < m_nLength + kSampleSize) {
    size_t nGrowBy = m_nGrowBy > 0 ? static_cast<size_t>(m_nGrowBy) : 0;
    size_t nNewSize = std::max(m_nAllocated + nGrowBy, m_nLength + kSampleSize);
    std::unique_ptr<unsigned char[]> pNew = NewBlock(nNewSize);
    if (!pNew) return false;
    if (m_nLength > 0) std::memcpy(pNew.get(), m_pBlock.get(), m_nLength);
    m_pBlock = std::move(pNew);
    m_nAllocated = nNewSize;
  }
  WriteSample(m_pBlock.get() + m_nLength, dX, dY);
  m_nLength += kSampleSize;
  return true;
}

double CXYBinary::GetX(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return 0.0;
  return ReadDouble(m_pBlock.get() + static_cast<size_t>(nIndex) * kSampleSize);
}

double CXYBinary::GetY(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return 0.0;
  return ReadDouble(m_pBlock.get() + static_cast<size_t>(nIndex) * kSampleSize + 8);
}

int CXYBinary::Find(double dKey, std::string_view strOp, bool bByX) const {
  const unsigned char* pData = m_pBlock.get();
  size_t nOffset = bByX ? 0 : 8;
  return FindIn(GetCount(), dKey, strOp, [pData, nOffset](int i) {
    return ReadDouble(pData + static_cast<size_t>(i) * kSampleSize + nOffset);
  });
}

bool CXYBinary::Replace(double dX, double dY) {
  int nIndex = Find(dX, "=", true);
  if (nIndex < 0) return false;
  WriteSample(m_pBlock.get() + static_cast<size_t>(nIndex) * kSampleSize, dX, dY);
  return true;
}

bool CXYBinary::InsertSorted(double dX, double dY) {
  if (Replace(dX, dY)) return true;
  if (m_nLength + kSampleSize > kMaxLength) return false;
  size_t nAt = static_cast<size_t>(Find(dX, "<=", true) + 1) * kSampleSize;
  size_t nNewLength = m_nLength + kSampleSize;
  std::unique_ptr<unsigned char[]> pNew = NewBlock(nNewLength);
  if (!pNew) return false;
  if (nAt > 0) std::memcpy(pNew.get(), m_pBlock.get(), nAt);
  WriteSample(pNew.get() + nAt, dX, dY);
  if (m_nLength > nAt) std::memcpy(pNew.get() + nAt + kSampleSize, m_pBlock.get() + nAt, m_nLength - nAt);
  m_pBlock = std::move(pNew);
  m_nAllocated = nNewLength;
  m_nLength = static_cast<uint32_t>(nNewLength);
  return true;
}

void CXYBinary::Free() {
  m_pBlock.reset();
  m_nAllocated = 0;
  m_nLength = 0;
}

bool CXYBinary::AdoptData(std::unique_ptr<unsigned char[]> pBlock, size_t nLength) {
  if (nLength % kSampleSize != 0 || nLength > kMaxLength || (!pBlock && nLength > 0)) return false;
  m_pBlock = std::move(pBlock);
  m_nAllocated = m_pBlock ? nLength : 0;
  m_nLength = static_cast<uint32_t>(nLength);
  return true;
}

// ---- Batch merge ----------------------------------------------------------------------------
//
// The merge replays InsertSorted sample by sample against a view of the block as it would be at
// that moment, without building that block: the stored samples stay where they are, samples
// overwritten by Replace sit in a map, and inserted samples sit in a list in block order, each
// with the number of stored samples in front of it (its gap). Inserted entry j is then at block
// index gap + j, so any index can be looked up with one binary search over the list. Only the
// final block is written, in one pass.

namespace {

struct CInserted {
  uint32_t m_nGap;  // stored samples in front of this one
  CXYSample m_sample;
};

class CMergeView {
 public:
  CMergeView(const unsigned char* pStored, int nStored) : m_pStored(pStored), m_nStored(nStored) {}

  int Count() const { return m_nStored + static_cast<int>(m_arrInserted.size()); }

  double XAt(int nIndex) const {
    auto [nEntry, bInserted] = Locate(nIndex);
    if (bInserted) return m_arrInserted[nEntry].m_sample.m_dX;
    auto it = m_mapReplaced.find(nIndex - nEntry);
    if (it != m_mapReplaced.end()) return it->second.m_dX;
    return CXYBinary::ReadDouble(m_pStored + static_cast<size_t>(nIndex - nEntry) * CXYBinary::kSampleSize);
  }

  void ReplaceAt(int nIndex, const CXYSample& sample) {
    auto [nEntry, bInserted] = Locate(nIndex);
    if (bInserted)
      m_arrInserted[nEntry].m_sample = sample;
    else
      m_mapReplaced[nIndex - nEntry] = sample;
  }

  void InsertAt(int nIndex, const CXYSample& sample) {
    int nEntry = Locate(nIndex).first;
    uint32_t nGap = static_cast<uint32_t>(nIndex - nEntry);
    m_arrInserted.insert(m_arrInserted.begin() + nEntry, CInserted{nGap, sample});
  }

  // Puts a sample after every other: the place InsertAt(Count()) gives, without the search.
  void Append(const CXYSample& sample) {
    m_arrInserted.push_back(CInserted{static_cast<uint32_t>(m_nStored), sample});
  }

  bool HasInserts() const { return !m_arrInserted.empty(); }
  const std::vector<CInserted>& Inserted() const { return m_arrInserted; }
  const std::unordered_map<int, CXYSample>& Replaced() const { return m_mapReplaced; }

 private:
  // The number of inserted entries in front of block index nIndex, and whether nIndex is the
  // next of them (else it is stored sample nIndex - that number).
  std::pair<int, bool> Locate(int nIndex) const {
    int nLo = 0;
    int nHi = static_cast<int>(m_arrInserted.size());
    while (nLo < nHi) {
      int nMid = nLo + (nHi - nLo) / 2;
      if (static_cast<int>(m_arrInserted[nMid].m_nGap) + nMid < nIndex)
        nLo = nMid + 1;
      else
        nHi = nMid;
    }
    bool bInserted = nLo < static_cast<int>(m_arrInserted.size()) &&
                     static_cast<int>(m_arrInserted[nLo].m_nGap) + nLo == nIndex;
    return {nLo, bInserted};
  }

  const unsigned char* m_pStored;
  int m_nStored;
  std::vector<CInserted> m_arrInserted;
  std::unordered_map<int, CXYSample> m_mapReplaced;
};

}  // namespace

bool CXYBinary::MergeSorted(std::span<const CXYSample> arrSamples) {
  if (arrSamples.empty()) return true;
  if (arrSamples.size() > (kMaxLength - m_nLength) / kSampleSize) return false;
  try {
    // Replay every sample against the view: Replace first, else insert after "<=".
    CMergeView view(m_pBlock.get(), GetCount());
    auto fnKey = [&view](int i) { return view.XAt(i); };
    // A growing log's batch mostly lies beyond the block's end. While the view is in order, a
    // sample further than its last x by more than the tolerance equals none of them and the
    // search would put it last: it is appended without the two searches (which cost most of a
    // long merge). Anything else, or a view out of order (a block written elsewhere), replays.
    bool bInOrder = true;
    for (int i = 1; i < view.Count() && bInOrder; ++i) bInOrder = view.XAt(i - 1) <= view.XAt(i);
    auto fitsAt = [&view](int nIndex) {
      double dX = view.XAt(nIndex);
      return (nIndex == 0 || view.XAt(nIndex - 1) <= dX) && (nIndex + 1 >= view.Count() || dX <= view.XAt(nIndex + 1));
    };
    auto lastX = [&view]() { return view.Count() > 0 ? std::optional<double>(view.XAt(view.Count() - 1)) : std::nullopt; };
    std::optional<double> dLast = lastX();
    for (const CXYSample& sample : arrSamples) {
      if (bInOrder && (!dLast || (sample.m_dX > *dLast && !IsEqualKey(sample.m_dX, *dLast)))) {
        view.Append(sample);
        dLast = sample.m_dX;
        continue;
      }
      int nEqual = FindIn(view.Count(), sample.m_dX, "=", fnKey);
      if (nEqual >= 0) {
        view.ReplaceAt(nEqual, sample);
        bInOrder = bInOrder && fitsAt(nEqual);
      } else {
        int nAt = FindIn(view.Count(), sample.m_dX, "<=", fnKey) + 1;
        view.InsertAt(nAt, sample);
        bInOrder = bInOrder && fitsAt(nAt);
      }
      dLast = lastX();
    }

    // Only replacements: InsertSorted would have written them in place, in the same block.
    if (!view.HasInserts()) {
      for (const auto& [nStored, sample] : view.Replaced())
        WriteSample(m_pBlock.get() + static_cast<size_t>(nStored) * kSampleSize, sample.m_dX, sample.m_dY);
      return true;
    }

    // Write the final block: runs of stored samples between inserted ones, then the stored
    // samples that were overwritten, each at its index in the new block.
    size_t nNewLength = static_cast<size_t>(view.Count()) * kSampleSize;
    std::unique_ptr<unsigned char[]> pNew = NewBlock(nNewLength);
    if (!pNew) return false;
    const std::vector<CInserted>& arrInserted = view.Inserted();
    unsigned char* pOut = pNew.get();
    size_t nStoredDone = 0;
    for (const CInserted& entry : arrInserted) {
      size_t nRun = (entry.m_nGap - nStoredDone) * kSampleSize;
      if (nRun > 0) std::memcpy(pOut, m_pBlock.get() + nStoredDone * kSampleSize, nRun);
      pOut += nRun;
      nStoredDone = entry.m_nGap;
      WriteSample(pOut, entry.m_sample.m_dX, entry.m_sample.m_dY);
      pOut += kSampleSize;
    }
    size_t nTail = m_nLength - nStoredDone * kSampleSize;
    if (nTail > 0) std::memcpy(pOut, m_pBlock.get() + nStoredDone * kSampleSize, nTail);
    for (const auto& [nStored, sample] : view.Replaced()) {
      // Entries with a gap up to nStored lie in front of stored sample nStored.
      auto itAfter = std::upper_bound(arrInserted.begin(), arrInserted.end(), static_cast<uint32_t>(nStored),
                                      [](uint32_t nValue, const CInserted& e) { return nValue < e.m_nGap; });
      size_t nIndex = static_cast<size_t>(nStored) + static_cast<size_t>(itAfter - arrInserted.begin());
      WriteSample(pNew.get() + nIndex * kSampleSize, sample.m_dX, sample.m_dY);
    }
    m_pBlock = std::move(pNew);
    m_nAllocated = nNewLength;
    m_nLength = static_cast<uint32_t>(nNewLength);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
