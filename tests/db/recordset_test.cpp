// The recordset framework and the four table recordsets against real drivers: every test runs on
// the SQLite ODBC driver (a database file) and on psqlODBC against a PostgreSQL server.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dbtestenv.h"
#include "db/digitalcurveset.h"
#include "db/dirsurveypointset.h"
#include "db/dirsurveyset.h"
#include "db/dynadatabase.h"
#include "db/odbcstatement.h"
#include "db/wellset.h"
#include "recordingmessageservice.h"

namespace {

// The cast to unsigned char keeps std::toupper defined for bytes above 127. The function is used
// to find a table name in a driver message, whatever case the driver prints it in.
std::string ToUpper(std::string strText) {
  for (char& c : strText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return strText;
}

// Every test runs once for each driver listed in the instantiation at the end, each on its own
// connection from CDbTestEnvironment.
class RecordsetTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so no test runs without a connection.
    m_pDatabase = CDbTestEnvironment::Connect(GetParam());
    ASSERT_TRUE(m_pDatabase);
    // With the dynaset flag on, Open turns a snapshot request into a dynaset, as a later test
    // shows; with it off, each recordset opens as asked.
    m_pDatabase->SetDynaset(false);
    // All four tables are emptied, not dropped, so each test starts with no rows and rows from
    // earlier tests cannot leak in.
    for (const char* szTable : {"LV_WELL", "LV_DIRECTIONAL_SURVEY", "LV_DIRECTIONAL_SURVEY_POINT", "LV_DIGITAL_CURVE"})
      ASSERT_TRUE(m_pDatabase->ExecuteSQL(std::string("DELETE FROM ") + szTable).IsOk());
  }
  void TearDown() override {
    if (m_pDatabase) {
      // Recordsets declared in the test body are destroyed before TearDown, so a nonzero count
      // here is a statement still open after every recordset of the test is gone.
      EXPECT_EQ(m_pDatabase->GetOpenStatementCount(), 0) << "a statement was left open";
    }
  }

  // The first column of the first row as the driver gives it in text, nullopt for NULL.
  std::optional<std::string> ReadValue(const std::string& strSQL, const std::vector<CSqlParam>& arrParams = {}) {
    // A separate statement runs raw SQL, so the check sees what the driver stored rather than what
    // a recordset holds. EXPECT_ is used instead of ASSERT_ because ASSERT_ works only in
    // functions that return void.
    CODBCStatement statement(*m_pDatabase);
    EXPECT_TRUE(statement.Allocate().IsOk());
    CStatus status = statement.Execute(strSQL, arrParams);
    EXPECT_TRUE(status.IsOk()) << status.ToString();
    // A fetch that succeeds with false means the query gave no row.
    CResult<bool> row = statement.Fetch(SQL_FETCH_NEXT, 0);
    EXPECT_TRUE(row.IsOk() && row.Value()) << strSQL << " gave no row";
    std::string strValue;
    bool bNull = false;
    // ODBC numbers columns from 1, so 1 is the first column.
    EXPECT_TRUE(statement.GetText(1, strValue, bNull).IsOk());
    if (bNull) return std::nullopt;
    return strValue;
  }

  void InsertWell(const std::string& strUWI, const std::string& strName) {
    // The values are bound as parameters, so a UWI that holds a quote needs no escaping.
    CStatus status = m_pDatabase->ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES (?, ?)",
                                             {CSqlParam::Text(strUWI), CSqlParam::Text(strName)});
    // In a helper, ASSERT_ ends only the helper, and the calling test goes on.
    ASSERT_TRUE(status.IsOk()) << status.ToString();
  }

  // Owned by the fixture; each recordset gets the raw pointer and must not outlive it.
  std::unique_ptr<CDynaDatabase> m_pDatabase;
};

