// Merging new samples into the end of a stored curve block, on both drivers: the bytes left are
// those a merge into the whole block gives (appends, an overlap that changes nothing, a
// correction inside the overlap, an upward batch reaching far into the block, a NULL block), the
// block is cut and joined by the database itself, and two writers on one curve lose nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dbtestenv.h"
#include "db/curveblockwriter.h"
#include "db/digitalcurveset.h"
#include "db/dynadatabase.h"

namespace {

std::vector<CXYSample> Ramp(double dFrom, double dStep, int nCount, double dValue) {
  std::vector<CXYSample> arrSamples;
  for (int n = 0; n < nCount; ++n) arrSamples.push_back({dFrom + dStep * n, dValue + n});
  return arrSamples;
}

class CurveBlockWriterTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    m_pDatabase = CDbTestEnvironment::Connect(GetParam());
    ASSERT_TRUE(m_pDatabase);
  }

  // A curve row holding arrSamples (none: a NULL block), under a UWI of its own.
  void MakeCurve(const std::string& strUWI, const std::vector<CXYSample>& arrSamples) {
    ASSERT_TRUE(m_pDatabase->ExecuteSQL("DELETE FROM LV_DIGITAL_CURVE WHERE UWI = ?", {CSqlParam::Text(strUWI)}).IsOk());
    CDigitalCurveSet curve;
    curve.m_pDatabase = m_pDatabase.get();
    curve.FilterByKey(strUWI, "GR");
    ASSERT_TRUE(curve.Open().IsOk());
    ASSERT_TRUE(curve.AddNew().IsOk());
    curve.m_strUWI = strUWI;
    curve.m_strID = "GR";
    ASSERT_TRUE(curve.m_xyDigits.MergeSorted(arrSamples));
    curve.SetFieldNull(&curve.m_xyDigits, arrSamples.empty());
    curve.SetFieldDirty(&curve.m_xyDigits, true);
    CStatus status = curve.Update();
    ASSERT_TRUE(status.IsOk()) << status.ToString();
  }

  std::vector<unsigned char> Stored(const std::string& strUWI) {
    CDigitalCurveSet curve;
    curve.m_pDatabase = m_pDatabase.get();
    curve.FilterByKey(strUWI, "GR");
    EXPECT_TRUE(curve.Open().IsOk());
    EXPECT_FALSE(curve.IsEOF());
    const unsigned char* p = curve.m_xyDigits.GetData();
    return p == nullptr ? std::vector<unsigned char>() : std::vector<unsigned char>(p, p + curve.m_xyDigits.GetLength());
  }

  std::unique_ptr<CDynaDatabase> m_pDatabase;
};

struct CMergeCase {
  const char* szName;
  std::vector<CXYSample> arrStored;
  std::vector<CXYSample> arrNew;
  bool bChanged;
};

TEST_P(CurveBlockWriterTest, TheBlockEndsAsAMergeIntoTheWholeBlockLeavesIt) {
  // The driver names its database, so the end of the block is cut and joined in SQL here, not
  // read whole.
  EXPECT_TRUE(m_pDatabase->DbmsName() == "SQLite" || m_pDatabase->DbmsName() == "PostgreSQL") << m_pDatabase->DbmsName();
  std::vector<CXYSample> arrLong = Ramp(1000, 0.1, 20000, 1);  // beyond the first stretch read
  std::vector<CXYSample> arrCorrected = Ramp(2990, 0.1, 100, 7);
  const CMergeCase arrCases[] = {
      {"AppendBeyondTheEnd", arrLong, Ramp(3000, 0.1, 50, 5), true},
      {"LagWindowUnchanged", arrLong, std::vector<CXYSample>(arrLong.end() - 200, arrLong.end()), false},
      {"CorrectionInTheLagWindow", arrLong, arrCorrected, true},
      {"UpwardBatchFarIntoTheBlock", arrLong, Ramp(1500.05, -0.1, 3000, 9), true},
      {"IntoANullBlock", {}, Ramp(100, 0.5, 10, 1), true},
      {"BeforeTheFirstSample", Ramp(100, 1, 10, 1), Ramp(50, 1, 5, 1), true},
  };
  CCurveBlockWriter writer(*m_pDatabase);
  for (const CMergeCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    std::string strUWI = std::string("BW-") + c.szName;
    MakeCurve(strUWI, c.arrStored);
    CXYBinary expected;
    ASSERT_TRUE(expected.MergeSorted(c.arrStored));
    ASSERT_TRUE(expected.MergeSorted(c.arrNew));
    CResult<CBlockWritten> written = writer.Merge(strUWI, "GR", c.arrNew);
    ASSERT_TRUE(written.IsOk()) << written.Status().ToString();
    EXPECT_EQ(written.Value().bChanged, c.bChanged);
    EXPECT_EQ(written.Value().nBytes, expected.GetLength());
    EXPECT_EQ(written.Value().dFirst, expected.GetX(0));
    EXPECT_EQ(written.Value().dLast, expected.GetX(expected.GetCount() - 1));
    std::vector<unsigned char> arrExpected(expected.GetData(), expected.GetData() + expected.GetLength());
    EXPECT_TRUE(Stored(strUWI) == arrExpected) << "the stored block differs from the whole merge";
  }
  bool bRowMissing = false;
  CResult<CBlockWritten> missing = writer.Merge("BW-NOSUCH", "GR", Ramp(1, 1, 2, 1), &bRowMissing);
  EXPECT_FALSE(missing.IsOk());
  EXPECT_TRUE(bRowMissing);
}

// Two connections append to one curve at once, each its own depths: the block ends with every
// sample of both, as a read-merge-write of the whole block would not (one writer's block
// replaced the other's).
TEST_P(CurveBlockWriterTest, TwoWritersOnOneCurveLoseNothing) {
  const std::string strUWI = "BW-TWOWRITERS";
  MakeCurve(strUWI, Ramp(0, 1, 10, 0));
  constexpr int kRounds = 60;
  std::string arrErrors[2];
  auto write = [&](int nWriter) {
    std::unique_ptr<CDynaDatabase> pDatabase = CDbTestEnvironment::Connect(GetParam());
    if (!pDatabase) return void(arrErrors[nWriter] = "no connection");
    CCurveBlockWriter writer(*pDatabase);
    for (int n = 0; n < kRounds; ++n)
      if (CResult<CBlockWritten> written = writer.Merge(strUWI, "GR", std::vector<CXYSample>{{10.0 + 2 * n + nWriter, 0.0}});
          !written.IsOk())
        arrErrors[nWriter] += written.Status().ToString() + "\n";
  };
  std::thread first(write, 0), second(write, 1);
  first.join();
  second.join();
  EXPECT_EQ(arrErrors[0] + arrErrors[1], "");
  std::vector<unsigned char> arrBlock = Stored(strUWI);
  ASSERT_EQ(arrBlock.size(), (10 + 2 * kRounds) * CXYBinary::kSampleSize);
  for (size_t n = 0; n < arrBlock.size() / CXYBinary::kSampleSize; ++n)
    EXPECT_EQ(CXYBinary::ReadDouble(arrBlock.data() + n * CXYBinary::kSampleSize), static_cast<double>(n));
}

INSTANTIATE_TEST_SUITE_P(Drivers, CurveBlockWriterTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& row) { return DriverName(row.param); });

}  // namespace
