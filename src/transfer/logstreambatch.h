// CLogStreamBatch: what one written batch of a streamed log did, for the front ends (the notice to
// the companion application, the transfer log) and the tests. Plain value; any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "transfer/newgapfinder.h"

struct CLogStreamBatch {
  enum class ESource { History, Live, GapFill };
  ESource eSource = ESource::Live;
  int nRows = 0;     // distinct indexes written
  int nSamples = 0;  // samples written over all curves
  std::vector<std::string> arrMnemonics;  // curves that got samples
  std::string strLastIndex;  // the log mark after the batch, as text in the log's index unit
  std::string strIndexUnit;
  std::optional<std::chrono::milliseconds> latency;  // from the first sample's arrival to the database commit
  std::chrono::system_clock::time_point tWritten;
  int nDuplicates = 0;
  int nReordered = 0;
  int nSkippedValues = 0;
  int nReplacements = 0;  // stored ranges the store replaced, written
  std::vector<std::string> arrLines;  // for the transfer log: removed curve, status change, replacement, database-wins ...
  std::vector<CNewGap> arrNewGaps;
  // Not OK: the stream ended with this batch (connection dropped, a write the database refused);
  // what came before it is written.
  CStatus status;

  bool WroteRows() const { return nSamples > 0 || nReplacements > 0; }
};
