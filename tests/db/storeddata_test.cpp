// The reading layer, the LAS and CSV exports and quorvel-cli export against real drivers: every
// test runs on the SQLite ODBC driver and on psqlODBC against a PostgreSQL server, on curves and
// a survey written the way the transfer writes them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "childprocess.h"
#include "dbtestenv.h"
#include "db/dynadatabase.h"
#include "db/export/curveexporter.h"
#include "db/export/exportnumber.h"
#include "db/stored/storedwellreader.h"
#include "lasreader.h"
#include "storeddata.h"
#include "tempdir.h"

namespace {

using storeddata::kDemoUWI;

// A stored double as the exports write it: to 15 significant digits, binary noise dropped.
double AsWritten(double dValue) {
  // If the text does not parse, dWritten stays NaN, which equals nothing, so any comparison
  // against it fails.
  std::string strText = ExportNumberText(dValue);
  double dWritten = std::nan("");
  std::from_chars(strText.data(), strText.data() + strText.size(), dWritten);
  return dWritten;
}

// The stored samples of a curve that are not null, as depth -> value, as the exports write them.
std::map<double, double> RealSamples(const std::vector<CXYSample>& arrSamples, double dNull) {
  // Keys are the written depths, so a depth parsed from an export finds its sample by exact
  // lookup. Nulls are skipped by exact equality with dNull.
  std::map<double, double> mapSamples;
  for (const CXYSample& sample : arrSamples)
    if (sample.m_dY != dNull) mapSamples[AsWritten(sample.m_dX)] = AsWritten(sample.m_dY);
  return mapSamples;
}

double ParseNumber(const std::string& strText) {
  double dValue = std::nan("");
  auto result = std::from_chars(strText.data(), strText.data() + strText.size(), dValue);
  // The whole text must parse, so a leftover character such as a trailing CR fails the test.
  EXPECT_TRUE(result.ec == std::errc() && result.ptr == strText.data() + strText.size()) << "'" << strText << "'";
  return dValue;
}

// Runs each test once per driver, on freshly cleared tables holding only the demo well.
class StoredDataTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    m_pDatabase = CDbTestEnvironment::Connect(GetParam());
    ASSERT_TRUE(m_pDatabase);
    m_pDatabase->SetDynaset(false);
    // Clearing first keeps rows from earlier tests out, and counts such as the two wells listed
    // depend on that.
    ASSERT_TRUE(storeddata::ClearTables(*m_pDatabase).IsOk());
    CStatus status = storeddata::WriteDemoWell(*m_pDatabase);
    ASSERT_TRUE(status.IsOk()) << status.ToString();
  }
  void TearDown() override {
    // Guarded because SetUp may have stopped before a connection was made. Every reader and
    // exporter call must close its statements.
    if (m_pDatabase) {
      EXPECT_EQ(m_pDatabase->GetOpenStatementCount(), 0) << "a statement was left open";
    }
  }

  // The export's file read back: header row or section checks are the callers'.
  std::string Export(EExportFormat eFormat, const std::vector<std::string>& arrCurves = {}) {
    CStoredWellReader reader(*m_pDatabase);
    CResult<std::string> text = CCurveExporter(reader).Text(kDemoUWI, arrCurves, eFormat);
    EXPECT_TRUE(text.IsOk()) << text.Status().ToString();
    // On failure an empty text is returned after the failure is recorded, so the callers' parsing
    // fails without crashing.
    return text.IsOk() ? text.Value() : std::string();
  }

  std::unique_ptr<CDynaDatabase> m_pDatabase;
};

