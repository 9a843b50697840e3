/*
 * Reads Avro values from a borrowed byte span and advances the offset only past values that pass
 * their checks. Every reader returns a zero value once the decoder has failed. On a new fault most
 * readers first move the offset back to where the value began, so the recorded "byte N" points at
 * the bad value's start. Lengths, counts, branches and symbols are read as longs and bounded
 * before they are used.
 */
#include "etp/avrodecoder.h"

#include <bit>
#include <limits>

namespace {

// Assembles the first sizeof(TBits) bytes lowest first, so the result does not depend on the
// machine's byte order. The caller takes exactly that many bytes first.
template <class TBits>
TBits LittleEndianBits(std::span<const uint8_t> bytes) {
  TBits nBits = 0;
  for (size_t i = 0; i < sizeof(TBits); ++i) nBits |= static_cast<TBits>(bytes[i]) << (8 * i);
  return nBits;
}

}  // namespace

void CAvroDecoder::Fail(std::string_view strReason) {
  if (!m_status.IsOk()) return;  // the first fault is the one that explains the rest
  m_status = CStatus::Error("Avro", "byte " + std::to_string(m_nOffset) + ": " + std::string(strReason));
}

CStatus CAvroDecoder::Finish() {
  // A value that decoded cleanly but left trailing bytes is still an error, reported at the offset
  // where the value ended.
  if (IsOk() && Remaining() > 0) Fail(std::to_string(Remaining()) + " byte(s) left over after the value");
  return m_status;
}

bool CAvroDecoder::Take(size_t nCount, const char* pszWhat, std::span<const uint8_t>* pTaken) {
  if (!IsOk()) return false;
  // Comparing against Remaining avoids adding to the offset, so a huge nCount cannot wrap past the
  // end.
  if (nCount > Remaining()) {
    Fail(std::string(pszWhat) + " of " + std::to_string(nCount) + " byte(s) with " +
         std::to_string(Remaining()) + " left");
    return false;
  }
  *pTaken = m_bytes.subspan(m_nOffset, nCount);
  m_nOffset += nCount;
  return true;
}

int64_t CAvroDecoder::ReadLong() {
  if (!IsOk()) return 0;
  const size_t nStart = m_nOffset;
  uint64_t nZigZag = 0;
  for (size_t i = 0;; ++i) {
    if (m_nOffset >= m_bytes.size()) {
      // The offset goes back to the varint's first byte, so the fault names where the bad number
      // starts.
      m_nOffset = nStart;
      Fail("varint runs past the end");
      return 0;
    }
    const uint8_t nByte = m_bytes[m_nOffset++];
    if (i == kMaxVarintBytes - 1 && nByte > 1) {
      // The tenth byte carries bit 63 alone: anything more is longer than any long.
      m_nOffset = nStart;
      Fail((nByte & 0x80) ? "varint longer than 10 bytes" : "varint beyond 64 bits");
      return 0;
    }
    // Each byte adds seven bits, lowest group first: the bytes 0xD8 0x04 give 88 + (4 << 7) = 600.
    nZigZag |= static_cast<uint64_t>(nByte & 0x7F) << (7 * i);
    if ((nByte & 0x80) == 0) break;
  }
  // Undoes zig-zag without signed overflow: 4 gives 2, and 3 gives 1 ^ all ones, which is -2.
  return static_cast<int64_t>((nZigZag >> 1) ^ (~(nZigZag & 1) + 1));
}

int32_t CAvroDecoder::ReadInt() {
  const size_t nStart = m_nOffset;
  const int64_t nValue = ReadLong();
  // A failed ReadLong returns 0, which passes this check, so its own fault is kept.
  if (nValue < std::numeric_limits<int32_t>::min() || nValue > std::numeric_limits<int32_t>::max()) {
    m_nOffset = nStart;
    Fail("int " + std::to_string(nValue) + " beyond 32 bits");
    return 0;
  }
  return static_cast<int32_t>(nValue);
}

double CAvroDecoder::ReadDouble() {
  std::span<const uint8_t> bytes;
  if (!Take(8, "double", &bytes)) return 0.0;
  return std::bit_cast<double>(LittleEndianBits<uint64_t>(bytes));
}

float CAvroDecoder::ReadFloat() {
  std::span<const uint8_t> bytes;
  if (!Take(4, "float", &bytes)) return 0.0F;
  return std::bit_cast<float>(LittleEndianBits<uint32_t>(bytes));
}

bool CAvroDecoder::ReadBoolean() {
  std::span<const uint8_t> bytes;
  if (!Take(1, "boolean", &bytes)) return false;
  if (bytes[0] > 1) {
    // Steps back over the bad byte so the fault names its offset.
    --m_nOffset;
    Fail("boolean byte " + std::to_string(bytes[0]) + " is neither 0 nor 1");
    return false;
  }
  return bytes[0] == 1;
}