TEST_P(RecordsetTest, EveryColumnKindRoundTrips) {
  // 255 characters with a different first one: the longest WELL_NAME accepted, since 256 is
  // refused in the misuse test.
  std::string strText255(255, 'x');
  strText255.front() = 'A';
  std::string strText40000;
  // The remark cycles through the alphabet, so a truncated, repeated or shifted read fails the
  // comparison, not only a wrong length.
  for (int i = 0; i < 40000; ++i) strText40000 += static_cast<char>('a' + i % 26);
  CDbTimestamp spud{2015, 3, 14, 15, 9, 26, 0};
  {
    CWellSet wells;
    wells.m_pDatabase = m_pDatabase.get();
    // A filter on a UWI that no row has opens an empty set to add to.
    wells.FilterByUWI("none");
    ASSERT_TRUE(wells.Open().IsOk());
    ASSERT_TRUE(wells.AddNew().IsOk());
    wells.m_strUWI = "100/01-01-001-01W1/00";
    wells.m_strWellName = strText255;
    wells.m_strRemark = strText40000;
    // KB_ELEV comes back as "812" and the total depth as "2345.68": these members round to 0 and 2
    // decimals when written.
    ASSERT_TRUE(wells.m_numKBElev.SetValue(812.4));
    ASSERT_TRUE(wells.m_numDrillTotalDepth.SetValue(2345.678));
    wells.m_tsSpudDate = spud;
    CStatus status = wells.Update();
    ASSERT_TRUE(status.IsOk()) << status.ToString();
  }
  CWellSet wells;
  wells.m_pDatabase = m_pDatabase.get();
  wells.FilterByUWI("100/01-01-001-01W1/00");
  ASSERT_TRUE(wells.Open().IsOk());
  ASSERT_FALSE(wells.IsEOF());
  EXPECT_EQ(wells.m_strWellName, strText255);
  EXPECT_EQ(wells.m_strRemark.size(), 40000u);
  EXPECT_EQ(wells.m_strRemark, strText40000);
  EXPECT_EQ(wells.m_numKBElev.GetText(), "812");
  EXPECT_EQ(wells.m_numDrillTotalDepth.GetText(), "2345.68");
  EXPECT_DOUBLE_EQ(wells.m_numDrillTotalDepth.GetValue(), 2345.68);
  EXPECT_EQ(wells.m_tsSpudDate, spud);
  // Never set, so its column is NULL.
  EXPECT_TRUE(wells.IsFieldNull(&wells.m_tsRigReleaseDate));
  EXPECT_EQ(wells.m_strAgent, "") << "NULL text reads empty";
  // A NULL number reads as an empty text, so ValueOr returns the default.
  EXPECT_EQ(wells.m_numRigNo.ValueOr(-7), -7) << "NULL number gives the default";
}

TEST_P(RecordsetTest, SixteenMegabyteDigitsBlockRoundTripsWhole) {
  CDigitalCurveSet curves;
  curves.m_pDatabase = m_pDatabase.get();
  curves.FilterByKey("W1", "GR");
  ASSERT_TRUE(curves.Open().IsOk());
  ASSERT_TRUE(curves.AddNew().IsOk());
  curves.m_strUWI = "W1";
  curves.m_strID = "GR";
  curves.m_strDepthUnits = "m";
  ASSERT_TRUE(curves.m_numNullValue.SetValue(-999.25));
  // 16 MiB at 16 bytes per sample, as the length assertion confirms: 1,048,576 samples.
  const int kSamples = 16 * 1024 * 1024 / 16;
  std::vector<CXYSample> arrSamples;
  // Depths rise by 0.1 from 1000 and values cycle through 0 to 250, so a shifted or reordered
  // block shows in the byte comparison.
  for (int i = 0; i < kSamples; ++i) arrSamples.push_back({1000 + i * 0.1, static_cast<double>(i % 251)});
  ASSERT_TRUE(curves.m_xyDigits.MergeSorted(arrSamples));
  ASSERT_EQ(curves.m_xyDigits.GetLength(), 16u * 1024 * 1024);
  // The block is marked dirty by hand before Update.
  curves.SetFieldDirty(&curves.m_xyDigits, true);
  CStatus status = curves.Update();
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  // A copy of the written bytes is taken before Close, to compare byte for byte with what a fresh
  // set reads.
  CXYBinary written;
  ASSERT_TRUE(written.CopyFrom(curves.m_xyDigits));
  curves.Close();

  CDigitalCurveSet again;
  again.m_pDatabase = m_pDatabase.get();
  again.FilterByKey("W1", "GR");
  ASSERT_TRUE(again.Open().IsOk());
  ASSERT_FALSE(again.IsEOF());
  ASSERT_EQ(again.m_xyDigits.GetLength(), written.GetLength());
  EXPECT_EQ(std::memcmp(again.m_xyDigits.GetData(), written.GetData(), written.GetLength()), 0);
  // The null column reads back as "-999.25" after the fetch.
  EXPECT_EQ(again.m_numNullValue.GetText(), "-999.25");
}

