// The log import against the real test store and both test databases: real Teapot Dome (feet) and
// Volve (metres) logs end to end with the stored blocks compared byte for byte with the source
// values; capped answers, other column orders, sparse rows, a mnemonic row, empty maxIndex, an
// index unit that is no length, a write refused half-way, and a store that grows between passes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "importtestrig.h"
#include "common/texts.h"
#include "db/xybinary.h"
#include "db/numbertext.h"
#include "transfer/logdataanswer.h"
#include "transfer/logimporter.h"
#include "transfer/wellsettings.h"

namespace {

using CSamples = std::vector<std::pair<double, double>>;

CImportSelection LogSelection(const std::string& strWell, const std::string& strWellbore, const std::string& strLog,
                              const std::vector<std::string>& arrMnemonics) {
  CImportSelection selection;
  selection.strWellUid = strWell;
  selection.strWellboreUid = strWellbore;
  selection.strLogUid = strLog;
  for (const std::string& strMnemonic : arrMnemonics)
    selection.arrCurves.push_back(CCurveRef{strMnemonic, strMnemonic});
  return selection;
}

CImportSelection FixtureLog(const std::string& strLog, const std::vector<std::string>& arrMnemonics) {
  return LogSelection("W-FIX", "WB-FIX", strLog, arrMnemonics);
}

std::string Lines(const CLogImportReport& report) {
  std::string strLines = report.status.ToString();
  for (const std::string& strLine : report.arrLines) strLines += "\n" + strLine;
  return strLines;
}

bool HasLine(const CLogImportReport& report, const std::string& strPart) {
  for (const std::string& strLine : report.arrLines)
    if (strLine.find(strPart) != std::string::npos) return true;
  return false;
}

class LogImportTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void Start(EStoreData eData) {
    m_pRig = std::make_unique<CImportTestRig>(eData, GetParam());
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    m_pImporter = std::make_unique<CLogImporter>(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  }
  CLogImportReport Pass(const CImportSelection& selection) {
    CFollowProgress progress = m_pRig->FreezeProgress(selection, m_maxLog.ValueOr(0.0));
    CLogImportReport report = m_pImporter->ImportLogCurves(selection, m_strUWI, progress);
    if (report.bMarkMoved) (void)m_maxLog.Init(progress.LogMark(), 2);
    return report;
  }
  void ExpectStored(const CExpectedCurves& expected) { m_pRig->ExpectCurvesStored(m_strUWI, expected); }

