// CXYBinary: the sample block of a digital curve, the stored form of the DIGITS column. A block of
// bytes holding (x, y) pairs, 16 bytes each: x then y, IEEE 754 doubles, little-endian, no header;
// the count is the data length / 16. Kept in ascending x by the sorted inserts, two x closer than
// kTolerance counting as equal. The object owns its block; the block may be larger than the data.
// Plain value; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// One sample handed to the batch merge.
struct CXYSample {
  double m_dX = 0.0;
  double m_dY = 0.0;
};

class CXYBinary {
 public:
  static constexpr size_t kSampleSize = 16;
  // Two x (or y) closer than this (strictly) are the same key.
  static constexpr double kTolerance = 5e-11;
  // The data length is an unsigned 32-bit count of bytes.
  static constexpr size_t kMaxLength = UINT32_MAX - UINT32_MAX % kSampleSize;

  CXYBinary();  // a zero-filled block of 16 bytes, no samples
  // Not copyable by accident (a block may hold megabytes); see CopyFrom.
  CXYBinary(const CXYBinary&) = delete;
  CXYBinary& operator=(const CXYBinary&) = delete;
  CXYBinary(CXYBinary&& other) noexcept;
  CXYBinary& operator=(CXYBinary&& other) noexcept;
  ~CXYBinary();

  // Appends a sample, growing the block by m_nGrowBy bytes when it is full. False, object
  // unchanged, when memory is short or the data length would pass kMaxLength.
  bool Add(double dX, double dY);
  int GetCount() const { return static_cast<int>(m_nLength / kSampleSize); }
  // One double of the stored form (little-endian whatever the machine is), as a sample's x or y.
  static double ReadDouble(const unsigned char* p);
  // x or y of sample nIndex; 0.0 when nIndex is negative or not below the count.
  double GetX(int nIndex) const;
  double GetY(int nIndex) const;
  // Binary search by x (bByX) or y over a block sorted by that key. strOp is made of "<", ">"
  // and "=": "=" an equal sample, "<=" the last sample with key at most dKey, ">=" the first
  // with key at least dKey, "<" and ">" the neighbours. -1 when there is none.
  int Find(double dKey, std::string_view strOp, bool bByX) const;
  // Overwrites x and y of the sample whose x equals dX; false when there is none.
  bool Replace(double dX, double dY);
  // Replace(dX, dY) when possible, else inserts the sample after the last sample with a smaller
  // x, moving the data to a new block of exactly the new length. False, object unchanged, when
  // memory is short. A block without handle takes its first sample like an empty one.
  bool InsertSorted(double dX, double dY);
  // Merges many samples at once: the data afterwards is byte for byte what calling InsertSorted
  // for each sample, in the given order, would leave, but the stored samples are copied once
  // instead of once per insert. Cost: one pass over the stored plus the new samples, plus a few
  // binary searches per new sample (more when a batch in descending order inserts inside the
  // block). All or nothing: false, object unchanged, when memory is short or the result would
  // pass kMaxLength.
  bool MergeSorted(std::span<const CXYSample> arrSamples);
  // Makes this a copy of other (block, length, handle state and m_nGrowBy). False, object
  // unchanged, when memory is short.
  bool CopyFrom(const CXYBinary& other);
  // Releases the block: no handle, length 0.
  void Free();

  // Raw access for the database exchange.
  bool HasHandle() const { return m_pBlock != nullptr; }
  uint32_t GetLength() const { return m_nLength; }
  size_t GetAllocated() const { return m_nAllocated; }
  const unsigned char* GetData() const { return m_pBlock.get(); }
  // Takes over a block of exactly nLength bytes (a whole number of samples, at most kMaxLength).
  // False, object unchanged, otherwise.
  bool AdoptData(std::unique_ptr<unsigned char[]> pBlock, size_t nLength);

  // Bytes added to the block when an append does not fit (at least one sample is always added).
  int m_nGrowBy = 4096;

 private:
  std::unique_ptr<unsigned char[]> m_pBlock;
  size_t m_nAllocated = 0;
  uint32_t m_nLength = 0;
};