TEST_P(RecordsetTest, NullDigitsReadsWithoutHandleAndTakesMergedSamples) {
  // DIGITS is left NULL.
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("INSERT INTO LV_DIGITAL_CURVE (UWI, ID) VALUES ('W1', 'ROP')").IsOk());
  CDigitalCurveSet curves;
  curves.m_pDatabase = m_pDatabase.get();
  curves.FilterByKey("W1", "ROP");
  ASSERT_TRUE(curves.Open().IsOk());
  // A NULL block leaves the member without a handle and with length 0.
  EXPECT_FALSE(curves.m_xyDigits.HasHandle());
  EXPECT_EQ(curves.m_xyDigits.GetLength(), 0u);
  ASSERT_TRUE(curves.Edit().IsOk());
  // Inserted out of order, 5 before 4; the read-back below finds 4 first, so the block stays
  // sorted by depth.
  ASSERT_TRUE(curves.m_xyDigits.InsertSorted(5, 50));
  ASSERT_TRUE(curves.m_xyDigits.InsertSorted(4, 40));
  curves.SetFieldDirty(&curves.m_xyDigits, true);
  ASSERT_TRUE(curves.Update().IsOk());
  // After Update the member still holds the merged block; the Requery that follows reads it from
  // the database.
  EXPECT_EQ(curves.m_xyDigits.GetCount(), 2) << "the member keeps the merged block after Update";
  ASSERT_TRUE(curves.Requery().IsOk());
  ASSERT_EQ(curves.m_xyDigits.GetCount(), 2);
  EXPECT_EQ(curves.m_xyDigits.GetX(0), 4);
  EXPECT_EQ(curves.m_xyDigits.GetY(1), 50);
}

TEST_P(RecordsetTest, FetchLongBinaryOffLeavesTheBlockAlone) {
  CXYBinary block;
  ASSERT_TRUE(block.Add(1, 2));
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("INSERT INTO LV_DIGITAL_CURVE (UWI, ID, DIGITS) VALUES ('W1', 'GR', ?)",
                                      {CSqlParam::Binary(block.GetData(), block.GetLength())}).IsOk());
  CDigitalCurveSet curves;
  curves.m_pDatabase = m_pDatabase.get();
  // Turned off before Open; with no filter, the set opens on the only row.
  curves.m_bFetchLongBinary = false;
  ASSERT_TRUE(curves.Open().IsOk());
  EXPECT_EQ(curves.m_strID, "GR");
  // Other columns are still fetched, as the ID shows, while the block stays without a handle.
  EXPECT_FALSE(curves.m_xyDigits.HasHandle()) << "a new curve set holds no block, and the fetch must not fill it";
}

TEST_P(RecordsetTest, UwiHoldingAQuoteIsFound) {
  // Apostrophes in the key check that the filter reaches the database intact; the second well
  // makes sure the filter selects a row rather than just returning any row.
  const std::string strUWI = "100/O'Brien'-1";
  InsertWell(strUWI, "Quote Well");
  InsertWell("100/Other", "Other Well");

  CWellSet bound;
  bound.m_pDatabase = m_pDatabase.get();
  bound.FilterByUWI(strUWI);
  ASSERT_TRUE(bound.Open().IsOk());
  ASSERT_FALSE(bound.IsEOF());
  EXPECT_EQ(bound.m_strWellName, "Quote Well");
}

TEST_P(RecordsetTest, WholeNumberColumnsRoundTwoPointSixToThree) {
  InsertWell("W1", "Alder");
  CWellSet wells;
  wells.m_pDatabase = m_pDatabase.get();
  wells.FilterByUWI("W1");
  ASSERT_TRUE(wells.Open().IsOk());
  ASSERT_TRUE(wells.Edit().IsOk());
  // Both columns take whole numbers, and 2.6 must be stored as 3: rounded, not cut to 2.
  ASSERT_TRUE(wells.m_numConfIndexRatio.SetValue(2.6));
  ASSERT_TRUE(wells.m_numCut.SetValue(2.6));
  ASSERT_TRUE(wells.Update().IsOk());
  EXPECT_EQ(ReadValue("SELECT CONF_INDEX_RATIO FROM LV_WELL WHERE UWI = 'W1'"), "3");
  EXPECT_EQ(ReadValue("SELECT CUT FROM LV_WELL WHERE UWI = 'W1'"), "3");
}

