/*
 * Adds up written batches into one open summary line and renders it as text. Add finishes the open
 * line when a batch is of another kind or past the span, then folds the batch in. It finishes the
 * line at once when the batch carries lines or a failed status, so those lines follow the count
 * that holds them. Close, CloseIfDue and OpenLine only finish or show the line; Format builds the
 * text from the sums.
 */
#include "transfer/logstreamfolder.h"

#include <algorithm>
#include <ctime>

namespace {

// Live, and any value outside the switch, reads "streamed".
const char* VerbOf(CLogStreamBatch::ESource eSource) {
  switch (eSource) {
    case CLogStreamBatch::ESource::History: return "caught up";
    case CLogStreamBatch::ESource::GapFill: return "gap filled";
    case CLogStreamBatch::ESource::Live: break;
  }
  return "streamed";
}

// Plural(1, "batch", "batches") gives "1 batch"; 0 and 2 take the plural.
std::string Plural(long long n, const char* pszOne, const char* pszMany) {
  return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
}

// "14:03:27" in UTC: the line's span, which the log's own time stamp (when it was written) is not.
std::string ClockText(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  ::gmtime_r(&tt, &utc);
  // Eight characters and the terminator fit with room to spare.
  char szTime[16];
  std::strftime(szTime, sizeof szTime, "%H:%M:%S", &utc);
  return szTime;
}

// The list is taken by value, so sorting leaves the caller's list alone. An even count averages
// the two middle values with integer division: {300, 320} gives 310 and {300, 301} gives 300.
// Format calls it only on a non-empty list.
long long Median(std::vector<long long> arrValues) {
  std::sort(arrValues.begin(), arrValues.end());
  size_t nMiddle = arrValues.size() / 2;
  return arrValues.size() % 2 == 1 ? arrValues[nMiddle] : (arrValues[nMiddle - 1] + arrValues[nMiddle]) / 2;
}

}  // namespace

CLogStreamFolder::CLogStreamFolder(std::string strLogText, std::chrono::seconds span)
    : m_strLogText(std::move(strLogText)), m_span(span) {}

std::vector<std::string> CLogStreamFolder::Add(const CLogStreamBatch& batch) {
  std::vector<std::string> arrFinished;
  // The span is counted from the line's first batch: with 60 s, a batch written 60 s after that
  // batch starts a new line, while one written at 59 s joins.
  if (m_open && (m_open->eSource != batch.eSource || batch.tWritten - m_open->tFirst >= m_span))
    arrFinished.push_back(*Close());
  Fold(batch);
  bool bEnded = !batch.status.IsOk();
  // A plain successful batch leaves the line open for the next one.
  if (batch.arrLines.empty() && !bEnded) return arrFinished;
  // Warnings stand on their own line, after the line that counts their batch.
  arrFinished.push_back(*Close());
  for (const std::string& strLine : batch.arrLines) arrFinished.push_back(m_strLogText + ": " + strLine);
  if (bEnded) arrFinished.push_back(m_strLogText + ": the stream ended: " + batch.status.ToString());
  return arrFinished;
}

// The first batch fixes the line's kind and start; later ones move only its end and the sums.
void CLogStreamFolder::Fold(const CLogStreamBatch& batch) {
  if (!m_open) {
    m_open.emplace();
    m_open->eSource = batch.eSource;
    m_open->tFirst = batch.tWritten;
  }
  COpenLine& line = *m_open;
  line.tLast = batch.tWritten;
  ++line.nBatches;
  line.nRows += batch.nRows;
  line.nDuplicates += batch.nDuplicates;
  line.nReordered += batch.nReordered;
  line.nSkippedValues += batch.nSkippedValues;
  line.nReplacements += batch.nReplacements;
  // A set, so a curve seen in many batches counts once.
  line.setCurves.insert(batch.arrMnemonics.begin(), batch.arrMnemonics.end());
  if (batch.latency) line.arrLatencyMs.push_back(batch.latency->count());
  // A batch that wrote nothing leaves the index where the earlier ones took it.
  if (!batch.strLastIndex.empty()) {
    line.strLastIndex = batch.strLastIndex;
    line.strIndexUnit = batch.strIndexUnit;
  }
}

std::optional<std::string> CLogStreamFolder::Close() {
  if (!m_open) return std::nullopt;
  std::string strLine = Format(*m_open);
  m_open.reset();
  return strLine;
}

std::optional<std::string> CLogStreamFolder::CloseIfDue(Clock::time_point tNow) {
  // Like Add, this is measured from the line's first batch, not its last.
  if (!m_open || tNow - m_open->tFirst < m_span) return std::nullopt;
  return Close();
}

std::string CLogStreamFolder::OpenLine() const { return m_open ? Format(*m_open) : ""; }

// "MWD Log: streamed 118 batches 14:03:27-14:04:26 UTC, 236 rows, 5 curves, latency median
// 310 ms max 900 ms, to 2345.5 m"
std::string CLogStreamFolder::Format(const COpenLine& line) const {
  // When both ends fall in the same second they read alike, and only one time is shown.
  std::string strFirst = ClockText(line.tFirst), strLast = ClockText(line.tLast);
  std::string strLine = m_strLogText + ": " + VerbOf(line.eSource) + " " + Plural(line.nBatches, "batch", "batches") +
                        " " + strFirst + (strLast != strFirst ? "-" + strLast : std::string()) + " UTC, " +
                        Plural(line.nRows, "row", "rows") + ", " +
                        Plural(static_cast<long long>(line.setCurves.size()), "curve", "curves");
  if (!line.arrLatencyMs.empty())
    strLine += ", latency median " + std::to_string(Median(line.arrLatencyMs)) + " ms max " +
               std::to_string(*std::max_element(line.arrLatencyMs.begin(), line.arrLatencyMs.end())) + " ms";
  if (!line.strLastIndex.empty())
    strLine += ", to " + line.strLastIndex + (line.strIndexUnit.empty() ? "" : " " + line.strIndexUnit);
  // What the store sent that was not written as it came is counted, never hidden.
  if (line.nDuplicates > 0) strLine += ", " + Plural(line.nDuplicates, "duplicate", "duplicates") + " dropped";
  if (line.nReordered > 0) strLine += ", " + std::to_string(line.nReordered) + " out of order";
  if (line.nSkippedValues > 0) strLine += ", " + Plural(line.nSkippedValues, "value", "values") + " skipped";
  if (line.nReplacements > 0) strLine += ", " + Plural(line.nReplacements, "range", "ranges") + " replaced";
  return strLine;
}