  std::unique_ptr<CImportTestRig> m_pRig;
  std::unique_ptr<CLogImporter> m_pImporter;
  std::string m_strUWI = CImportTestRig::NewUWI("LOG");
  CNumberText m_maxLog{"-1.00"};
};

// Real data in feet, capped by the store (Result 2): every sample up to the store's end index lands
// in metres, byte for byte as the sorted inserts of the source values would leave it; the next pass,
// with nothing new, asks for no data and writes no block.
TEST_P(LogImportTest, RealFeetLogIsStoredInMetresThenNothingIsWritten) {
  Start(EStoreData::Demo);
  m_pRig->Store().SetControl("{\"rowCap\": 5000}");
  std::vector<std::string> arrCurves = {"DT", "GRD", "CN"};
  CImportSelection selection = LogSelection("490251090200", "62-TpX-11", "490251090200_13345", arrCurves);
  CLogImportReport first = Pass(selection);
  ASSERT_TRUE(first.AllOk()) << Lines(first);
  EXPECT_EQ(first.strIndexUnit, "ft");
  EXPECT_EQ(first.nRowsReceived, 12401);
  EXPECT_EQ(first.nRequests, 3 + 3);  // three headers; 5000 + 4999 + 2402 new rows
  EXPECT_EQ(m_maxLog.GetText(), "6235.50");
  EXPECT_EQ(m_pRig->Setting("490251090200", "maxLog"), "6235.50");
  CResponseDocument source = CResponseDocument::Load(SourceFile("tools/teststore/data/demo/pds-teapot-dome/log_depth.xml"));
  ExpectStored(ExpectedCurves(source, arrCurves, 0.3048));
  CStoredCurve dt = m_pRig->ReadCurve(m_strUWI, "DT");
  EXPECT_EQ(dt.strUnits, "us/ft");
  EXPECT_EQ(dt.strDepthUnits, "m");
  EXPECT_EQ(dt.strNullValue, "-999.25");

  m_pRig->RefuseWrites("q_refuse_block", "UPDATE", "LV_DIGITAL_CURVE", "NEW.UWI = '" + m_strUWI + "'");
  CLogImportReport second = Pass(selection);
  m_pRig->AllowWrites("q_refuse_block", "LV_DIGITAL_CURVE");
  EXPECT_TRUE(second.AllOk()) << Lines(second);
  EXPECT_EQ(second.nRequests, 3);
  EXPECT_EQ(second.nRowsReceived, 0);
  EXPECT_EQ(m_maxLog.GetText(), "6235.50");
}

// Real Volve data in metres whatever the store's answers look like: its own column order, the
// 1.3.1.1 layout (columnIndex, silent cuts), a mnemonic list sent as a data row.
TEST_P(LogImportTest, RealMetreLogIsPlacedByTheAnswersOwnColumns) {
  Start(EStoreData::Demo);
  std::vector<std::string> arrCurves = {"HKLD_MAX", "BITVELOCITY", "TOTGAS_AVG", "Depth_Missing"};
  CResponseDocument source = CResponseDocument::Load(SourceFile("tools/teststore/data/demo/volve/F-4/log_depth_ReamData.xml"));
  CExpectedCurves expected = ExpectedCurves(source, {"HKLD_MAX", "BITVELOCITY", "TOTGAS_AVG"}, 1.0);
  struct CCase {
    const char* pszControl;
    int nSkippedRows;
  };
  const CCase arrCases[] = {
      {"{}", 0},
      {"{\"columnOrder\": \"reversed\"}", 0},
      {"{\"answerStyle\": \"1.3.1.1\", \"rowCap\": 2, \"columnOrder\": \"reversed\"}", 0},
      {"{\"extraDataRow\": \"Depth,HKLD_MAX,BITVELOCITY,TOTGAS_AVG\", \"rowCap\": 3}", 2},
  };
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.pszControl);
    m_strUWI = CImportTestRig::NewUWI("LOGVOLVE");
    m_maxLog = CNumberText("-1.00");
    m_pRig->Store().SetControl(c.pszControl);
    CLogImportReport report = Pass(LogSelection("5e023a7f-1b34-4948-81ca-286bba72793b",
                                                "dbffce7a-74d8-4443-8b7e-b937e5fede95", "48VIRG33", arrCurves));
    ASSERT_TRUE(report.AllOk()) << Lines(report);
    EXPECT_EQ(report.nRowsReceived, 5);
    EXPECT_EQ(report.nRowsSkipped, c.nSkippedRows);
    EXPECT_TRUE(HasLine(report, "Curve Depth_Missing is not in the store's answer")) << Lines(report);
    EXPECT_EQ(m_maxLog.GetText(), "2373.00");
    ExpectStored(expected);
    CStoredCurve missing = m_pRig->ReadCurve(m_strUWI, "Depth_Missing");
    EXPECT_TRUE(missing.bFound);
    EXPECT_TRUE(missing.bDigitsNull);
  }
}

// Sparse rows write no invented values; a null value that is no number gives -999.25 and a line;
// a curve without data and without maxIndex neither ends the data nor gets a block.
TEST_P(LogImportTest, SparseRowsWriteOnlyTheValuesGiven) {
  Start(EStoreData::Fixtures);
  CLogImportReport report = Pass(FixtureLog("L-SPARSE", {"GR", "ROP", "EMPTY"}));
  ASSERT_TRUE(report.AllOk()) << Lines(report);
  CStoredCurve gr = m_pRig->ReadCurve(m_strUWI, "GR");
  CStoredCurve rop = m_pRig->ReadCurve(m_strUWI, "ROP");
  CStoredCurve empty = m_pRig->ReadCurve(m_strUWI, "EMPTY");
  EXPECT_EQ(gr.arrSamples, (CSamples{{100, 10.5}, {102, 12.5}, {103, 13.5}, {105, 15.5}}));
  EXPECT_EQ(rop.arrSamples, (CSamples{{100, 20}, {101, 21}, {103, -999.25}, {105, 25}}));
  EXPECT_TRUE(empty.bFound);
  EXPECT_TRUE(empty.bDigitsNull);
  EXPECT_EQ(gr.strNullValue, "-999.25");
  EXPECT_EQ(rop.strNullValue, "-999.25");
  EXPECT_EQ(rop.strUnits, "m/h");
  EXPECT_TRUE(HasLine(report, "The null value \"n/a\" of curve ROP is not a number; -999.25 is used.")) << Lines(report);
  EXPECT_EQ(m_maxLog.GetText(), "105.00");
}