TEST_P(RecordsetTest, StationNumbersAreStoredWithTheirDecimals) {
  CDirSurveyPointSet points;
  points.m_pDatabase = m_pDatabase.get();
  // FilterNone on an empty table leaves the set at both ends at once.
  points.FilterNone();
  ASSERT_TRUE(points.Open().IsOk());
  EXPECT_TRUE(points.IsEOF() && points.IsBOF());
  ASSERT_TRUE(points.AddNew().IsOk());
  points.m_strUWI = "W1";
  points.m_strDirSurveyID = "T1";
  ASSERT_TRUE(points.m_numMeasuredDepth.SetValue(1234.567));
  ASSERT_TRUE(points.m_numDeviationAngle.SetValue(12.3456789));
  ASSERT_TRUE(points.m_numDeviationAzimuth.SetValue(270.0));
  CStatus status = points.Update();
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  // Depth and angle are stored rounded to 2 and 6 decimals.
  EXPECT_EQ(ReadValue("SELECT MEASURED_DEPTH FROM LV_DIRECTIONAL_SURVEY_POINT"), "1234.57");
  EXPECT_EQ(ReadValue("SELECT DEVIATION_ANGLE FROM LV_DIRECTIONAL_SURVEY_POINT"), "12.345679");
  // A numeric comparison finds the row, so the depth is stored as a number, not as text.
  EXPECT_EQ(ReadValue("SELECT COUNT(*) FROM LV_DIRECTIONAL_SURVEY_POINT WHERE MEASURED_DEPTH > 1234.5"), "1")
      << "the depth must compare as a number";
  // TV_DEPTH was never set; an empty number is written as NULL.
  EXPECT_FALSE(ReadValue("SELECT TV_DEPTH FROM LV_DIRECTIONAL_SURVEY_POINT").has_value()) << "empty number is NULL";

  CDirSurveyPointSet read;
  read.m_pDatabase = m_pDatabase.get();
  read.FilterBySurvey("W1", "T1");
  ASSERT_TRUE(read.Open().IsOk());
  ASSERT_FALSE(read.IsEOF());
  EXPECT_EQ(read.m_numMeasuredDepth.GetText(), "1234.57");
  // 270 is stored, read back, and the fetch drops the trailing fraction zeros.
  EXPECT_EQ(read.m_numDeviationAzimuth.GetText(), "270") << "trailing fraction zeros dropped after the fetch";
}

TEST_P(RecordsetTest, AddNewLeavesUnsetColumnsNullAndKeepsTheInsertedValues) {
  CDirSurveySet surveys;
  // The constructor puts these defaults in the members, yet AddNew must leave their columns NULL,
  // as the reads after Update show.
  EXPECT_EQ(surveys.m_numVertSectionPlane.GetText(), "6");
  EXPECT_EQ(surveys.m_strPrognosis, "N");
  surveys.m_pDatabase = m_pDatabase.get();
  surveys.FilterByKey("W1", "T1");
  ASSERT_TRUE(surveys.Open().IsOk());
  ASSERT_TRUE(surveys.AddNew().IsOk());
  surveys.m_strUWI = "W1";
  surveys.m_strID = "T1";
  surveys.m_strSurveyCompany = "Acme";
  ASSERT_TRUE(surveys.Update().IsOk());
  EXPECT_EQ(surveys.m_strSurveyCompany, "Acme") << "members keep the inserted row";
  // Update ends the add: the edit mode returns to None, and the members keep the values written.
  EXPECT_EQ(surveys.GetEditMode(), CExtRecordset::EEditMode::None);
  EXPECT_FALSE(ReadValue("SELECT VERT_SECTION_PLANE FROM LV_DIRECTIONAL_SURVEY").has_value());
  EXPECT_FALSE(ReadValue("SELECT PROGNOSIS FROM LV_DIRECTIONAL_SURVEY").has_value());
  EXPECT_FALSE(ReadValue("SELECT SURVEY_DATE FROM LV_DIRECTIONAL_SURVEY").has_value());

  // The inserted row is the current one: an edit goes to it.
  ASSERT_TRUE(surveys.Edit().IsOk());
  surveys.m_strMWDHand = "Kim";
  CStatus status = surveys.Update();
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  EXPECT_EQ(ReadValue("SELECT MWD_HAND FROM LV_DIRECTIONAL_SURVEY WHERE ID = 'T1'"), "Kim");
}

