// The export's plain parts: the merge on depth, the LAS and CSV texts of small tables, the
// number texts and the atomic file write. No database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "db/export/csvwriter.h"
#include "db/export/curvetable.h"
#include "db/export/depthcolumn.h"
#include "db/export/exportfile.h"
#include "db/export/exportnumber.h"
#include "db/export/laswriter.h"
#include "lasreader.h"
#include "childrun.h"
#include "tempdir.h"

namespace {

// Quiet NaN that serves twice: as a sample value the merge must turn into an empty cell, and as a
// corrupt depth the merge must drop.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a stored curve from (depth, value) pairs, split in order into the parallel arrDepth and
// arrValue arrays. Depth units are always "m", and by default the curve declares -999.25 as its
// null value, so most cases also exercise null detection; passing bNull false makes every number
// count.
CStoredCurve Curve(const char* pszName, std::vector<std::pair<double, double>> arrSamples, bool bNull = true,
                   double dNull = -999.25) {
  CStoredCurve curve;
  curve.info.strMnemonic = pszName;
  curve.info.strDepthUnits = "m";
  curve.info.bHasNullValue = bNull;
  curve.info.dNullValue = dNull;
  for (auto [dX, dY] : arrSamples) {
    curve.arrDepth.push_back(dX);
    curve.arrValue.push_back(dY);
  }
  // Set from the pairs, so the count always matches the length of both arrays.
  curve.info.nSampleCount = arrSamples.size();
  return curve;
}

// Cells as text ("-" for an empty cell) so a whole table compares in one line.
std::vector<std::string> Rows(const CCurveTable& table) {
  // One string per table row: the depth, then one cell per curve in the order the curves were
  // merged, separated by single blanks.
  std::vector<std::string> arrRows;
  for (size_t r = 0; r < table.RowCount(); ++r) {
    std::string strRow = ExportNumberText(table.Depths()[r]);
    for (size_t c = 0; c < table.Curves().size(); ++c) {
      // Column(c) holds one cell per entry of Depths(), so r indexes both; a cell the merge left
      // empty is NaN, e.g. curve A at depth 2 in the interleaved case gives "2 - 21".
      double d = table.Column(c)[r];
      strRow += " " + (std::isnan(d) ? std::string("-") : ExportNumberText(d));
    }
    arrRows.push_back(strRow);
  }
  return arrRows;
}

// One merge case: its name becomes the test name, the curves go into CCurveTable::Merge, and the
// rows are the expected Rows() text of the result.
struct MergeCase {
  const char* pszName;
  std::vector<CStoredCurve> arrCurves;
  std::vector<std::string> arrRows;
};

class CurveMergeTest : public ::testing::TestWithParam<MergeCase> {};

// The whole table is compared as one vector, so a failure prints every row that differs.
TEST_P(CurveMergeTest, MergesOnDepth) { EXPECT_EQ(Rows(CCurveTable::Merge(GetParam().arrCurves)), GetParam().arrRows); }

// The depths of all curves become one ascending list with a row per distinct depth. A sample equal
// to the curve's null, 1e-7 away from it, or NaN leaves an empty cell, while -999.2501 is kept;
// without a null value -999.25 is an ordinary number. Depths 1e-11 apart share a row, but 1e-9
// apart do not. A curve with no samples still gets its column, all empty. The lambda turns each
// pszName into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveMergeTest,
    ::testing::Values(
        MergeCase{"SameDepths", {Curve("A", {{1, 10}, {2, 20}}), Curve("B", {{1, 11}, {2, 21}})}, {"1 10 11", "2 20 21"}},
        MergeCase{"InterleavedDepthsLeaveEmptyCells",
                  {Curve("A", {{1, 10}, {3, 30}}), Curve("B", {{2, 21}, {3, 31}, {4, 41}})},
                  {"1 10 -", "2 - 21", "3 30 31", "4 - 41"}},
        MergeCase{"NullValuesAndNaNAreEmpty",
                  {Curve("A", {{1, -999.25}, {2, kNaN}, {3, -999.2500001}, {4, -999.2501}})},
                  {"1 -", "2 -", "3 -", "4 -999.2501"}},
        MergeCase{"WithoutNullValueEveryNumberCounts", {Curve("A", {{1, -999.25}, {2, 0}}, false)}, {"1 -999.25", "2 0"}},
        MergeCase{"DepthsWithinTheBlockToleranceAreOneRow",
                  {Curve("A", {{1, 10}}), Curve("B", {{1 + 1e-11, 11}, {1 + 1e-9, 12}})}, {"1 10 11", "1.000000001 - 12"}},
        MergeCase{"NoCurvesNoRows", {}, {}},
        MergeCase{"ACurveWithoutSamples", {Curve("A", {}), Curve("B", {{5, 50}})}, {"5 - 50"}}),
    [](const ::testing::TestParamInfo<MergeCase>& row) { return std::string(row.param.pszName); });