// A curve without minIndex and maxIndex (both optional) is fetched over the log's own range: the
// rows up to the log's end index are asked for, the curve gets no sample (it has none), and the
// mark moves to the last row the store sent.
TEST_P(LogImportTest, ACurveWithoutRangeIsFetchedOverTheLogsRange) {
  Start(EStoreData::Fixtures);
  m_maxLog = CNumberText("103.00");
  ASSERT_TRUE(CWellSettings::Write(m_pRig->Profile(), "W-FIX", "maxLog", "103.00").IsOk());
  CLogImportReport report = Pass(FixtureLog("L-SPARSE", {"EMPTY"}));
  ASSERT_TRUE(report.AllOk()) << Lines(report);
  EXPECT_EQ(report.nRequests, 2);
  EXPECT_EQ(m_maxLog.GetText(), "105.00");
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxLog"), "105.00");
  EXPECT_TRUE(m_pRig->ReadCurve(m_strUWI, "EMPTY").bFound);
  EXPECT_TRUE(m_pRig->ReadCurve(m_strUWI, "EMPTY").arrSamples.empty());
}

// Depth units: feet are stored as metres (the mark stays in feet); a unit that is no length stops
// the log with a clear line and writes nothing for it.
TEST_P(LogImportTest, IndexUnitsAreConvertedOrTheLogStops) {
  Start(EStoreData::Fixtures);
  CLogImportReport feet = Pass(FixtureLog("L-FEET", {"GR"}));
  ASSERT_TRUE(feet.AllOk()) << Lines(feet);
  CSamples expected;
  for (int n = 0; n < 8; ++n) expected.emplace_back((1000 + 2 * n) * 0.3048, 50 + n);
  EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, "GR").arrSamples, expected);
  EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, "GR").strDepthUnits, "m");
  EXPECT_EQ(m_maxLog.GetText(), "1014.00");

  m_strUWI = CImportTestRig::NewUWI("LOGODD");
  m_maxLog = CNumberText("-1.00");
  CLogImportReport odd = Pass(FixtureLog("L-ODDUNIT", {"GR"}));
  EXPECT_FALSE(odd.status.IsOk());
  EXPECT_TRUE(HasLine(odd, "Log L-ODDUNIT is indexed in \"Euc\", which cannot be converted to metres; nothing was "
                           "written for it.")) << Lines(odd);
  EXPECT_FALSE(m_pRig->ReadCurve(m_strUWI, "GR").bFound);
  EXPECT_EQ(m_maxLog.GetText(), "-1.00");
}

// A database that refuses one curve's block: the reason is reported, the mark stays, and the next
// pass fetches the window again and completes every curve without duplicates.
TEST_P(LogImportTest, RefusedWriteKeepsTheMarkAndTheNextPassCompletes) {
  Start(EStoreData::Fixtures);
  CImportSelection selection = FixtureLog("L-FEET", {"GR", "RHOB"});
  m_pRig->RefuseWrites("q_refuse_rhob", "UPDATE", "LV_DIGITAL_CURVE",
                       "NEW.UWI = '" + m_strUWI + "' AND NEW.ID = 'RHOB'");
  CLogImportReport failed = Pass(selection);
  m_pRig->AllowWrites("q_refuse_rhob", "LV_DIGITAL_CURVE");
  EXPECT_FALSE(failed.status.IsOk());
  EXPECT_TRUE(HasLine(failed, "The samples of curve RHOB could not be written")) << Lines(failed);
  EXPECT_TRUE(HasLine(failed, "refused by the test")) << Lines(failed);
  EXPECT_EQ(m_maxLog.GetText(), "-1.00");
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxLog"), "<missing>");
  EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, "GR").arrSamples.size(), 8u);
  EXPECT_TRUE(m_pRig->ReadCurve(m_strUWI, "RHOB").bDigitsNull);

  CLogImportReport next = Pass(selection);
  ASSERT_TRUE(next.AllOk()) << Lines(next);
  CResponseDocument source = m_pRig->FetchWhole(
      "log", "<logs><log uid='L-FEET' uidWell='W-FIX' uidWellbore='WB-FIX'/></logs>");
  ExpectStored(ExpectedCurves(source, {"GR", "RHOB"}, 0.3048));
  EXPECT_EQ(m_maxLog.GetText(), "1014.00");
}