TEST_P(RecordsetTest, EditWritesOnlyChangedColumnsAndKeepsNullNumbersNull) {
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME, KB_ELEV) VALUES ('W1', 'Birch', 10)").IsOk());
  CWellSet wells;
  wells.m_pDatabase = m_pDatabase.get();
  wells.FilterByUWI("W1");
  ASSERT_TRUE(wells.Open().IsOk());
  // KB_ELEV was inserted as 10 and RIG_NO left NULL, which reads as an empty text.
  EXPECT_EQ(wells.m_numRigNo.GetText(), "");
  ASSERT_TRUE(wells.Edit().IsOk());
  wells.m_strAgent = "Deep Drilling Co";
  ASSERT_TRUE(wells.Update().IsOk());
  // Someone else changes KB_ELEV; writing AGENT again must not put the old value back.
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("UPDATE LV_WELL SET KB_ELEV = 20").IsOk());
  // This Edit starts after the outside change; Update writes only AGENT, so KB_ELEV stays 20
  // rather than going back to the 10 the set read at Open.
  ASSERT_TRUE(wells.Edit().IsOk());
  wells.m_strAgent = "Other Co";
  ASSERT_TRUE(wells.Update().IsOk());
  EXPECT_EQ(ReadValue("SELECT AGENT FROM LV_WELL"), "Other Co");
  EXPECT_EQ(ReadValue("SELECT KB_ELEV FROM LV_WELL"), "20");
  // Neither Update touched RIG_NO, so it stays NULL rather than becoming 0 or empty.
  EXPECT_FALSE(ReadValue("SELECT RIG_NO FROM LV_WELL").has_value()) << "NULL number stays NULL";
}

TEST_P(RecordsetTest, WellListComesSortedByName) {
  InsertWell("W3", "Cedar");
  InsertWell("W1", "Alder");
  InsertWell("W2", "Birch");
  CWellSet wells;
  wells.m_pDatabase = m_pDatabase.get();
  // m_strSort names the ordering column; the rows were inserted out of name order.
  wells.m_strSort = "WELL_NAME";
  ASSERT_TRUE(wells.Open().IsOk());
  std::vector<std::string> arrNames;
  while (!wells.IsEOF()) {
    // GetRecordName gives the current row's well name.
    arrNames.push_back(wells.GetRecordName());
    ASSERT_TRUE(wells.MoveNext().IsOk());
  }
  EXPECT_EQ(arrNames, (std::vector<std::string>{"Alder", "Birch", "Cedar"}));
  // Past the last row there is no current row: the name is empty, and another MoveNext is an
  // error.
  EXPECT_EQ(wells.GetRecordName(), "") << "no current row past the end";
  EXPECT_FALSE(wells.MoveNext().IsOk()) << "moving past the end is an error";
}

TEST_P(RecordsetTest, MoveRowsGoesBothWaysAndCallsOnRowChanged) {
  InsertWell("W1", "Alder");
  InsertWell("W2", "Birch");
  InsertWell("W3", "Cedar");
  // A subclass that counts the OnRowChanged calls.
  struct CCountingSet : CWellSet {
    void OnRowChanged() override { ++m_nChanges; }
    int m_nChanges = 0;
  } wells;
  wells.m_pDatabase = m_pDatabase.get();
  wells.m_strSort = "WELL_NAME";
  ASSERT_TRUE(wells.Open().IsOk());
  // From the first row, Alder, two rows forward is Cedar, and one back from there is Birch.
  CStatus status = wells.MoveRows(2);
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  EXPECT_EQ(wells.m_strWellName, "Cedar");
  ASSERT_TRUE(wells.MoveRows(-1).IsOk());
  EXPECT_EQ(wells.m_strWellName, "Birch");
  // Two calls for two moves, so reaching the first row in Open adds none.
  EXPECT_EQ(wells.m_nChanges, 2);
}