TEST_P(StoredDataTest, ReaderListsAndReadsCurvesAndSurveysAsStored) {
  CStoredWellReader reader(*m_pDatabase);
  CResult<std::vector<CStoredCurveInfo>> curves = reader.ListCurves(kDemoUWI);
  ASSERT_TRUE(curves.IsOk()) << curves.Status().ToString();
  ASSERT_EQ(curves.Value().size(), 2u);
  const CStoredCurveInfo& gr = curves.Value()[0];
  EXPECT_EQ(gr.strMnemonic, "GR");
  EXPECT_EQ(gr.strUnits, "API");
  EXPECT_EQ(gr.strDepthUnits, "m");
  EXPECT_TRUE(gr.bHasNullValue);
  EXPECT_EQ(gr.dNullValue, -999.25);
  EXPECT_EQ(gr.nSampleCount, storeddata::DemoGR().size());
  EXPECT_EQ(gr.dTopDepth, storeddata::DemoGR().front().m_dX);
  EXPECT_EQ(gr.dBottomDepth, storeddata::DemoGR().back().m_dX);
  EXPECT_EQ(curves.Value()[1].strMnemonic, "RHOB");

  // Stored samples are raw doubles, so depths and values must come back bit-for-bit equal, not
  // only near.
  for (auto [pszCurve, arrStored] : {std::pair{"GR", storeddata::DemoGR()}, std::pair{"RHOB", storeddata::DemoRHOB()}}) {
    CResult<CStoredCurve> curve = reader.ReadCurve(kDemoUWI, pszCurve);
    ASSERT_TRUE(curve.IsOk()) << curve.Status().ToString();
    ASSERT_EQ(curve.Value().arrDepth.size(), arrStored.size());
    for (size_t i = 0; i < arrStored.size(); ++i) {
      EXPECT_EQ(curve.Value().arrDepth[i], arrStored[i].m_dX) << pszCurve << " sample " << i;
      EXPECT_EQ(curve.Value().arrValue[i], arrStored[i].m_dY) << pszCurve << " sample " << i;
    }
  }

  CResult<std::vector<CStoredSurveyInfo>> surveys = reader.ListSurveys(kDemoUWI);
  ASSERT_TRUE(surveys.IsOk()) << surveys.Status().ToString();
  ASSERT_EQ(surveys.Value().size(), 1u);
  EXPECT_EQ(surveys.Value()[0].strID, "Alder DS 1");
  EXPECT_EQ(surveys.Value()[0].nStationCount, 5u);
  // The last station's measured depth, 2000, is the bottom depth.
  EXPECT_EQ(surveys.Value()[0].dBottomDepth, 2000.0);
  CResult<std::vector<CSurveyStation>> stations = reader.ReadStations(kDemoUWI, "Alder DS 1");
  ASSERT_TRUE(stations.IsOk()) << stations.Status().ToString();
  std::vector<CTestStation> arrWritten = storeddata::DemoStations();
  ASSERT_EQ(stations.Value().size(), arrWritten.size());
  for (size_t i = 0; i < arrWritten.size(); ++i) {
    const CSurveyStation& read = stations.Value()[i];
    // Stored at the columns' decimals: inclination and azimuth 6, the others 2.
    EXPECT_NEAR(read.dMeasuredDepth, arrWritten[i].dMD, 0.005);
    EXPECT_NEAR(read.dInclination, arrWritten[i].dInc, 0.5e-6);
    EXPECT_NEAR(read.dAzimuth, arrWritten[i].dAzi, 0.5e-6);
    EXPECT_NEAR(read.dTVD, arrWritten[i].dTVD, 0.005);
    EXPECT_NEAR(read.dNorth, arrWritten[i].dNorth, 0.005);
    EXPECT_NEAR(read.dEast, arrWritten[i].dEast, 0.005);
    // The writer never sets the vertical section, so its column stays NULL.
    EXPECT_TRUE(std::isnan(read.dVerticalSection)) << "a NULL column reads as NaN";
  }
}

TEST_P(StoredDataTest, ReaderReportsWhatIsMissingAndTakesAnyCharacterInNames) {
  CStoredWellReader reader(*m_pDatabase);
  // The name holds a quote, a semicolon and a comment marker. Every read below must still succeed
  // and find the row.
  std::string strOdd = "O'Brien 1; DROP TABLE LV_WELL --";
  ASSERT_TRUE(storeddata::WriteWell(*m_pDatabase, strOdd, "Odd").IsOk());
  ASSERT_TRUE(storeddata::WriteCurve(*m_pDatabase, strOdd, "GR's", "API", "", {{1, 2}}).IsOk());
  CResult<std::vector<CStoredCurveInfo>> curves = reader.ListCurves(strOdd);
  ASSERT_TRUE(curves.IsOk()) << curves.Status().ToString();
  ASSERT_EQ(curves.Value().size(), 1u);
  // An empty null text was stored as NULL, so the curve has no null value.
  EXPECT_FALSE(curves.Value()[0].bHasNullValue);
  EXPECT_TRUE(reader.ReadCurve(strOdd, "GR's").IsOk());
  EXPECT_TRUE(reader.ReadWellHeader(strOdd).IsOk());

  EXPECT_NE(reader.ReadWellHeader("nowhere").Status().Message().find("no well nowhere"), std::string::npos);
  EXPECT_NE(reader.ReadCurve(kDemoUWI, "SP").Status().Message().find("has no curve SP"), std::string::npos);
  // An unknown well gives an empty list here, whereas ReadWellHeader fails for one.
  CResult<std::vector<CStoredCurveInfo>> none = reader.ListCurves("nowhere");
  ASSERT_TRUE(none.IsOk());
  EXPECT_TRUE(none.Value().empty());

  CResult<std::vector<CStoredWellEntry>> wells = reader.ListWells();
  ASSERT_TRUE(wells.IsOk());
  // The demo well and the odd one. "Alder" sorts before "Odd".
  ASSERT_EQ(wells.Value().size(), 2u);
  EXPECT_EQ(wells.Value()[0].strName, "Alder") << "sorted by name";
  EXPECT_EQ(wells.Value()[1].strUWI, strOdd);
}

