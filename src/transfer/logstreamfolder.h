// CLogStreamFolder: the transfer-log lines of a streamed log. A stream writes a batch every half
// second; a line per batch would bury a day's passes under a hundred thousand lines. Consecutive
// batches of the same kind (history, live, gap fill) within one span (a minute) fold into one
// line that counts the batches, rows and curves, gives the latency's median and maximum and the
// index reached. Anything else written to the log (a pass line, a state change) finishes the open
// line first, and a batch's own lines (warnings, details) never fold: they follow the line that
// holds their batch. The caller writes the finished lines and may show the open one as it grows.
// Plain value; one thread (the front end's).
#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "transfer/logstreambatch.h"

// The line being folded: what the batches in it add up to. Outside the folder, as a member
// optional of a nested type with default member initializers is not constructible for every
// compiler while the folder is being declared.
struct CStreamFoldedLine {
  CLogStreamBatch::ESource eSource = CLogStreamBatch::ESource::Live;
  std::chrono::system_clock::time_point tFirst, tLast;
  int nBatches = 0;
  long long nRows = 0;
  long long nDuplicates = 0, nReordered = 0, nSkippedValues = 0, nReplacements = 0;
  std::set<std::string> setCurves;
  std::vector<long long> arrLatencyMs;
  std::string strLastIndex, strIndexUnit;
};

class CLogStreamFolder {
 public:
  using Clock = std::chrono::system_clock;
  static constexpr std::chrono::seconds kDefaultSpan{60};

  // strLogText names the log in every line ("MWD Depth Log (W-12)").
  explicit CLogStreamFolder(std::string strLogText, std::chrono::seconds span = kDefaultSpan);

  // Folds a written batch in; returns the lines finished by it, in order: the open line when the
  // batch cannot join it (another kind, or past its span), and, when the batch has lines of its own
  // or ended the stream, the line holding it followed by those lines.
  std::vector<std::string> Add(const CLogStreamBatch& batch);
  // Finishes the open line (something else is about to be logged, or the stream stops); nullopt
  // when no line is open.
  std::optional<std::string> Close();
  // Finishes the open line when its span has passed at tNow, so a stream that went quiet still gets
  // its line written within a span; nullopt otherwise.
  std::optional<std::string> CloseIfDue(Clock::time_point tNow);
  // The open line as it stands, for a view that shows it growing; "" when none is open.
  std::string OpenLine() const;

 private:
  using COpenLine = CStreamFoldedLine;

  void Fold(const CLogStreamBatch& batch);
  std::string Format(const COpenLine& line) const;

  std::string m_strLogText;
  std::chrono::seconds m_span;
  std::optional<COpenLine> m_open;
};
