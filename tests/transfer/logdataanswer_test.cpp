// Reading log data answers: which column each value comes from (the answer's mnemonicList, the
// 1.3.1.1 columnIndex, or the order asked), no invented values for empty or missing fields, rows
// without a numeric index skipped; the comma-separated field reader; the depth units known.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "transfer/depthunit.h"
#include "transfer/logdataanswer.h"

namespace {

using std::nullopt;
using COptValues = std::vector<std::optional<double>>;

TEST(GetCsvFieldTest, FieldsAreCutAtCommasAndMissingOnesAreNone) {
  struct CCase {
    const char* pszRow;
    int nField;
    std::optional<std::string> strExpected;
  };
  const CCase arrCases[] = {
      {"1500.5,45.2,7", 0, "1500.5"}, {"1500.5,45.2,7", 2, "7"},   {"1500.5,,45.2", 1, ""},
      {"1500.5,45.2,", 2, ""},        {"1500.5,45.2", 2, nullopt}, {"1500.5", 1, nullopt},
      {"", 0, ""},                    {"", 1, nullopt},            {"a,b", -1, nullopt},
      {" 1 , 2 ", 1, " 2 "},
  };
  for (const CCase& c : arrCases) {
    std::optional<std::string_view> strField = GetCsvField(c.pszRow, c.nField);
    std::optional<std::string> strGot = strField ? std::optional<std::string>(std::string(*strField)) : nullopt;
    EXPECT_EQ(strGot, c.strExpected) << "row \"" << c.pszRow << "\" field " << c.nField;
  }
}

TEST(DepthUnitTest, FootUnitsConvertAndOtherUnitsDoNot) {
  EXPECT_EQ(CDepthUnit::MetresPerUnit("m"), 1.0);
  EXPECT_EQ(CDepthUnit::MetresPerUnit("ft"), 0.3048);
  EXPECT_EQ(CDepthUnit::MetresPerUnit("ftUS"), 1200.0 / 3937.0);
  EXPECT_EQ(CDepthUnit::MetresPerUnit("Feet"), 0.3048);
  EXPECT_EQ(CDepthUnit::MetresPerUnit("cm"), 0.01);
  for (const char* pszUom : {"Euc", "s", "M", "FT", "", "Time", "ms"})
    EXPECT_EQ(CDepthUnit::MetresPerUnit(pszUom), nullopt) << pszUom;
}

// A log answer with the given header elements and logData children, in the 1.4.1.1 namespace.
std::string Answer(const std::string& strHeader, const std::string& strLogData) {
  return "<logs xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"><log uid=\"L\">" + strHeader +
         "<logData>" + strLogData + "</logData></log></logs>";
}

const std::vector<CCurveRef> kGrRop = {{"GR", "gr-1", true}, {"ROP", "rop-1", true}};

struct CAnswerCase {
  const char* pszName;
  std::string strDocument;
  CLogDataAnswer::EColumns eColumns;
  std::string strIndexUnit;
  std::vector<double> arrIndexes;
  std::vector<COptValues> arrValues;  // per row, GR then ROP
  int nSkippedRows;
  std::vector<bool> arrFound;
};

class LogDataAnswerTest : public ::testing::TestWithParam<CAnswerCase> {};

TEST_P(LogDataAnswerTest, ValuesComeFromTheirOwnColumns) {
  const CAnswerCase& c = GetParam();
  CResponseDocument document = CResponseDocument::Load(c.strDocument);
  ASSERT_TRUE(document.IsLoaded()) << document.ParseError();
  CResult<CLogDataAnswer> answer = CLogDataAnswer::Read(document, kGrRop);
  ASSERT_TRUE(answer.IsOk()) << answer.Status().ToString();
  EXPECT_EQ(answer.Value().Columns(), c.eColumns);
  EXPECT_EQ(answer.Value().IndexUnit(), c.strIndexUnit);
  EXPECT_EQ(answer.Value().SkippedRows(), c.nSkippedRows);
  EXPECT_EQ(answer.Value().CurveFound(), c.arrFound);
  std::vector<double> arrIndexes;
  std::vector<COptValues> arrValues;
  for (const CLogRow& row : answer.Value().Rows()) {
    arrIndexes.push_back(row.dIndex);
    arrValues.push_back(row.arrValues);
  }
  EXPECT_EQ(arrIndexes, c.arrIndexes);
  EXPECT_EQ(arrValues, c.arrValues);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LogDataAnswerTest,
    ::testing::Values(
        // The store chose its own order (and case): values follow the mnemonics, not the order asked.
        CAnswerCase{"MnemonicListInAnotherOrder",
                    Answer("", "<mnemonicList>DEPT,rop,GR</mnemonicList><unitList>ft,m/h,gAPI</unitList>"
                               "<data>100,5,50</data><data>101,6,51</data>"),
                    CLogDataAnswer::EColumns::MnemonicList, "ft", {100, 101}, {{50, 5}, {51, 6}}, 0, {true, true}},
        // The index curve need not come first when the answer names it.
        CAnswerCase{"IndexCurveNamedElsewhere",
                    Answer("<indexCurve>MD</indexCurve>",
                           "<mnemonicList>GR,MD,ROP</mnemonicList><unitList>gAPI,m,m/h</unitList><data>50,100,5</data>"),
                    CLogDataAnswer::EColumns::MnemonicList, "m", {100}, {{50, 5}}, 0, {true, true}},
        // Empty fields and short rows give no value; a mnemonic row sent as data is skipped.
        CAnswerCase{"SparseRowsAndAMnemonicRow",
                    Answer("", "<mnemonicList>DEPT,GR,ROP</mnemonicList><unitList>m,gAPI,m/h</unitList>"
                               "<data>DEPT,GR,ROP</data><data>100,,5</data><data>101,51</data><data>102, ,</data>"
                               "<data>103,53,7</data>"),
                    CLogDataAnswer::EColumns::MnemonicList, "m", {100, 101, 102, 103},
                    {{nullopt, 5}, {51, nullopt}, {nullopt, nullopt}, {53, 7}}, 1, {true, true}},
        // A ticked curve the answer lacks receives nothing from it.
        CAnswerCase{"CurveMissingFromTheAnswer",
                    Answer("", "<mnemonicList>DEPT,GR</mnemonicList><unitList>m,gAPI</unitList><data>100,50</data>"),
                    CLogDataAnswer::EColumns::MnemonicList, "m", {100}, {{50, nullopt}}, 0, {true, false}},
        // 1.3.1.1: columns by columnIndex (by uid or by mnemonic), the index by indexCurve's own.
        CAnswerCase{"ColumnIndexOf131",
                    Answer("<startIndex uom=\"ft\">100</startIndex><indexCurve columnIndex=\"2\">DEPT</indexCurve>"
                           "<logCurveInfo uid=\"rop-1\"><mnemonic>ROP</mnemonic><columnIndex>1</columnIndex></logCurveInfo>"
                           "<logCurveInfo uid=\"x\"><mnemonic>gr</mnemonic><columnIndex>3</columnIndex></logCurveInfo>",
                           "<data>5,100,50</data><data>6,101</data>"),
                    CLogDataAnswer::EColumns::ColumnIndex, "ft", {100, 101}, {{50, 5}, {nullopt, 6}}, 0, {true, true}},
        // 1.3.1.1 with gaps in the column numbers: a column no curve names is passed over.
        CAnswerCase{"ColumnIndexWithGaps",
                    Answer("<startIndex uom=\"m\">100</startIndex><indexCurve columnIndex=\"1\">DEPT</indexCurve>"
                           "<logCurveInfo uid=\"rop-1\"><mnemonic>ROP</mnemonic><columnIndex>5</columnIndex></logCurveInfo>"
                           "<logCurveInfo uid=\"gr-1\"><mnemonic>GR</mnemonic><columnIndex>3</columnIndex></logCurveInfo>",
                           "<data>100,x,50,y,5</data><data>101,,51</data>"),
                    CLogDataAnswer::EColumns::ColumnIndex, "m", {100, 101}, {{50, 5}, {51, nullopt}}, 0, {true, true}},
        // A columnIndex no row can reach (past what an int counts) names no column; the index
        // falls back to the first column.
        CAnswerCase{"ColumnIndexOutOfRange",
                    Answer("<indexCurve columnIndex=\"1e30\">DEPT</indexCurve>"
                           "<logCurveInfo uid=\"rop-1\"><mnemonic>ROP</mnemonic><columnIndex>3</columnIndex></logCurveInfo>"
                           "<logCurveInfo uid=\"gr-1\"><mnemonic>GR</mnemonic><columnIndex>4294967298</columnIndex></logCurveInfo>",
                           "<data>100,50,5</data>"),
                    CLogDataAnswer::EColumns::ColumnIndex, "", {100}, {{nullopt, 5}}, 0, {false, true}},
        // Neither: the order asked, index first.
        CAnswerCase{"NeitherListNorNumbers", Answer("", "<data>100,50,5</data><data>101,51,6</data>"),
                    CLogDataAnswer::EColumns::ListOrder, "", {100, 101}, {{50, 5}, {51, 6}}, 0, {true, true}},
        // Values that are no numbers (a time in a depth log) give no value; the row stays.
        CAnswerCase{"TextValues",
                    Answer("", "<mnemonicList>DEPT,GR,ROP</mnemonicList><unitList>m,gAPI,m/h</unitList>"
                               "<data>100,2016-10-05T01:52:32.000Z,5.0460284E-06</data>"),
                    CLogDataAnswer::EColumns::MnemonicList, "m", {100}, {{nullopt, 5.0460284e-06}}, 0, {true, true}}),
    [](const ::testing::TestParamInfo<CAnswerCase>& param) { return std::string(param.param.pszName); });

// The Energistics example lists "Max - Min TQ" twice: ticked twice, each takes its own column.
TEST(LogDataAnswerDuplicateTest, ARepeatedMnemonicTakesItsColumnsInTurn) {
  CResponseDocument document = CResponseDocument::Load(
      Answer("", "<mnemonicList>Mdepth,Max - Min TQ,Max - Min TQ</mnemonicList><data>1,10,20</data>"));
  CResult<CLogDataAnswer> answer =
      CLogDataAnswer::Read(document, {{"Max - Min TQ", "lci-14", true}, {"Max - Min TQ", "lci-15", true}});
  ASSERT_TRUE(answer.IsOk());
  ASSERT_EQ(answer.Value().Rows().size(), 1u);
  EXPECT_EQ(answer.Value().Rows()[0].arrValues, (COptValues{10, 20}));
}

}  // namespace