TEST_P(StoredDataTest, ABlockThatIsNotWholeSamplesIsRefused) {
  // Each sample takes two doubles, 16 bytes, so 24 bytes holds one and a half samples and must be
  // refused.
  std::vector<unsigned char> arrBytes(24, 0);
  ASSERT_TRUE(m_pDatabase
                  ->ExecuteSQL("INSERT INTO LV_DIGITAL_CURVE (UWI, ID, DIGITS) VALUES (?, ?, ?)",
                               {CSqlParam::Text(kDemoUWI), CSqlParam::Text("BAD"),
                                CSqlParam::Binary(arrBytes.data(), arrBytes.size())})
                  .IsOk());
  CStoredWellReader reader(*m_pDatabase);
  CResult<CStoredCurve> curve = reader.ReadCurve(kDemoUWI, "BAD");
  ASSERT_FALSE(curve.IsOk());
  EXPECT_NE(curve.Status().Message().find("24 bytes"), std::string::npos) << curve.Status().ToString();
}

// A block with depths that are not finite numbers (written by something else, or corrupt): the
// reader leaves those samples out and says how many; the list shows finite top and bottom.
TEST_P(StoredDataTest, SamplesWithoutAFiniteDepthAreLeftOutAndCounted) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  ASSERT_TRUE(storeddata::WriteCurve(*m_pDatabase, kDemoUWI, "ODD", "API", "-999.25",
                                     {{kNaN, 1}, {100, 2}, {kInf, 3}, {101, 4}, {-kInf, 5}})
                  .IsOk());
  CStoredWellReader reader(*m_pDatabase);
  CResult<CStoredCurve> curve = reader.ReadCurve(kDemoUWI, "ODD");
  ASSERT_TRUE(curve.IsOk()) << curve.Status().ToString();
  // (The test writer's sorted insert puts the finite samples in an order of its own.)
  std::map<double, double> samples;
  for (size_t i = 0; i < curve.Value().arrDepth.size(); ++i) samples[curve.Value().arrDepth[i]] = curve.Value().arrValue[i];
  EXPECT_EQ(samples, (std::map<double, double>{{100, 2}, {101, 4}}));
  // The NaN, +inf and −inf depths make three of five left out, and the two finite samples are
  // kept.
  EXPECT_EQ(curve.Value().nNonFiniteDepths, 3u);
  CResult<std::vector<CStoredCurveInfo>> list = reader.ListCurves(kDemoUWI);
  ASSERT_TRUE(list.IsOk());
  // The list now includes ODD, whose stored block starts with a NaN depth.
  for (const CStoredCurveInfo& info : list.Value())
    EXPECT_TRUE(std::isfinite(info.dTopDepth) && std::isfinite(info.dBottomDepth)) << info.strMnemonic;
}