// Values come from the store as decimals, or from a unit conversion that leaves noise in the last
// bits (35.5 ft is 10.820400000000001 m as a double): the text is the decimal either meant.
TEST(ExportNumberTest, TextsCarryTheDecimalsOfTheDataWithoutBinaryNoise) {
  // Each pair is a value and its expected text. The texts match a 15-significant-digit general
  // format, so 0.1 + 0.2 prints as "0.3", 1/3 stops after 15 threes, 1e-7 switches to an exponent
  // and -0.0 keeps its sign.
  const std::pair<double, const char*> arrCases[] = {
      {35.5 * 0.3048, "10.8204"},     {6234.5 * 0.3048, "1900.2756"}, {0.1 + 0.2, "0.3"},
      {0.1, "0.1"},                   {2345.5, "2345.5"},
      {-999.25, "-999.25"},           {1000, "1000"},                 {1e-7, "1e-07"},
      {1.0 / 3.0, "0.333333333333333"}, {-0.0, "-0"},                 {1.7976931348623157e308, "1.79769313486232e+308"},
  };
  for (const auto& [dValue, szText] : arrCases) EXPECT_EQ(ExportNumberText(dValue), szText);
  // Any decimal of up to 15 significant digits comes back as written.
  for (const char* szDecimal : {"1234.56789012345", "0.000123456789012345", "-98765.4321", "2.2000000000001"}) {
    double dValue = 0;
    // Turns the literal into its nearest double, independently of the locale, so the check is that
    // ExportNumberText returns exactly the digits that double came from.
    std::from_chars(szDecimal, szDecimal + std::strlen(szDecimal), dValue);
    EXPECT_EQ(ExportNumberText(dValue), szDecimal);
  }
}

TEST(ExportNumberTest, DecimalsAreTheFewestThatGiveTheValueBack) {
  // Pairs of value and expected decimal count: 0.1524 needs 4, 1.5e-7 needs 8 (0.00000015), whole
  // numbers and 1e20 need none, and the feet-to-metres product needs 4 despite its noise.
  const std::pair<double, int> arrCases[] = {{499, 0},       {6234.5 * 0.3048, 4}, {0.1524, 4}, {1e-7, 7},
                                             {1.5e-7, 8},    {1e20, 0},            {-2.25, 2},  {1.0 / 3.0, 12}};
  // The value is streamed on failure because these cases carry no names.
  for (const auto& [dValue, nDecimals] : arrCases) EXPECT_EQ(ExportDecimals(dValue), nDecimals) << dValue;
  // ExportFixedText prints exactly the decimals asked for: it pads a whole number to "499.0" and
  // rounds away the conversion noise at 4 places.
  EXPECT_EQ(ExportFixedText(499, 1), "499.0");
  EXPECT_EQ(ExportFixedText(6234.5 * 0.3048, 4), "1900.2756");
}

