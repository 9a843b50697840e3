// CAvroBlockReader: walks the items of one Avro array or map, block by block, for a caller that
// reads each item itself:  for (CAvroBlockReader items(decoder, 1); items.Next();) Read(decoder);
// It holds one level of the decoder's nesting while it lives, checks each block's count against
// the bytes left, and checks that a block announced with its byte size held exactly that many.
// Next() is false at the end of the items and at the decoder's first error. Borrows the decoder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "etp/avrodecoder.h"

class CAvroBlockReader {
 public:
  // REQUIRES: nMinItemBytes >= 1 (the least an item of this array or map can take encoded).
  CAvroBlockReader(CAvroDecoder& decoder, size_t nMinItemBytes);
  ~CAvroBlockReader();
  CAvroBlockReader(const CAvroBlockReader&) = delete;
  CAvroBlockReader& operator=(const CAvroBlockReader&) = delete;

  // True when another item follows and the caller is to read it.
  bool Next();

 private:
  bool EndBlock();

  CAvroDecoder& m_decoder;
  size_t m_nMinItemBytes;
  bool m_bEntered = false;
  bool m_bDone = false;
  int64_t m_nLeftInBlock = 0;
  size_t m_nBlockEnd = SIZE_MAX;  // where a block announced with its size must end
};