TEST_P(StoredDataTest, LasExportFollowsTheSectionRulesAndReadsBackAsTheStoredNumbers) {
  // Only RHOB gets a REMARK, so the two curves show both ways of forming the description.
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("UPDATE LV_DIGITAL_CURVE SET REMARK = 'Bulk density' WHERE ID = 'RHOB'").IsOk());
  CLasFile las = ReadLas(Export(EExportFormat::Las));
  EXPECT_TRUE(las.arrErrors.empty()) << ::testing::PrintToString(las.arrErrors);
  EXPECT_EQ(las.arrSectionOrder, (std::vector<std::string>{"V", "W", "C", "A"}));
  EXPECT_EQ(las.Data("V", "VERS"), "2.0");
  EXPECT_EQ(las.Data("V", "WRAP"), "NO");
  EXPECT_EQ(las.Data("W", "WELL"), "Alder");
  EXPECT_EQ(las.Data("W", "UWI"), kDemoUWI);
  EXPECT_EQ(las.Data("W", "COMP"), "Quorvel Demo Energy");
  EXPECT_EQ(las.Data("W", "CTRY"), "Canada");
  EXPECT_EQ(las.Data("W", "NULL"), "-999.25");
  EXPECT_EQ(las.Data("W", "STRT"), "1000.0000") << "the depths carry four decimals";
  EXPECT_EQ(las.Find("W", "STRT")->strUnit, "M");
  // GR's last depth, 1000 + 39 × 0.1524, which lies past RHOB's last depth of 1004.4958.
  EXPECT_EQ(las.Data("W", "STOP"), "1005.9436");
  EXPECT_EQ(las.Data("W", "STEP"), "0.0000") << "GR and RHOB interleave: depths are not evenly spaced";
  ASSERT_EQ(las.mapSections["C"].size(), 3u);
  EXPECT_EQ(las.mapSections["C"][0].strMnemonic, "DEPT");
  EXPECT_EQ(las.mapSections["C"][0].strUnit, "M");
  EXPECT_EQ(las.mapSections["C"][1].strMnemonic, "GR");
  EXPECT_EQ(las.mapSections["C"][1].strUnit, "API");
  EXPECT_EQ(las.mapSections["C"][2].strUnit, "G/C3");
  EXPECT_EQ(las.mapSections["C"][1].strDescription, "GR") << "no REMARK: the curve's name";
  EXPECT_EQ(las.mapSections["C"][2].strDescription, "Bulk density") << "the curve row's REMARK";

  // Every stored sample that is not null comes back, to 15 significant digits, at its depth;
  // every other cell is the file's NULL.
  std::map<double, double> mapGR = RealSamples(storeddata::DemoGR(), -999.25);
  std::map<double, double> mapRHOB = RealSamples(storeddata::DemoRHOB(), -999.25);
  size_t nGR = 0, nRHOB = 0;
  // 40 + 30 = 70 rows, because the half-step shift means the two curves share no depth.
  ASSERT_EQ(las.arrRows.size(), storeddata::DemoGR().size() + storeddata::DemoRHOB().size());
  for (const std::vector<double>& arrRow : las.arrRows) {
    ASSERT_EQ(arrRow.size(), 3u);
    // For each row, each curve column holds either the written value for that depth or NULL. This
    // covers both the interleaved rows and the null samples.
    for (auto [pmapCurve, nColumn, pnCount] : {std::tuple{&mapGR, 1, &nGR}, std::tuple{&mapRHOB, 2, &nRHOB}}) {
      auto it = pmapCurve->find(arrRow[0]);
      if (it == pmapCurve->end()) {
        EXPECT_EQ(arrRow[nColumn], -999.25) << "depth " << arrRow[0];
      } else {
        EXPECT_EQ(arrRow[nColumn], it->second) << "depth " << arrRow[0];
        ++*pnCount;
      }
    }
  }
  // The counts prove that each non-null sample appeared in some row, not only that the rows seen
  // matched.
  EXPECT_EQ(nGR, mapGR.size());
  EXPECT_EQ(nRHOB, mapRHOB.size());
}