// The mark is where to start looking, never proof of what a curve holds. Each operator move gets
// the whole log into the target that lacks it, and says why it asked from further back.
TEST_P(LogImportTest, ATargetThatHoldsLessThanTheMarkIsFilledFromWhatItHolds) {
  Start(EStoreData::Fixtures);
  CResponseDocument source = m_pRig->FetchWhole(
      "log", "<logs><log uid='L-FEET' uidWell='W-FIX' uidWellbore='WB-FIX'/></logs>");
  ASSERT_TRUE(Pass(FixtureLog("L-FEET", {"GR"})).AllOk());
  ASSERT_EQ(m_maxLog.GetText(), "1014.00");

  // The same store well into another database well.
  m_strUWI = CImportTestRig::NewUWI("LOGOTHER");
  CLogImportReport other = Pass(FixtureLog("L-FEET", {"GR"}));
  ASSERT_TRUE(other.AllOk()) << Lines(other);
  EXPECT_TRUE(HasLine(other, "Curve GR has never been written into the database well")) << Lines(other);
  ExpectStored(ExpectedCurves(source, {"GR"}, 0.3048));

  // A curve ticked later: it gets its whole history, the curve that had it is not written twice.
  std::vector<unsigned char> arrGrBefore = m_pRig->ReadCurve(m_strUWI, "GR").arrBytes;
  CLogImportReport later = Pass(FixtureLog("L-FEET", {"GR", "RHOB"}));
  ASSERT_TRUE(later.AllOk()) << Lines(later);
  EXPECT_TRUE(HasLine(later, "Curve RHOB has never been written into the database well")) << Lines(later);
  ExpectStored(ExpectedCurves(source, {"GR", "RHOB"}, 0.3048));
  EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, "GR").arrBytes, arrGrBefore);

  // A mark ahead of the database (a settings file copied from another machine, a database put
  // back): every block ends after two samples, and the rows after them arrive.
  m_pRig->Exec("UPDATE LV_DIGITAL_CURVE SET DIGITS = substr(DIGITS, 1, 32) WHERE UWI = '" + m_strUWI + "'");
  CLogImportReport ahead = Pass(FixtureLog("L-FEET", {"GR", "RHOB"}));
  ASSERT_TRUE(ahead.AllOk()) << Lines(ahead);
  EXPECT_TRUE(HasLine(ahead, "The curves of log L-FEET hold samples only up to 1002.00")) << Lines(ahead);
  ExpectStored(ExpectedCurves(source, {"GR", "RHOB"}, 0.3048));

  // The next pass agrees with the database: nothing to say, nothing written.
  CLogImportReport idle = Pass(FixtureLog("L-FEET", {"GR", "RHOB"}));
  EXPECT_TRUE(idle.arrLines.empty()) << Lines(idle);
  EXPECT_EQ(idle.nRowsReceived, 0);
}

// A mark the operator typed is a choice: it decides where the pass starts even where a curve holds
// less, so a deliberate skip stays possible.
TEST_P(LogImportTest, TheOperatorsChosenMarkDecidesWhereThePassStarts) {
  Start(EStoreData::Fixtures);
  ASSERT_TRUE(CWellSettings::Write(m_pRig->Profile(), "W-FIX", "BHA", "0.00").IsOk());
  CImportSelection selection = FixtureLog("L-FEET", {"GR"});
  CFollowProgress progress = m_pRig->FreezeProgress(selection, 1010.0);
  progress.NoteOperatorChoice(m_pRig->Profile());  // the settings file keeps no mark: 1010 was typed
  ASSERT_TRUE(progress.LogMarkChosen());
  CLogImportReport report = m_pImporter->ImportLogCurves(selection, m_strUWI, progress);
  ASSERT_TRUE(report.AllOk()) << Lines(report);
  CSamples expected;
  for (int n = 5; n < 8; ++n) expected.emplace_back((1000 + 2 * n) * 0.3048, 50 + n);
  EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, "GR").arrSamples, expected);
}