// One depth list and the texts its CDepthColumn must print for the first depth and for the step;
// pszName becomes the test name.
struct DepthColumnCase {
  const char* pszName;
  std::vector<double> arrDepth;
  const char* pszFirst;  // the first depth as the column prints it
  const char* pszStep;   // the step as the column prints it
};

// Computes each depth as dFirst + dStep * i, so each row carries the rounding of one multiply and
// add and no more, unlike Summed; Grid(499, 1, 5) gives 499 to 503.
std::vector<double> Grid(double dFirst, double dStep, int nRows) {
  std::vector<double> arrDepth;
  for (int i = 0; i < nRows; ++i) arrDepth.push_back(dFirst + dStep * i);
  return arrDepth;
}

// Builds the grid in feet, then converts each depth to metres, so every row carries conversion
// noise: the first row of FeetInMetres(35.5, 0.5, n) is 10.820400000000001, not 10.8204.
std::vector<double> FeetInMetres(double dFirstFeet, double dStepFeet, int nRows) {
  std::vector<double> arrDepth;
  for (int i = 0; i < nRows; ++i) arrDepth.push_back((dFirstFeet + dStepFeet * i) * 0.3048);
  return arrDepth;
}

// Adds the step to the previous depth, so rounding errors accumulate over the rows instead of
// staying within each row.
std::vector<double> Summed(double dFirst, double dStep, int nRows) {
  std::vector<double> arrDepth{dFirst};
  for (int i = 1; i < nRows; ++i) arrDepth.push_back(arrDepth.back() + dStep);  // rounding drifts
  return arrDepth;
}

// Takes the vector by value and erases one row, which leaves a gap in an otherwise regular grid
// and leaves the caller's list untouched.
std::vector<double> Without(std::vector<double> arrDepth, size_t nRow) {
  arrDepth.erase(arrDepth.begin() + static_cast<std::ptrdiff_t>(nRow));
  return arrDepth;
}

class DepthColumnTest : public ::testing::TestWithParam<DepthColumnCase> {};

// The first depth is checked only when there is one. The step goes through the same Text, so it
// prints with the column's decimals.
TEST_P(DepthColumnTest, PrintsTheDecimalsTheDepthsCarryAndAnExactStep) {
  CDepthColumn column = CDepthColumn::Of(GetParam().arrDepth);
  if (!GetParam().arrDepth.empty()) {
    EXPECT_EQ(column.Text(GetParam().arrDepth.front()), GetParam().pszFirst);
  }
  EXPECT_EQ(column.Text(column.Step()), GetParam().pszStep);
}

// The column prints as many decimals as the row that needs the most, and at least one: whole
// depths give "499.0", and a quarter step gives "1.00". Conversion noise and summed drift still
// give 4 decimals and a step of 0.1524. Irregular rows, a missing row or a single row give step 0,
// printed with the column's decimals ("0.0000" in the gap case). With no rows, only the step is
// checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, DepthColumnTest,
    ::testing::Values(
        DepthColumnCase{"FeetConvertedToMetres", FeetInMetres(35.5, 0.5, 2000), "10.8204", "0.1524"},
        DepthColumnCase{"WholeDepthsKeepOneDecimal", Grid(499, 1, 5), "499.0", "1.0"},
        DepthColumnCase{"TheMostDecimalsOfAnyRow", {1, 1.25, 1.5, 1.75}, "1.00", "0.25"},
        DepthColumnCase{"StepsSummedWithDrift", Summed(1000, 0.1524, 1000), "1000.0000", "0.1524"},
        DepthColumnCase{"ACentimetreGrid", Grid(10.82, 0.01, 500), "10.82", "0.01"},
        DepthColumnCase{"IrregularRowsHaveStepZero", {1, 1.5, 3}, "1.0", "0.0"},
        DepthColumnCase{"AMissingRowHasStepZero", Without(FeetInMetres(35.5, 0.5, 1000), 500), "10.8204", "0.0000"},
        DepthColumnCase{"OneRowHasStepZero", {5}, "5.0", "0.0"},
        DepthColumnCase{"NoRows", {}, "", "0.0"}),
    [](const ::testing::TestParamInfo<DepthColumnCase>& row) { return std::string(row.param.pszName); });