TEST_P(StoredDataTest, CsvExportHasAHeaderAndEmptyCellsForNulls) {
  // The curve is asked for in lower case. The header below shows it matched by its stored name.
  std::string strCsv = Export(EExportFormat::Csv, {"rhob"});
  std::istringstream stream(strCsv);
  std::string strLine;
  ASSERT_TRUE(std::getline(stream, strLine));
  EXPECT_EQ(strLine, "DEPT,RHOB\r") << "only the named curve, by its stored name; lines end in CRLF";
  std::vector<CXYSample> arrStored = storeddata::DemoRHOB();
  for (const CXYSample& sample : arrStored) {
    ASSERT_TRUE(std::getline(stream, strLine));
    ASSERT_FALSE(strLine.empty());
    // Drops the CR of the CRLF ending.
    strLine.pop_back();
    size_t nComma = strLine.find(',');
    ASSERT_NE(nComma, std::string::npos);
    EXPECT_EQ(ParseNumber(strLine.substr(0, nComma)), AsWritten(sample.m_dX));
    std::string strValue = strLine.substr(nComma + 1);
    // Samples are compared exactly against the stored null value, and only those must give an
    // empty cell.
    if (sample.m_dY == -999.25) {
      EXPECT_EQ(strValue, "");
    } else {
      EXPECT_EQ(ParseNumber(strValue), AsWritten(sample.m_dY));
    }
  }
  // No row beyond the stored samples.
  EXPECT_FALSE(std::getline(stream, strLine));
}

TEST_P(StoredDataTest, ExportRefusesUnknownCurvesAndMixedDepthUnits) {
  CStoredWellReader reader(*m_pDatabase);
  CCurveExporter exporter(reader);
  EXPECT_NE(exporter.Text(kDemoUWI, {"GR", "SP"}, EExportFormat::Csv).Status().Message().find("has no curve SP"),
            std::string::npos);
  EXPECT_NE(exporter.Text("nowhere", {}, EExportFormat::Las).Status().Message().find("no such well nowhere"),
            std::string::npos);
  ASSERT_TRUE(storeddata::WriteWell(*m_pDatabase, "bare", "Bare").IsOk());
  // The well row exists but has no curve rows.
  EXPECT_NE(exporter.Text("bare", {}, EExportFormat::Las).Status().Message().find("has no curves"), std::string::npos);
  // GR stays in m, so exporting both curves mixes m and ft and is refused. RHOB alone has a single
  // unit and passes.
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("UPDATE LV_DIGITAL_CURVE SET DEPTH_UNITS = 'ft' WHERE ID = 'RHOB'").IsOk());
  EXPECT_NE(exporter.Text(kDemoUWI, {}, EExportFormat::Las).Status().Message().find("different depth units"),
            std::string::npos);
  EXPECT_TRUE(exporter.Text(kDemoUWI, {"RHOB"}, EExportFormat::Las).IsOk());
}

TEST_P(StoredDataTest, QuorvelCliExportWritesTheFileAndKeepsAnExistingOneWithoutForce) {
  CTempDir dir;
  CChildOptions options;
  bool bSQLite = GetParam() == EDriver::SQLite;
  // The tool reads the database login from the environment. SQLite is given fixed values and
  // PostgreSQL the server's login.
  options.arrEnv = {"QUORVEL_DB_USER=" + (bSQLite ? std::string("lithovar") : CDbTestEnvironment::PgUser()),
                    "QUORVEL_DB_PASSWORD=" + (bSQLite ? std::string("unused") : CDbTestEnvironment::PgPassword())};
  // Puts the program, an INI file inside the temporary folder, the export subcommand, the demo UWI
  // and the data source before the caller's arguments.
  auto run = [&](std::vector<std::string> arrArgs) {
    arrArgs.insert(arrArgs.begin(), {BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI"), "export", kDemoUWI,
                                     "--dsn", CDbTestEnvironment::DSN(GetParam())});
    return RunProgram(arrArgs, options);
  };
  std::string strLas = dir.File("alder.las");
  CProgramRun first = run({"--las", strLas});
  ASSERT_EQ(first.nExitCode, 0) << first.strOut << first.strErr;
  // The file must match the in-process export byte for byte.
  EXPECT_EQ(ReadWholeFile(strLas), Export(EExportFormat::Las)) << "the command writes what the exporter makes";

  // A file already at the target. Without --force the run exits 1 and leaves the file's content
  // untouched.
  WriteWholeFile(strLas, "mine");
  CProgramRun again = run({"--las", strLas, "--curve", "GR"});
  EXPECT_EQ(again.nExitCode, 1);
  EXPECT_NE(again.strErr.find("exists already"), std::string::npos) << again.strErr;
  EXPECT_EQ(ReadWholeFile(strLas), "mine");
  CProgramRun forced = run({"--las", strLas, "--curve", "GR", "--force"});
  ASSERT_EQ(forced.nExitCode, 0) << forced.strErr;
  EXPECT_EQ(ReadWholeFile(strLas), Export(EExportFormat::Las, {"GR"}));

  // An unknown curve fails before any file is created.
  CProgramRun unknown = run({"--csv", dir.File("sp.csv"), "--curve", "SP"});
  EXPECT_EQ(unknown.nExitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("sp.csv")));
  // Argument errors exit 2: no arguments, both formats at once, an option without its value, and
  // an unknown option.
  for (const std::vector<std::string>& arrBad :
       {std::vector<std::string>{}, {"--las", "a.las", "--csv", "b.csv"}, {"--las"}, {"--bogus", "x", "--las", "a"}})
    EXPECT_EQ(run(arrBad).nExitCode, 2) << ::testing::PrintToString(arrBad);
  // Nothing but the exports is left in the folder: no temporary files.
  size_t nFiles = 0;
  // Counts names that begin with a dot, and expects none.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    if (entry.path().filename().string().rfind(".", 0) == 0) ++nFiles;
  EXPECT_EQ(nFiles, 0u);
}

