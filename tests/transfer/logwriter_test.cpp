// The log writer on both test databases where neither the pass nor the stream can reach: a batch
// whose replaced range the database does not take (its curve has no row) stops there, the curves
// merged before it stay written, no gap is told and the mark stays; the same batch once the row is
// there writes it all and only then moves the mark.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbtestenv.h"
#include "tempdir.h"
#include "common/profile.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "db/digitalcurveset.h"
#include "db/dynadatabase.h"
#include "transfer/followprogress.h"
#include "transfer/logwriter.h"

namespace {

class LogWriterTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    m_pDatabase = CDbTestEnvironment::Connect(GetParam());
    ASSERT_TRUE(m_pDatabase);
    ASSERT_TRUE(m_pDatabase->ExecuteSQL("DELETE FROM LV_DIGITAL_CURVE WHERE UWI = ?", {CSqlParam::Text(kUWI)}).IsOk());
    m_profile.SetPath(m_dir.File("SETTINGS.INI"));
  }
  void TearDown() override {
    if (m_pDatabase) (void)m_pDatabase->ExecuteSQL("DELETE FROM LV_DIGITAL_CURVE WHERE UWI = ?", {CSqlParam::Text(kUWI)});
  }
  size_t StoredSamples(const std::string& strMnemonic) {
    CDigitalCurveSet curve;
    curve.m_pDatabase = m_pDatabase.get();
    curve.FilterByKey(kUWI, strMnemonic);
    EXPECT_TRUE(curve.Open().IsOk());
    if (curve.IsEOF()) return 0;
    return static_cast<size_t>(curve.m_xyDigits.GetCount());
  }

  static constexpr char kUWI[] = "LOGWRITER-TEST";
  CTempDir m_dir;
  CProfile m_profile;
  std::unique_ptr<CDynaDatabase> m_pDatabase;
};

TEST_P(LogWriterTest, AReplacedRangeNotTakenKeepsTheMark) {
  CFollowProgress progress;
  progress.Reset("W-1", 100.0, -1.0);
  CLogWriter writer(*m_pDatabase, m_profile, progress, kUWI, CLogDirection::Increasing());
  CImportSelection selection;
  selection.strLogUid = "L-1";
  selection.arrCurves = {{"GR", "g"}, {"ROP", "r"}};
  std::vector<std::string> arrLines;
  writer.TakeCurves(selection, arrLines);
  std::vector<CStatus> arrMade = writer.MakeCurveRows({{"GR", "gAPI"}}, arrLines);
  ASSERT_EQ(arrMade.size(), 2u);
  ASSERT_TRUE(arrMade[0].IsOk() && arrMade[1].IsOk());
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("DELETE FROM LV_DIGITAL_CURVE WHERE UWI = ? AND ID = ?",
                                      {CSqlParam::Text(kUWI), CSqlParam::Text("ROP")}).IsOk());

  // GR's samples open a gap (nulls from 103 to 110 m), ROP's range cannot be written.
  CLogBatch batch;
  CCurveSamples& gr = batch.arrCurves.emplace_back(CCurveSamples{"GR", {}});
  for (int n = 0; n <= 12; ++n) gr.arrSamples.push_back({100.0 + n, n > 2 && n < 11 ? -999.25 : double(n)});
  batch.arrReplaced.push_back({"ROP", 100.0, 101.0, {{100.5, 7.0}}});
  batch.dMark = 112.0;
  CLogBatchWritten written = writer.Write(batch);
  EXPECT_FALSE(written.bDatabaseTookAll);
  EXPECT_FALSE(written.bMarkSaved);
  EXPECT_FALSE(written.status.IsOk());
  EXPECT_EQ(written.strFailedCurve, "ROP");
  std::string strMissing = kText::kLogCurveRowMissing;
  ReplaceAll(strMissing, "%1", "ROP");
  EXPECT_EQ(written.arrLines, std::vector<std::string>{strMissing});
  EXPECT_EQ(written.nReplaced, 0);
  ASSERT_EQ(written.arrCurves.size(), 1u);
  EXPECT_EQ(written.arrCurves[0].nSamples, 13);
  EXPECT_TRUE(written.arrNewGaps.empty());
  EXPECT_EQ(StoredSamples("GR"), 13u);
  EXPECT_EQ(progress.LogMark(), 100.0);
  EXPECT_EQ(m_profile.GetProfileString("W-1", "maxLog", "<missing>"), "<missing>");

  // With the row back the same batch merges GR to the same samples, writes the range, tells the
  // gap once and moves the mark.
  ASSERT_TRUE(writer.MakeCurveRows({}, arrLines)[1].IsOk());
  written = writer.Write(batch);
  ASSERT_TRUE(written.status.IsOk()) << written.status.ToString();
  EXPECT_TRUE(written.bDatabaseTookAll);
  EXPECT_TRUE(written.bMarkSaved);
  EXPECT_EQ(written.nReplaced, 1);
  EXPECT_EQ(StoredSamples("GR"), 13u);
  EXPECT_EQ(StoredSamples("ROP"), 1u);
  ASSERT_EQ(written.arrNewGaps.size(), 1u);
  EXPECT_EQ(written.arrNewGaps[0].dFrom, 102.0);
  EXPECT_EQ(written.arrNewGaps[0].dTo, 111.0);
  EXPECT_EQ(progress.LogMark(), 112.0);
  EXPECT_EQ(m_profile.GetProfileString("W-1", "maxLog", "<missing>"), "112.00");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, LogWriterTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL));

}  // namespace