int64_t CAvroDecoder::ReadLength(const char* pszWhat) {
  const size_t nStart = m_nOffset;
  const int64_t nLength = ReadLong();
  if (!IsOk()) return 0;
  // A negative length, or one longer than the bytes left, is refused before any allocation is
  // sized from it.
  if (nLength < 0 || static_cast<uint64_t>(nLength) > Remaining()) {
    const std::string strLeft = std::to_string(Remaining());
    m_nOffset = nStart;
    Fail(std::string(pszWhat) + " length " + std::to_string(nLength) + " with " + strLeft + " byte(s) left");
    return 0;
  }
  return nLength;
}

std::string CAvroDecoder::ReadString() {
  std::span<const uint8_t> bytes;
  // After a failed ReadLength the length is 0, and Take refuses because the decoder has failed, so
  // an empty string comes back.
  if (!Take(static_cast<size_t>(ReadLength("string")), "string", &bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> CAvroDecoder::ReadBytes() {
  std::span<const uint8_t> bytes;
  if (!Take(static_cast<size_t>(ReadLength("bytes")), "bytes", &bytes)) return {};
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> CAvroDecoder::ReadFixed(size_t nSize) {
  std::span<const uint8_t> bytes;
  if (!Take(nSize, "fixed", &bytes)) return {};
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

size_t CAvroDecoder::ReadUnionBranch(size_t nBranches) {
  const size_t nStart = m_nOffset;
  const int64_t nBranch = ReadLong();
  if (!IsOk()) return 0;
  // The comparison is unsigned so nBranches needs no cast, and a negative branch is caught first.
  if (nBranch < 0 || static_cast<uint64_t>(nBranch) >= nBranches) {
    m_nOffset = nStart;
    Fail("union branch " + std::to_string(nBranch) + " of " + std::to_string(nBranches));
    return 0;
  }
  return static_cast<size_t>(nBranch);
}

int32_t CAvroDecoder::ReadEnum(int32_t nSymbols) {
  const size_t nStart = m_nOffset;
  const int32_t nSymbol = ReadInt();
  if (!IsOk()) return 0;
  if (nSymbol < 0 || nSymbol >= nSymbols) {
    m_nOffset = nStart;
    Fail("enum symbol " + std::to_string(nSymbol) + " of " + std::to_string(nSymbols));
    return 0;
  }
  return nSymbol;
}

int64_t CAvroDecoder::ReadBlockCount(size_t nMinItemBytes, size_t* pBlockEnd) {
  *pBlockEnd = SIZE_MAX;
  const size_t nStart = m_nOffset;
  int64_t nCount = ReadLong();
  // A zero count is the end marker, and a failed read also gives 0, so the caller stops either
  // way.
  if (!IsOk() || nCount == 0) return 0;
  size_t nRoom = Remaining();
  if (nCount < 0) {
    // A negative count announces the block's size in bytes, so readers can skip it whole.
    if (nCount == std::numeric_limits<int64_t>::min()) {
      m_nOffset = nStart;
      Fail("block count beyond 64 bits");
      return 0;
    }
    nCount = -nCount;
    const size_t nSizeAt = m_nOffset;
    const int64_t nSize = ReadLong();
    if (!IsOk()) return 0;
    if (nSize < 0 || static_cast<uint64_t>(nSize) > Remaining()) {
      const std::string strLeft = std::to_string(Remaining());
      // The fault points at the size, not the count, because the size is what is out of range.
      m_nOffset = nSizeAt;
      Fail("block size " + std::to_string(nSize) + " with " + strLeft + " byte(s) left");
      return 0;
    }
    // The count is now checked against the announced size rather than everything left, and the
    // block's end is the offset just past the size.
    nRoom = static_cast<size_t>(nSize);
    *pBlockEnd = m_nOffset + nRoom;
  }
  // Dividing cannot overflow where multiplying could: 6 doubles at 8 bytes each claimed in 40
  // bytes give 6 > 40 / 8 = 5, so the block fails.
  if (static_cast<uint64_t>(nCount) > nRoom / nMinItemBytes) {
    m_nOffset = nStart;
    Fail("block of " + std::to_string(nCount) + " item(s) cannot fit in " + std::to_string(nRoom) + " byte(s)");
    *pBlockEnd = SIZE_MAX;
    return 0;
  }
  return nCount;
}

bool CAvroDecoder::EnterNested() {
  // Depth rises only on success, so LeaveNested must follow only a true return.
  if (m_nDepth >= kMaxDepth) {
    Fail("arrays and maps nested deeper than " + std::to_string(kMaxDepth));
    return false;
  }
  ++m_nDepth;
  return true;
}