// quorvel-cli names what it cannot find: a data source may be given as "dsn" prints it, a
// source that does not exist is named in the failure, and a well that is not in LV_WELL is one.
TEST_P(StoredDataTest, QuorvelCliTakesTheSourceAsListedAndNamesWhatIsMissing) {
  CTempDir dir;
  CChildOptions options;
  bool bSQLite = GetParam() == EDriver::SQLite;
  options.arrEnv = {"QUORVEL_DB_USER=" + (bSQLite ? std::string("lithovar") : CDbTestEnvironment::PgUser()),
                    "QUORVEL_DB_PASSWORD=" + (bSQLite ? std::string("unused") : CDbTestEnvironment::PgPassword())};
  auto run = [&](std::vector<std::string> arrArgs) {
    arrArgs.insert(arrArgs.begin(), {BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI")});
    return RunProgram(arrArgs, options);
  };
  // The dsn listing indents each entry by two characters. The entry for this driver starts with
  // its name and " (", and the rest of the line is passed back verbatim as the source.
  CProgramRun listed = run({"dsn"});
  ASSERT_EQ(listed.nExitCode, 0) << listed.strErr;
  std::string strEntry;
  std::string strPrefix = std::string(CDbTestEnvironment::DSN(GetParam())) + " (";
  std::istringstream lines(listed.strOut);
  for (std::string strLine; std::getline(lines, strLine);)
    if (strLine.size() > 2 && strLine.compare(2, strPrefix.size(), strPrefix) == 0) strEntry = strLine.substr(2);
  ASSERT_FALSE(strEntry.empty()) << listed.strOut;

  CProgramRun wells = run({"dbwells", strEntry});
  EXPECT_EQ(wells.nExitCode, 0) << wells.strErr;
  EXPECT_NE(wells.strOut.find("Alder"), std::string::npos) << wells.strOut;

  // A source that does not exist exits 1, names the source and points to the dsn subcommand.
  CProgramRun nope = run({"dbwells", "Nope"});
  EXPECT_EQ(nope.nExitCode, 1);
  EXPECT_NE(nope.strErr.find("data source Nope: "), std::string::npos) << nope.strErr;
  EXPECT_NE(nope.strErr.find("quorvel-cli dsn lists"), std::string::npos) << nope.strErr;

  // The data source resolves, but the UWI is not in LV_WELL.
  CProgramRun nosuch = run({"export", "NOSUCH", "--dsn", strEntry, "--las", dir.File("x.las")});
  EXPECT_EQ(nosuch.nExitCode, 1);
  EXPECT_NE(nosuch.strErr.find("no such well NOSUCH"), std::string::npos) << nosuch.strErr;
}

// quorvel-cli check on the demo well: GR's run of five null samples is a gap (six steps between
// values), RHOB's single null is none; a block written out of order and with a repeated depth
// breaks those rules; exit 1 for a broken rule, 0 when the curves checked pass.
TEST_P(StoredDataTest, QuorvelCliCheckListsTheFiguresAndFailsOnABrokenRule) {
  CTempDir dir;
  CChildOptions options;
  bool bSQLite = GetParam() == EDriver::SQLite;
  options.arrEnv = {"QUORVEL_DB_USER=" + (bSQLite ? std::string("lithovar") : CDbTestEnvironment::PgUser()),
                    "QUORVEL_DB_PASSWORD=" + (bSQLite ? std::string("unused") : CDbTestEnvironment::PgPassword())};
  auto check = [&](std::vector<std::string> arrArgs) {
    arrArgs.insert(arrArgs.begin(), {BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI"), "check"});
    arrArgs.insert(arrArgs.end(), {"--dsn", CDbTestEnvironment::DSN(GetParam())});
    return RunProgram(arrArgs, options);
  };
  // GR reports 5 of 40 null, 12.5%. Its gap runs from sample 14 at 1002.1336 to sample 20 at
  // 1003.0480, which is 6 steps of 0.1524. RHOB reports 1 of 30 null, 3.3%.
  CProgramRun all = check({kDemoUWI});
  // Exits 1 because GR breaks the gap rule, even though RHOB passes.
  EXPECT_EQ(all.nExitCode, 1) << all.strErr;
  EXPECT_NE(all.strOut.find("GR (API): 40 samples, 12.5% null, 1000.0000 to 1005.9436 m, median step 0.1524\n"
                            "  gap 1002.1336 to 1003.0480 (6.0 steps)\n"
                            "  FAIL: 1 gap\n"),
            std::string::npos)
      << all.strOut;
  EXPECT_NE(all.strOut.find("RHOB (G/C3): 30 samples, 3.3% null, 1000.0762 to 1004.4958 m, median step 0.1524\n"
                            "  ok\n"),
            std::string::npos)
      << all.strOut;
  EXPECT_NE(all.strErr.find("1 of 2 curves of " + std::string(kDemoUWI) + " break a rule"), std::string::npos)
      << all.strErr;

  // The lower-case name matches RHOB, and with GR left out nothing fails, so the exit code is 0.
  CProgramRun rhob = check({kDemoUWI, "--curve", "rhob"});
  EXPECT_EQ(rhob.nExitCode, 0) << rhob.strOut << rhob.strErr;
  EXPECT_EQ(rhob.strOut.find("GR ("), std::string::npos) << "only the named curve";
  // With a limit of 6 steps, the 6.0-step gap passes.
  EXPECT_EQ(check({kDemoUWI, "--curve", "GR", "--gap-steps", "6"}).nExitCode, 0) << "a six-step gap within the limit";

  // A block written outside the sorted insert: 1, 3, 2, 2, 4.
  std::vector<double> arrBlock = {1, 10, 3, 30, 2, 20, 2, 21, 4, 40};
  ASSERT_TRUE(m_pDatabase
                  ->ExecuteSQL("INSERT INTO LV_DIGITAL_CURVE (UWI, ID, UNITS, DEPTH_UNITS, DIGITS) VALUES (?, ?, ?, ?, ?)",
                               {CSqlParam::Text(kDemoUWI), CSqlParam::Text("ODD"), CSqlParam::Text("API"),
                                CSqlParam::Text("m"),
                                CSqlParam::Binary(reinterpret_cast<const unsigned char*>(arrBlock.data()),
                                                  arrBlock.size() * sizeof(double))})
                  .IsOk());
  CProgramRun odd = check({kDemoUWI, "--curve", "ODD"});
  EXPECT_EQ(odd.nExitCode, 1);
  EXPECT_NE(odd.strOut.find("  FAIL: 1 sample out of order\n  FAIL: 1 sample repeats a depth\n"), std::string::npos)
      << odd.strOut;

  CProgramRun nosuch = check({"NOSUCH"});
  EXPECT_EQ(nosuch.nExitCode, 1);
  EXPECT_NE(nosuch.strErr.find("no such well NOSUCH"), std::string::npos) << nosuch.strErr;
  CProgramRun unknown = check({kDemoUWI, "--curve", "SP"});
  EXPECT_EQ(unknown.nExitCode, 1);
  EXPECT_NE(unknown.strErr.find("has no curve SP"), std::string::npos) << unknown.strErr;
  // A limit of 0 is an argument error, exit 2, not a failed check.
  EXPECT_EQ(check({kDemoUWI, "--gap-steps", "0"}).nExitCode, 2);
  EXPECT_EQ(RunProgram({BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI"), "check", kDemoUWI}, options).nExitCode,
            2)
      << "--dsn is required";
}

// Each test runs once per driver, and its name carries the driver's name.
INSTANTIATE_TEST_SUITE_P(Drivers, StoredDataTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& param) { return DriverName(param.param); });

}  // namespace