TEST_P(RecordsetTest, DeleteRemovesTheCurrentRowOnly) {
  InsertWell("W1", "Alder");
  InsertWell("W2", "Birch");
  CWellSet wells;
  wells.m_pDatabase = m_pDatabase.get();
  // Only W2 is opened, so Delete has one current row to remove.
  wells.FilterByUWI("W2");
  ASSERT_TRUE(wells.Open().IsOk());
  ASSERT_TRUE(wells.Delete().IsOk());
  EXPECT_TRUE(wells.IsDeleted());
  // After Delete the set reports the row as deleted, and editing it is refused.
  EXPECT_FALSE(wells.Edit().IsOk()) << "a deleted row cannot be edited";
  EXPECT_EQ(ReadValue("SELECT COUNT(*) FROM LV_WELL"), "1");
  EXPECT_EQ(ReadValue("SELECT UWI FROM LV_WELL"), "W1");
}

TEST_P(RecordsetTest, RowKeyedByAnEmptyTextIsUpdatedAndDeleted) {
  // '' is a value like any other: only NULL is matched with IS NULL.
  for (const char* szID : {"", "X"})
    ASSERT_TRUE(m_pDatabase->ExecuteSQL("INSERT INTO LV_DIGITAL_CURVE (UWI, ID, UNITS) VALUES ('W1', ?, 'm')",
                                        {CSqlParam::Text(szID)}).IsOk());
  CDigitalCurveSet curves;
  curves.m_pDatabase = m_pDatabase.get();
  // The filter on an empty ID must find the '' row and not the 'X' one.
  curves.FilterByKey("W1", "");
  ASSERT_TRUE(curves.Open().IsOk());
  ASSERT_FALSE(curves.IsEOF());
  ASSERT_TRUE(curves.Edit().IsOk());
  curves.m_strUnits = "ft";
  CStatus status = curves.Update();
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  // The update matched ID = '' only, so the 'X' row keeps "m".
  EXPECT_EQ(ReadValue("SELECT UNITS FROM LV_DIGITAL_CURVE WHERE ID = ''"), "ft");
  EXPECT_EQ(ReadValue("SELECT UNITS FROM LV_DIGITAL_CURVE WHERE ID = 'X'"), "m");
  status = curves.Delete();
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  // Delete also matched on the empty ID, which leaves only the 'X' row.
  EXPECT_EQ(ReadValue("SELECT COUNT(*) FROM LV_DIGITAL_CURVE"), "1");
  EXPECT_EQ(ReadValue("SELECT ID FROM LV_DIGITAL_CURVE"), "X");
}

TEST_P(RecordsetTest, StationKeyedByADepthOfSixteenDigitsIsUpdatedAndDeleted) {
  // SQLite keeps 1234.567890123456 as a double and reads it back as "1234.56789012346"; the key
  // must still find that row and no neighbour. PostgreSQL rounds it to the column's 2 decimals.
  std::vector<const char*> arrNeighbours = {"1234.5"};
  // On SQLite, a neighbour whose text differs from the read-back depth only in the last of 15
  // significant digits.
  if (GetParam() == EDriver::SQLite) arrNeighbours.push_back("1234.56789012344");
  for (const char* szDepth : arrNeighbours)
    ASSERT_TRUE(m_pDatabase->ExecuteSQL("INSERT INTO LV_DIRECTIONAL_SURVEY_POINT (UWI, DIR_SURVEY_ID, MEASURED_DEPTH, "
                                        "TV_DEPTH) VALUES ('W1', 'T1', " + std::string(szDepth) + ", 1)").IsOk());
  ASSERT_TRUE(m_pDatabase->ExecuteSQL("INSERT INTO LV_DIRECTIONAL_SURVEY_POINT (UWI, DIR_SURVEY_ID, MEASURED_DEPTH, "
                                      "TV_DEPTH) VALUES ('W1', 'T1', 1234.567890123456, 1)").IsOk());
  CDirSurveyPointSet points;
  points.m_pDatabase = m_pDatabase.get();
  points.FilterBySurvey("W1", "T1");
  // Sorting descending puts the 16-digit row first on both drivers, since it is the largest depth
  // inserted.
  points.m_strSort = "MEASURED_DEPTH DESC";
  ASSERT_TRUE(points.Open().IsOk());
  ASSERT_FALSE(points.IsEOF());
  ASSERT_TRUE(points.Edit().IsOk());
  // The edit changes TV_DEPTH, so exactly one row at 2 shows that the key matched one row.
  ASSERT_TRUE(points.m_numTVDepth.SetValue(2.0));
  CStatus status = points.Update();
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  EXPECT_EQ(ReadValue("SELECT COUNT(*) FROM LV_DIRECTIONAL_SURVEY_POINT WHERE TV_DEPTH = 2"), "1");
  status = points.Delete();
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  // After Delete only the neighbours remain, all still at TV_DEPTH 1.
  EXPECT_EQ(ReadValue("SELECT COUNT(*) FROM LV_DIRECTIONAL_SURVEY_POINT"), std::to_string(arrNeighbours.size()));
  EXPECT_EQ(ReadValue("SELECT COUNT(*) FROM LV_DIRECTIONAL_SURVEY_POINT WHERE TV_DEPTH = 1"),
            std::to_string(arrNeighbours.size()));
}

