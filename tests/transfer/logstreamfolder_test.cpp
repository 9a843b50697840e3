// The transfer-log lines of a streamed log: batches of one kind within a minute fold into one line
// with their counts, latency median and maximum and the index reached; another kind, the end of
// the span, something else logged, a batch's warnings or the end of the stream finish the line.
#include "transfer/logstreamfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ESource = CLogStreamBatch::ESource;

// Each batch time is an offset in milliseconds from this point, so the expected lines read
// 13:00:00 plus that offset; for example, 59000 ms shows as 13:00:59 and 60000 ms as 13:01:00.
const CLogStreamFolder::Clock::time_point kStart = CLogStreamFolder::Clock::from_time_t(1797253200);  // 13:00:00 UTC

// Builds one batch for the cases. The index unit is always "m", which is why every expected line
// ends "to <index> m". Passing no latency leaves it unset, as the history and gap-fill batches do,
// and their expected lines show no latency.
CLogStreamBatch Batch(int nAtMs, int nRows, std::vector<std::string> arrCurves, std::optional<int> nLatencyMs,
                      std::string strIndex, ESource eSource = ESource::Live) {
  CLogStreamBatch batch;
  batch.eSource = eSource;
  batch.tWritten = kStart + std::chrono::milliseconds(nAtMs);
  batch.nRows = nRows;
  // Samples are rows times curves: 2 rows of ROP and GR give 4. This must come before the move
  // below, or the count would use an emptied vector.
  batch.nSamples = nRows * static_cast<int>(arrCurves.size());
  batch.arrMnemonics = std::move(arrCurves);
  if (nLatencyMs) batch.latency = std::chrono::milliseconds(*nLatencyMs);
  batch.strLastIndex = std::move(strIndex);
  batch.strIndexUnit = "m";
  return batch;
}

// One fold scenario. The name becomes the test's name, so each must be unique and usable as a
// gtest identifier.
struct CFoldCase {
  const char* pszName;
  std::vector<CLogStreamBatch> arrBatches;
  std::vector<std::string> arrFinished;  // every line finished by the batches, then by Close()
};

class LogStreamFolderTest : public ::testing::TestWithParam<CFoldCase> {};

// Lines are gathered in the order Add returns them, then the one Close returns. Afterwards no line
// may stay open.
TEST_P(LogStreamFolderTest, FoldsAsExpected) {
  CLogStreamFolder folder("MWD Log (W-12)");
  std::vector<std::string> arrFinished;
  for (const CLogStreamBatch& batch : GetParam().arrBatches)
    for (std::string& strLine : folder.Add(batch)) arrFinished.push_back(std::move(strLine));
  // Close gives nothing when no line is open.
  if (std::optional<std::string> strLast = folder.Close()) arrFinished.push_back(*strLast);
  EXPECT_EQ(arrFinished, GetParam().arrFinished);
  EXPECT_EQ(folder.OpenLine(), "");
}

// The appended line is the batch's warning. The expected output keeps the batch in the folded line
// and puts the warning after it, prefixed with the log name.
CLogStreamBatch WithWarning(CLogStreamBatch batch, std::string strLine) {
  batch.arrLines.push_back(std::move(strLine));
  return batch;
}

// The ending batch has no rows or curves, yet the case still counts it, as "2 batches, 1 row". Its
// status text follows "the stream ended:".
CLogStreamBatch Ended(CLogStreamBatch batch) {
  batch.status = CStatus::Error("ETP", "connection closed by the store");
  return batch;
}

// Across two folded batches these counts add up to 4 duplicates, 2 out of order and 6 values
// skipped.
CLogStreamBatch WithOddities(CLogStreamBatch batch) {
  batch.nDuplicates = 2;
  batch.nReordered = 1;
  batch.nSkippedValues = 3;
  return batch;
}

