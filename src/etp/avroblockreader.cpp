/*
 * Hands out one Next per item and reads a new block count only when the current block has run out.
 * A construction that could not enter a level leaves the reader done from the start.
 */
#include "etp/avroblockreader.h"

CAvroBlockReader::CAvroBlockReader(CAvroDecoder& decoder, size_t nMinItemBytes)
    : m_decoder(decoder), m_nMinItemBytes(nMinItemBytes < 1 ? 1 : nMinItemBytes) {
  m_bEntered = m_decoder.IsOk() && m_decoder.EnterNested();
  m_bDone = !m_bEntered;
}

CAvroBlockReader::~CAvroBlockReader() {
  if (m_bEntered) m_decoder.LeaveNested();
}

bool CAvroBlockReader::Next() {
  if (m_bDone || !m_decoder.IsOk()) {
    m_bDone = true;
    return false;
  }
  if (m_nLeftInBlock > 0) {
    --m_nLeftInBlock;
    return true;
  }
  // A block announced with its size must end exactly at that byte before the next count is read.
  // Otherwise the decoder fails and the items stop.
  const int64_t nCount = EndBlock() ? m_decoder.ReadBlockCount(m_nMinItemBytes, &m_nBlockEnd) : 0;
  if (nCount == 0) {
    m_bDone = true;
    return false;
  }
  m_nLeftInBlock = nCount - 1;
  return true;
}

bool CAvroBlockReader::EndBlock() {
  if (m_nBlockEnd == SIZE_MAX || m_decoder.Offset() == m_nBlockEnd) return true;
  m_decoder.Fail("block announced to end at byte " + std::to_string(m_nBlockEnd));
  return false;
}