// The faults of a real export, in one small file: a resistivity unit with a period, depths
// converted from feet, values with binary noise, the database's description of the curve.
TEST(LasWriterTest, UnitsKeepTheirPeriodsAndNumbersCarryNoBinaryNoise) {
  // Three samples half a foot apart, converted to metres: the first value is 0.1 + 0.2 with its
  // binary noise, and the last equals the curve's null.
  CStoredCurve res = Curve("RES", {{35.5 * 0.3048, 0.1 + 0.2}, {36.0 * 0.3048, 20}, {36.5 * 0.3048, -999.25}});
  res.info.strUnits = "ohm.m";
  res.info.strRemark = "Deep resistivity";
  // An empty header, so only the lines that come from the curve are checked; ReadLas records any
  // broken line rule in arrErrors.
  std::string strText = CLasWriter::Text({}, CCurveTable::Merge({res}));
  CLasFile las = ReadLas(strText);
  EXPECT_TRUE(las.arrErrors.empty()) << ::testing::PrintToString(las.arrErrors);
  // STRT, STOP and STEP print the grid in metres without noise: 36.5 ft is 11.1252 m, and the
  // half-foot step is 0.1524 m.
  EXPECT_EQ(las.Data("W", "STRT"), "10.8204");
  EXPECT_EQ(las.Data("W", "STOP"), "11.1252");
  EXPECT_EQ(las.Data("W", "STEP"), "0.1524");
  // The depth column and RES; index 1 is RES.
  ASSERT_EQ(las.mapSections["C"].size(), 2u);
  // The reader ends the mnemonic at the first period and the unit at the next blank, so the period
  // inside "ohm.m" survives as part of the unit.
  EXPECT_EQ(las.mapSections["C"][1].strUnit, "ohm.m");
  EXPECT_EQ(las.mapSections["C"][1].strDescription, "Deep resistivity");
  // Seven characters skip "~ASCII" and its newline. In the data, cells are separated by one blank,
  // and the null sample reappears as -999.25, the file null taken from this curve.
  std::string strData = strText.substr(strText.find("~ASCII\n") + 7);
  EXPECT_EQ(strData, "10.8204 0.3\n10.9728 20\n11.1252 -999.25\n");
}

TEST(LasWriterTest, NamesAndTextsThatWouldBreakTheLineRulesAreMadeSafe) {
  CStoredWellHeader header;
  // A newline would end the header line early; the expected WELL data shows it replaced by a blank
  // while the colon stays.
  header.strName = "Well: A\nsecond line";
  header.strUWI = "100/01";
  // A mnemonic with a period, a blank and a colon, and a unit with a blank and a colon: each of
  // these characters ends a field under the LAS line rules.
  CStoredCurve odd = Curve("GR. corr:1", {{1, 2}});
  odd.info.strUnits = "g/cm 3:x";
  // Differs from the depth column's DEPT only by case, and comes out as "dept_2".
  CStoredCurve dept = Curve("dept", {{1, 3}});
  CStoredCurve twice = Curve("GR_corr_1", {{1, 4}});
  CLasFile las = ReadLas(CLasWriter::Text(header, CCurveTable::Merge({odd, dept, twice})));
  EXPECT_TRUE(las.arrErrors.empty()) << ::testing::PrintToString(las.arrErrors);
  EXPECT_EQ(las.Data("W", "WELL"), "Well: A second line") << "one line; the data keeps its colon";
  ASSERT_EQ(las.mapSections["C"].size(), 4u);
  std::vector<std::string> arrMnemonics;
  for (const CLasLine& line : las.mapSections["C"]) arrMnemonics.push_back(line.strMnemonic);
  // Each period, blank and colon becomes an underscore, so "GR. corr:1" turns into "GR__corr_1"
  // with two underscores, distinct from the curve already named GR_corr_1.
  EXPECT_EQ(arrMnemonics, (std::vector<std::string>{"DEPT", "GR__corr_1", "dept_2", "GR_corr_1"}));
  EXPECT_EQ(las.mapSections["C"][1].strUnit, "g/cm_3_x");
  // The description keeps the curve's full name, minus the colon that the reader would take as the
  // start of the description.
  EXPECT_EQ(las.mapSections["C"][1].strDescription, "GR. corr 1") << "the full name, colon dropped";
  ASSERT_EQ(las.arrRows.size(), 1u);
  // Cells follow the merge order: the depth, then the three curves as passed.
  EXPECT_EQ(las.arrRows[0], (std::vector<double>{1, 2, 3, 4}));
}