// A misuse case: a name for the trace, a call on an open well set that must fail, and text its
// message must contain; captureless lambdas convert to the function pointer.
struct CMisuseCase {
  const char* szName;
  CStatus (*fnAct)(CWellSet&);
  const char* szReason;
};

TEST_P(RecordsetTest, MisuseIsRefusedWithAReason) {
  InsertWell("W1", "Alder");
  // Statuses of the calls made before the failing one are discarded with (void), since only the
  // last status is checked.
  const CMisuseCase arrCases[] = {
      {"UpdateWithoutAddNewOrEdit", [](CWellSet& s) { return s.Update(); }, "no AddNew or Edit"},
      {"EditPastTheEnd", [](CWellSet& s) { (void)s.MoveNext(); return s.Edit(); }, "no current row"},
      {"TextLongerThanItsColumn",
       [](CWellSet& s) {
         (void)s.Edit();
         // 256 characters, one more than the column holds; Update must refuse this before anything
         // is written.
         s.m_strWellName = std::string(256, 'n');
         return s.Update();
       },
       "WELL_NAME holds 256 characters"},
      {"OpenTwice", [](CWellSet& s) { return s.Open(); }, "already open"},
  };
  // Each case gets a fresh set opened on the single row, so an earlier case cannot leave it
  // mid-edit.
  for (const CMisuseCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CWellSet wells;
    wells.m_pDatabase = m_pDatabase.get();
    ASSERT_TRUE(wells.Open().IsOk());
    CStatus status = c.fnAct(wells);
    ASSERT_FALSE(status.IsOk());
    EXPECT_NE(status.Message().find(c.szReason), std::string::npos) << status.ToString();
    // Besides the reason, the context must name the table.
    EXPECT_NE(status.Context().find("LV_WELL"), std::string::npos) << status.ToString();
  }
  // No case changed the row, not even the too-long name.
  EXPECT_EQ(ReadValue("SELECT WELL_NAME FROM LV_WELL"), "Alder") << "nothing was written";
}

TEST_P(RecordsetTest, OpenWithoutConnectionFails) {
  CWellSet wells;
  // No m_pDatabase is set, so Open fails and the set stays closed.
  CStatus status = wells.Open();
  EXPECT_FALSE(status.IsOk());
  EXPECT_FALSE(wells.IsOpen());
  EXPECT_NE(status.Message().find("no open database connection"), std::string::npos);
}

TEST_P(RecordsetTest, DynasetFlagTurnsASnapshotIntoADynaset) {
  CWellSet wells;
  wells.m_pDatabase = m_pDatabase.get();
  m_pDatabase->SetDynaset(true);
  // With the flag on, a snapshot request opens a dynaset; with it off, the request is kept.
  ASSERT_TRUE(wells.Open(CExtRecordset::EOpenType::Snapshot).IsOk());
  EXPECT_EQ(wells.GetOpenType(), CExtRecordset::EOpenType::Dynaset);
  wells.Close();
  m_pDatabase->SetDynaset(false);
  ASSERT_TRUE(wells.Open(CExtRecordset::EOpenType::Snapshot).IsOk());
  EXPECT_EQ(wells.GetOpenType(), CExtRecordset::EOpenType::Snapshot);
  // rfind at position 0 is a starts-with test: the generated SELECT lists its columns by name,
  // beginning with UWI, STORAGE_UNITS and AGENT.
  EXPECT_EQ(wells.GetSQL().rfind("SELECT UWI, STORAGE_UNITS, AGENT, ", 0), 0u);
}