// Worked case: the latencies 300, 900, 100 and 500 sort to 100, 300, 500, 900, so the median is
// (300+500)/2 = 400. The rows add up to 2+1+3+1 = 7, and the distinct curves ROP, GR and DEPT make
// 3. For live latencies of 50 and 60 the median is 55.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogStreamFolderTest,
    ::testing::Values(
        CFoldCase{"OneBatch",
                  {Batch(0, 2, {"ROP", "GR"}, 310, "1001.5")},
                  {"MWD Log (W-12): streamed 1 batch 13:00:00 UTC, 2 rows, 2 curves, latency median 310 ms max 310 ms, "
                   "to 1001.5 m"}},
        // Curves are counted once across the batches; the median of an even count is the mean of the middle two.
        CFoldCase{"BatchesWithinAMinuteFold",
                  {Batch(0, 2, {"ROP", "GR"}, 300, "1001.5"), Batch(500, 1, {"ROP"}, 900, "1002.0"),
                   Batch(1000, 3, {"ROP", "DEPT"}, 100, "1003.0"), Batch(59000, 1, {"GR"}, 500, "1003.5")},
                  {"MWD Log (W-12): streamed 4 batches 13:00:00-13:00:59 UTC, 7 rows, 3 curves, latency median 400 ms "
                   "max 900 ms, to 1003.5 m"}},
        CFoldCase{"SpanOfAMinuteStartsANewLine",
                  {Batch(0, 1, {"ROP"}, 100, "1001"), Batch(60000, 1, {"ROP"}, 200, "1002")},
                  {"MWD Log (W-12): streamed 1 batch 13:00:00 UTC, 1 row, 1 curve, latency median 100 ms max 100 ms, to 1001 m",
                   "MWD Log (W-12): streamed 1 batch 13:01:00 UTC, 1 row, 1 curve, latency median 200 ms max 200 ms, to 1002 m"}},
        CFoldCase{"CatchUpAndLiveAreSeparateLines",
                  {Batch(0, 500, {"ROP"}, std::nullopt, "980", ESource::History),
                   Batch(200, 400, {"ROP"}, std::nullopt, "1000", ESource::History), Batch(700, 1, {"ROP"}, 50, "1000.5"),
                   Batch(900, 2, {"ROP"}, 60, "1001"), Batch(1500, 10, {"ROP"}, std::nullopt, "1004", ESource::GapFill)},
                  {"MWD Log (W-12): caught up 2 batches 13:00:00 UTC, 900 rows, 1 curve, to 1000 m",
                   "MWD Log (W-12): streamed 2 batches 13:00:00 UTC, 3 rows, 1 curve, latency median 55 ms max 60 ms, "
                   "to 1001 m",
                   "MWD Log (W-12): gap filled 1 batch 13:00:01 UTC, 10 rows, 1 curve, to 1004 m"}},
        // A warning never folds: it follows the line holding its batch, and the next batch starts anew.
        CFoldCase{"WarningFinishesTheLineAndStandsAlone",
                  {Batch(0, 1, {"ROP"}, 100, "1001"),
                   WithWarning(Batch(500, 1, {"ROP"}, 100, "1002"), "curve GR was removed by the store"),
                   Batch(1000, 1, {"ROP"}, 100, "1003")},
                  {"MWD Log (W-12): streamed 2 batches 13:00:00 UTC, 2 rows, 1 curve, latency median 100 ms max "
                   "100 ms, to 1002 m",
                   "MWD Log (W-12): curve GR was removed by the store",
                   "MWD Log (W-12): streamed 1 batch 13:00:01 UTC, 1 row, 1 curve, latency median 100 ms max 100 ms, to 1003 m"}},
        CFoldCase{"EndedStreamSaysWhy",
                  {Batch(0, 1, {"ROP"}, 100, "1001"), Ended(Batch(300, 0, {}, std::nullopt, ""))},
                  {"MWD Log (W-12): streamed 2 batches 13:00:00 UTC, 1 row, 1 curve, latency median 100 ms max "
                   "100 ms, to 1001 m",
                   "MWD Log (W-12): the stream ended: ETP: connection closed by the store"}},
        CFoldCase{"OdditiesAreCountedNotHidden",
                  {WithOddities(Batch(0, 4, {"ROP"}, 100, "1001")), WithOddities(Batch(500, 4, {"ROP"}, 100, "1002"))},
                  {"MWD Log (W-12): streamed 2 batches 13:00:00 UTC, 8 rows, 1 curve, latency median 100 ms max "
                   "100 ms, to 1002 m, 4 duplicates dropped, 2 out of order, 6 values skipped"}}),
    [](const ::testing::TestParamInfo<CFoldCase>& caseInfo) { return std::string(caseInfo.param.pszName); });

// Something else logged, or a quiet minute, finishes the open line; the open line is shown as it grows.
TEST(LogStreamFolderCloseTest, CloseIfDueOnlyAfterTheSpan) {
  CLogStreamFolder folder("MWD Log (W-12)");
  // A folder with no batch has nothing to close.
  EXPECT_FALSE(folder.Close());
  // Batches within the span finish no line, so Add returns none while the line grows.
  EXPECT_TRUE(folder.Add(Batch(0, 1, {"ROP"}, 100, "1001")).empty());
  EXPECT_NE(folder.OpenLine().find("streamed 1 batch"), std::string::npos);
  EXPECT_TRUE(folder.Add(Batch(500, 1, {"ROP"}, 100, "1002")).empty());
  EXPECT_NE(folder.OpenLine().find("streamed 2 batches"), std::string::npos);
  // The due time does not count from the later batch at 500 ms: 60 s is only 59.5 s after that
  // batch, yet it is due below, while 59 s after kStart is not.
  EXPECT_FALSE(folder.CloseIfDue(kStart + 59s));
  std::optional<std::string> strDue = folder.CloseIfDue(kStart + 60s);
  ASSERT_TRUE(strDue);
  EXPECT_NE(strDue->find("to 1002 m"), std::string::npos);
  EXPECT_EQ(folder.OpenLine(), "");
  // Once the line is closed, nothing is open, so a later check yields no line.
  EXPECT_FALSE(folder.CloseIfDue(kStart + 120s));
}

}  // namespace