TEST(LasWriterTest, FileNullIsTheFirstCurvesAndEmptyCellsUseIt) {
  CStoredCurve a = Curve("A", {{1, -1}, {2, 5}}, true, -1);
  CStoredCurve b = Curve("B", {{2, -999.25}}, true, -999.25);
  CStoredCurve none = Curve("C", {{1, 7}}, false);
  // The first curve has no null value, so the file null must come from a later one.
  CCurveTable table = CCurveTable::Merge({none, a, b});
  // FileNullValue takes the null of the first curve in table order that declares one: C has none
  // and A has -1, so the result is -1 even though B uses -999.25.
  EXPECT_EQ(CLasWriter::FileNullValue(table), -1.0);
  EXPECT_EQ(CLasWriter::FileNullValue(CCurveTable::Merge({none})), CLasWriter::kDefaultNull);
  CLasFile las = ReadLas(CLasWriter::Text({}, table));
  EXPECT_EQ(las.Data("W", "NULL"), "-1");
  ASSERT_EQ(las.arrRows.size(), 2u);
  // At depth 1, C is 7; A's sample equals A's null and B has no sample, so both print as -1.
  EXPECT_EQ(las.arrRows[0], (std::vector<double>{1, 7, -1, -1}));
  // At depth 2, C has no sample, and B's -999.25 matched B's own null in the merge, so it is also
  // written as the file null -1.
  EXPECT_EQ(las.arrRows[1], (std::vector<double>{2, -1, 5, -1}));
}

TEST(CsvWriterTest, QuotesFieldsThatNeedItAndLeavesEmptyCellsEmpty) {
  // Field quotes only when needed, for a comma, a quote or a newline, and doubles any inner
  // quotes.
  EXPECT_EQ(CCsvWriter::Field("GR"), "GR");
  EXPECT_EQ(CCsvWriter::Field("a,b"), "\"a,b\"");
  EXPECT_EQ(CCsvWriter::Field("say \"x\""), "\"say \"\"x\"\"\"");
  EXPECT_EQ(CCsvWriter::Field("two\nlines"), "\"two\nlines\"");
  CCurveTable table = CCurveTable::Merge({Curve("A,1", {{1, 0.5}, {2, -999.25}}), Curve("B", {{2, 3}})});
  // The header starts with DEPT, every line ends in CRLF, depths print with the depth column's one
  // decimal, and an empty or null cell is written as nothing between two commas.
  EXPECT_EQ(CCsvWriter::Text(table), "DEPT,\"A,1\",B\r\n1.0,0.5,\r\n2.0,,3\r\n");
}