// A log listing one mnemonic under two uids (the shared sample log does): the first keeps the
// database curve, the second is left out with a line, and its values never replace the first's.
TEST_P(LogImportTest, TwoCurvesWithOneMnemonicNeverMix) {
  Start(EStoreData::Demo);
  CImportSelection selection = LogSelection("w-12", "B-01", "f34a", {});
  selection.arrCurves = {CCurveRef{"Max - Min TQ", "lci-14"}, CCurveRef{"Max - Min TQ", "lci-15"}};
  CLogImportReport report = Pass(selection);
  ASSERT_TRUE(report.AllOk()) << Lines(report);
  EXPECT_TRUE(HasLine(report, "Curve Max - Min TQ (uid lci-15) has the mnemonic of curve uid lci-14")) << Lines(report);
  ASSERT_EQ(report.arrCurves.size(), 2u);
  EXPECT_GT(report.arrCurves[0].nSamplesWritten, 0);
  EXPECT_EQ(report.arrCurves[1].nSamplesWritten, 0);
  CStoredCurve curve = m_pRig->ReadCurve(m_strUWI, "Max - Min TQ");
  EXPECT_EQ(curve.strUnits, "kft.lbf") << "the row is the first curve's";
  // Alone, the first curve stores the same block: nothing of the second got in.
  std::string strFirstOnly = CImportTestRig::NewUWI("LOGFIRST");
  std::swap(m_strUWI, strFirstOnly);
  m_maxLog = CNumberText("-1.00");
  selection.arrCurves.pop_back();
  ASSERT_TRUE(Pass(selection).AllOk());
  EXPECT_EQ(m_pRig->ReadCurve(m_strUWI, "Max - Min TQ").arrBytes, curve.arrBytes);
}

// The start index lies at or below the mark less the lag, whatever the lag: rows between the mark
// and the next whole number are asked for too.
TEST(LogStartIndexTest, NeverAboveTheMarkLessTheLag) {
  const struct {
    double dFrom, dLag;
    const char* pszStart;
  } kCases[] = {
      {100.6, 0.0, "100"}, {100.6, 0.3, "100"}, {100.6, 20.0, "80"},  {1003.5, 0.25, "1003"},
      {50.0, 100.0, "0"},  {0.3, 20.0, "0"},    {-1.0, 20.0, "-1"},   {2.0, 0.0, "2"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(CLogImporter::StartIndex(c.dFrom, c.dLag), c.pszStart) << c.dFrom << " less " << c.dLag;
}

// A store that grows between passes and caps its answers (both ways): after the passes the curve
// rows hold exactly the store's samples, each once.
TEST_P(LogImportTest, GrowingStoreEndsWithExactlyItsSamples) {
  Start(EStoreData::Fixtures);
  CImportSelection selection = FixtureLog("L-FEET", {"GR", "RHOB"});
  ASSERT_TRUE(CWellSettings::Write(m_pRig->Profile(), "W-FIX", "BHA", "5.00").IsOk());
  const char* arrControls[] = {
      "{\"rowCap\": 3}",
      "{\"rowCap\": 3, \"grow\": {\"rows\": 4}}",
      "{\"rowCap\": 4, \"answerStyle\": \"1.3.1.1\", \"grow\": {\"rows\": 5}}",
      "{\"rowCap\": 2, \"columnOrder\": \"reversed\", \"grow\": {\"rows\": 3}}",
      "{}",
  };
  for (const char* pszControl : arrControls) {
    SCOPED_TRACE(pszControl);
    m_pRig->Store().SetControl(pszControl);
    CLogImportReport report = Pass(selection);
    ASSERT_TRUE(report.AllOk()) << Lines(report);
  }
  CResponseDocument store = m_pRig->FetchWhole("log", "<logs><log uid='L-FEET' uidWell='W-FIX' uidWellbore='WB-FIX'/></logs>");
  CExpectedCurves expected = ExpectedCurves(store, {"GR", "RHOB"}, 0.3048);
  EXPECT_GT(expected.mapSamples["GR"].size(), 8u + 4u);
  ExpectStored(expected);
  CNumberText end;
  (void)end.Init(expected.mapSamples["GR"].back().first / 0.3048, 2);
  EXPECT_EQ(m_maxLog.GetText(), end.GetText());
}

INSTANTIATE_TEST_SUITE_P(Drivers, LogImportTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& param) { return DriverName(param.param); });

}  // namespace
