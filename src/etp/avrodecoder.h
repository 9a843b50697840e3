// CAvroDecoder: reads values in Avro's binary encoding from bytes a peer sent, which may be cut
// short or hostile. The error is sticky: the first fault (with its byte offset) is kept, every
// later read returns a zero value without moving, so a caller reads a whole record and checks
// once at the end. No length or count read from the bytes is trusted before it is checked
// against the bytes that remain, and nesting is bounded, so no input makes it allocate more than
// a small multiple of its own size or recurse without end. Borrows the bytes, which must outlive
// it. Plain value; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

class CAvroDecoder {
 public:
  // Arrays and maps inside each other deeper than this are refused: no message we read nests
  // more than a few levels, and a hostile one must not exhaust the stack.
  static constexpr int kMaxDepth = 32;
  // A zig-zag long never takes more than this many bytes.
  static constexpr size_t kMaxVarintBytes = 10;

  explicit CAvroDecoder(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

  // Fails on a varint running past the end, longer than 10 bytes or beyond 64 bits.
  int64_t ReadLong();
  // As ReadLong, and fails on a value outside 32 bits.
  int32_t ReadInt();
  double ReadDouble();
  float ReadFloat();
  // Fails on a byte other than 0 or 1.
  bool ReadBoolean();
  void ReadNull() {}
  // Fail on a negative length or one longer than the bytes left. Strings are not checked as
  // UTF-8: they are handed on as the peer sent them.
  std::string ReadString();
  std::vector<uint8_t> ReadBytes();
  std::vector<uint8_t> ReadFixed(size_t nSize);
  // The branch of a union of nBranches; fails on one outside it.
  size_t ReadUnionBranch(size_t nBranches);
  // The symbol of an enum of nSymbols; fails on one outside it.
  int32_t ReadEnum(int32_t nSymbols);

  // The item count of the next block of an array or map, 0 at its end (or after an error). A
  // negative count is followed by the block's size in bytes, which is checked and skipped: its
  // end goes to *pBlockEnd (else SIZE_MAX). Fails when the count could not fit in the bytes left,
  // each item taking at least nMinItemBytes (>= 1). CAvroBlockReader is the usual way in.
  int64_t ReadBlockCount(size_t nMinItemBytes, size_t* pBlockEnd);

  // One level deeper into arrays and maps; false (and the decoder failed) past kMaxDepth. Every
  // successful call is paired with LeaveNested.
  bool EnterNested();
  void LeaveNested() { --m_nDepth; }

  // Records the first fault: "byte N: reason".
  void Fail(std::string_view strReason);

  bool IsOk() const { return m_status.IsOk(); }
  const CStatus& Status() const { return m_status; }
  size_t Offset() const { return m_nOffset; }
  size_t Remaining() const { return m_bytes.size() - m_nOffset; }
  // The outcome of reading a whole value: the first fault, or one for bytes left after it.
  CStatus Finish();

 private:
  bool Take(size_t nCount, const char* pszWhat, std::span<const uint8_t>* pTaken);
  int64_t ReadLength(const char* pszWhat);

  std::span<const uint8_t> m_bytes;
  size_t m_nOffset = 0;
  int m_nDepth = 0;
  CStatus m_status;
};