// Mnemonics come from the store: a text cell a spreadsheet would run is written as plain text,
// and numbers stay numbers.
TEST(CsvWriterTest, TextThatASpreadsheetWouldRunIsNeutralised) {
  // A text cell that starts with =, +, -, @ or a tab gets a leading apostrophe, while an equals
  // sign later in the text is left alone. The apostrophe goes in before quoting, so the first case
  // is quoted with its inner quotes doubled.
  const std::pair<const char*, const char*> arrCases[] = {
      {"=HYPERLINK(\"http://x.example\",\"y\")", "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"y\"\")\""},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"\t=1", "'\t=1"},
      {"GR=1", "GR=1"},
  };
  // Each input is streamed on failure to name the case.
  for (const auto& [szIn, szOut] : arrCases) EXPECT_EQ(CCsvWriter::Field(szIn), szOut) << szIn;
  CCurveTable table = CCurveTable::Merge({Curve("=1+1", {{-1, -2.5}})});
  // The "=1+1" mnemonic gets its apostrophe in the header, while data cells such as -1.0 and -2.5
  // start with a minus yet stay numbers.
  EXPECT_EQ(CCsvWriter::Text(table), "DEPT,'=1+1\r\n-1.0,-2.5\r\n");
}

// A corrupt block's depths (NaN, infinities) make no rows, and the merge ends.
TEST(CurveMergeNonFiniteTest, NonFiniteDepthsAreLeftOut) {
  // The merge runs in a child through RunInChild; the lambda's 0 or 1 is the child's result, and
  // the message below reads kChildKilled as a merge that did not end.
  int nResult = RunInChild([] {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // NaN, +inf and -inf depths are dropped from both curves; only depths 1 and 2 make rows, and
    // B's sample at 2 still joins A's.
    CCurveTable table = CCurveTable::Merge({Curve("A", {{1, 10}, {kNaN, 11}, {2, 20}, {kInf, 30}}),
                                            Curve("B", {{kNaN, 1}, {-kInf, 2}, {2, 21}})});
    return Rows(table) == std::vector<std::string>{"1 10 -", "2 20 21"} ? 0 : 1;
  });
  EXPECT_EQ(nResult, 0) << (nResult == kChildKilled ? "the merge did not end" : "wrong rows");
}

TEST(ExportFileTest, WritesAtomicallyAndOverwritesOnlyWhenAsked) {
  CTempDir dir;
  std::string strPath = dir.File("out.las");
  // The last argument is whether an existing file may be replaced; this file does not exist yet.
  ASSERT_TRUE(CExportFile::Write(strPath, "first", false).IsOk());
  EXPECT_EQ(ReadWholeFile(strPath), "first");
  struct stat info {};
  ASSERT_EQ(::stat(strPath.c_str(), &info), 0);
  // umask can be read only by setting it, so it is set to 0 and put back at once; the file must
  // carry the mode of a newly created file, 0666 less the mask.
  mode_t nMask = ::umask(0);
  ::umask(nMask);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~nMask) << "not the 0600 of the temporary file";

  // Without the overwrite flag an existing file is refused with a message that contains "exists
  // already", and the file keeps its old content.
  CStatus kept = CExportFile::Write(strPath, "second", false);
  EXPECT_FALSE(kept.IsOk());
  EXPECT_NE(kept.Message().find("exists already"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(strPath), "first");
  ASSERT_TRUE(CExportFile::Write(strPath, "third", true).IsOk());
  EXPECT_EQ(ReadWholeFile(strPath), "third");

  // A missing folder and an empty path both fail, even with overwrite on.
  EXPECT_FALSE(CExportFile::Write(dir.File("no/such/folder/x.csv"), "x", true).IsOk());
  EXPECT_FALSE(CExportFile::Write("", "x", true).IsOk());
  // After all the writes above, the folder must hold only out.las, with no temporary file left
  // behind.
  std::vector<std::string> arrLeft;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    arrLeft.push_back(entry.path().filename().string());
  EXPECT_EQ(arrLeft, std::vector<std::string>{"out.las"}) << "no temporary file stays behind";
}

}  // namespace