TEST_P(RecordsetTest, DatabaseErrorReachesTheCallerWithTheDriversMessage) {
  CWellSet wells;
  wells.m_pDatabase = m_pDatabase.get();
  // The second argument names the table to read, here one that does not exist.
  CStatus status = wells.Open(CExtRecordset::EOpenType::Snapshot, "LV_NO_SUCH_TABLE");
  ASSERT_FALSE(status.IsOk());
  EXPECT_FALSE(wells.IsOpen());
  // Drivers print the table name in different cases, so the message is upper-cased before the
  // search.
  EXPECT_NE(ToUpper(status.Message()).find("LV_NO_SUCH_TABLE"), std::string::npos) << status.ToString();
  EXPECT_NE(status.Context().find("SQLExecDirect"), std::string::npos) << status.ToString();
  // A failed Open leaves no statement open.
  EXPECT_EQ(m_pDatabase->GetOpenStatementCount(), 0);

  // A key violation on insert comes back from Update, and the row stays pending.
  InsertWell("W1", "Alder");
  CWellSet again;
  again.m_pDatabase = m_pDatabase.get();
  ASSERT_TRUE(again.Open().IsOk());
  ASSERT_TRUE(again.AddNew().IsOk());
  again.m_strUWI = "W1";
  // Inserting a second W1 breaks the key; the failure comes from Update, and the context names the
  // insert.
  status = again.Update();
  ASSERT_FALSE(status.IsOk());
  EXPECT_NE(status.Context().find("LV_WELL insert"), std::string::npos) << status.ToString();
  EXPECT_EQ(again.GetEditMode(), CExtRecordset::EEditMode::AddNew);
}

TEST_P(RecordsetTest, RunSqlCarriesTheDriversStateLineInItsError) {
  CStatus status = m_pDatabase->RunSQL("DELETE FROM LV_NOWHERE");
  ASSERT_FALSE(status.IsOk());
  // The message carries the driver's diagnostics after a newline, with State, Native and Origin
  // fields.
  EXPECT_NE(status.Message().find("\nState:"), std::string::npos) << status.Message();
  EXPECT_NE(status.Message().find(",Native:"), std::string::npos);
  EXPECT_NE(status.Message().find(",Origin:"), std::string::npos) << status.Message();
}

TEST_P(RecordsetTest, CommitEditReturnsAFailedUpdate) {
  InsertWell("W1", "Alder");
  CWellSet wells;
  wells.m_pDatabase = m_pDatabase.get();
  ASSERT_TRUE(wells.Open().IsOk());
  // With no AddNew or Edit pending, CommitEdit does nothing and succeeds.
  EXPECT_TRUE(wells.CommitEdit().IsOk()) << "nothing pending";
  ASSERT_TRUE(wells.AddNew().IsOk());
  wells.m_strUWI = "W1";  // already there
  // The duplicate UWI makes the pending insert fail, and CommitEdit returns that failure.
  EXPECT_FALSE(wells.CommitEdit().IsOk());
}

TEST_P(RecordsetTest, OpensThroughTheCursorLibrary) {
  InsertWell("W1", "Alder");
  CDynaDatabase database;
  // A connection of the test's own, opened with the last argument true; the check below shows it
  // went through the cursor library.
  CResult<bool> open = database.Open(CDbTestEnvironment::DSN(GetParam()), false, false,
                                     CDbTestEnvironment::ConnectString(GetParam()), true);
  ASSERT_TRUE(open.IsOk() && open.Value()) << open.Status().ToString();
  EXPECT_TRUE(database.UsesCursorLibrary());
  // Dynaset off as in SetUp, so the set opens as asked.
  database.SetDynaset(false);
  CWellSet wells;
  wells.m_pDatabase = &database;
  CStatus status = wells.Open();
  ASSERT_TRUE(status.IsOk()) << status.ToString();
  ASSERT_FALSE(wells.IsEOF());
  EXPECT_EQ(wells.m_strWellName, "Alder");
}

// Both drivers; DriverName gives each instantiation its name suffix.
INSTANTIATE_TEST_SUITE_P(Drivers, RecordsetTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& param) { return DriverName(param.param); });

}  // namespace
