// Odd but legal store data through the real importers, the HTTPS test store and both test
// databases: logs that run downwards, repeat an index inside one answer, index by 2 or 4
// decimals, carry numbers at the ends of the double range or "NaN" text, and a trajectory whose
// stations come out of md order. Each lands as its sound reading, and a second pass neither
// duplicates nor changes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "importtestrig.h"
#include "db/numbertext.h"
#include "transfer/logimporter.h"
#include "transfer/trajectoryimporter.h"
#include "transfer/updatepass.h"

namespace {

using CSamples = std::vector<std::pair<double, double>>;

struct COddLogCase {
  const char* szName;
  const char* szDirection;
  std::vector<std::string> arrRows;  // "index,value"
  const char* szControl;             // control.json during the passes
  CSamples expected;                 // what curve V holds afterwards, in block order
};

const COddLogCase kLogCases[] = {
    {"Decreasing", "decreasing", {"102,3", "101,2", "100,1"}, "{}", {{100, 1}, {101, 2}, {102, 3}}},
    // The later row of one index stands, as a store that corrects a value sends it.
    {"DuplicateIndexInOneAnswer", "increasing", {"100,1", "101,2", "101,5", "102,3"}, "{}", {{100, 1}, {101, 5}, {102, 3}}},
    {"TwoDecimals", "increasing", {"100.25,1", "100.26,2", "100.27,3"}, "{}", {{100.25, 1}, {100.26, 2}, {100.27, 3}}},
    // Answers cut after two rows: each next request starts at the last index received, as the
    // store wrote it, so 4 decimals are neither rounded away nor read twice.
    {"FourDecimalsInCutAnswers", "increasing", {"100.2525,1", "100.2575,2", "100.2590,3"}, R"({"rowCap": 2})",
     {{100.2525, 1}, {100.2575, 2}, {100.259, 3}}},
    {"ExponentsAtTheEndsOfTheRange", "increasing", {"1.0E2,1e-300", "1.01e+2,1.7976931348623157e308", "102,-4.9e-324"},
     "{}", {{100, 1e-300}, {101, 1.7976931348623157e308}, {102, -4.9e-324}}},
    // "NaN" is no number: the value is left out, a row indexed "NaN" is skipped.
    {"NanText", "increasing", {"100,NaN", "NaN,7", "101,nan", "102,2"}, "{}", {{102, 2}}},
};

std::string LogUid(const COddLogCase& c) { return std::string("L-") + c.szName; }

// Trajectories with odd mds and units: Volve-like mds with many decimals, a trajectory in feet
// with angles in radians and a dogleg severity per 100 ft, and one whose md unit is no length.
std::string OddStation(const char* szMd, const char* szLengthUom, const char* szAngleUom, const char* szDlsUom) {
  return std::string("<trajectoryStation uid=\"S-") + szMd + "\"><md uom=\"" + szLengthUom + "\">" + szMd +
         "</md><tvd uom=\"" + szLengthUom + "\">" + szMd + "</tvd><incl uom=\"" + szAngleUom +
         "\">0.5</incl><azi uom=\"" + szAngleUom + "\">1</azi><dispNs uom=\"" + szLengthUom +
         "\">10</dispNs><dispEw uom=\"" + szLengthUom + "\">-10</dispEw><dls uom=\"" + szDlsUom +
         "\">1</dls></trajectoryStation>";
}

std::string OddTrajectory(const char* szUid, const std::string& strStations) {
  return std::string("<trajectory uidWell=\"W-ODD\" uidWellbore=\"WB-ODD\" uid=\"") + szUid +
         "\"><nameWell>Odd</nameWell><nameWellbore>Odd bore</nameWellbore><name>" + szUid + "</name>" + strStations +
         "</trajectory>";
}

const std::string kOddTrajectories =
    OddTrajectory("T-DECIMALS", OddStation("3525.00997924805", "m", "dega", "dega/30m") +
                                    OddStation("3535.02001953125", "m", "dega", "dega/30m")) +
    OddTrajectory("T-FEET", OddStation("1000", "ft", "rad", "dega/100ft") + OddStation("2000", "ft", "rad", "dega/100ft")) +
    OddTrajectory("T-ODDUNIT", OddStation("1000", "Euc", "dega", "dega/30m")) +
    // In feet, its stations out of md order, its range in the header as a 1.3.1.1 store's is.
    OddTrajectory("T-FEETCAP", "<mdMn uom=\"ft\">1000</mdMn><mdMx uom=\"ft\">5000</mdMx>" +
                                   OddStation("3000", "ft", "dega", "dega/100ft") + OddStation("1000", "ft", "dega", "dega/100ft") +
                                   OddStation("2000", "ft", "dega", "dega/100ft") + OddStation("5000", "ft", "dega", "dega/100ft") +
                                   OddStation("4000", "ft", "dega", "dega/100ft"));

// Logs shaped as real stores keep them: an upward log (direction "decreasing", new rows at smaller
// depths), one with a null value given only on the log, one whose curves and header give no index
// range at all, and an ordinary one for a store that caps answers at one row.
std::string ShapedLog(const char* szUid, const std::string& strHeader, const std::string& strCurveExtra,
                      const std::vector<std::string>& arrRows) {
  std::string strLog = std::string("<log uidWell=\"W-ODD\" uidWellbore=\"WB-ODD\" uid=\"") + szUid +
                       "\"><nameWell>Odd</nameWell><nameWellbore>Odd bore</nameWellbore><name>" + szUid +
                       "</name><indexType>measured depth</indexType>" + strHeader +
                       "<indexCurve>DEPT</indexCurve><logCurveInfo uid=\"DEPT\"><mnemonic>DEPT</mnemonic><unit>m</unit>" +
                       strCurveExtra + "</logCurveInfo><logCurveInfo uid=\"V\"><mnemonic>V</mnemonic><unit>u</unit>" +
                       strCurveExtra + "</logCurveInfo><logData><mnemonicList>DEPT,V</mnemonicList><unitList>m,u</unitList>";
  for (const std::string& strRow : arrRows) strLog += "<data>" + strRow + "</data>";
  return strLog + "</logData></log>";
}

std::vector<std::string> Rows(int nFrom, int nTo, int nStep) {
  std::vector<std::string> arrRows;
  for (int n = nFrom; nStep > 0 ? n <= nTo : n >= nTo; n += nStep) arrRows.push_back(std::to_string(n) + "," + std::to_string(2 * n));
  return arrRows;
}

// Rows 100 to 130 a metre apart, as a tool off for ten rows (null values from 106 to 115) and a
// store that lost six rows (121 to 126) leave them.
std::vector<std::string> GappedRows() {
  std::vector<std::string> arrRows;
  for (int n = 100; n <= 130; ++n) {
    if (n >= 121 && n <= 126) continue;
    arrRows.push_back(std::to_string(n) + "," + (n >= 106 && n <= 115 ? std::string("-999.25") : std::to_string(n)));
  }
  return arrRows;
}

std::string ShapedLogs() {
  return ShapedLog("L-UPWARD",
                   "<startIndex uom=\"m\">160</startIndex><endIndex uom=\"m\">101</endIndex><direction>decreasing</direction>",
                   "<minIndex uom=\"m\">101</minIndex><maxIndex uom=\"m\">160</maxIndex>", Rows(160, 101, -1)) +
         ShapedLog("L-LOGNULL",
                   "<startIndex uom=\"m\">100</startIndex><endIndex uom=\"m\">102</endIndex><nullValue>-9999</nullValue>",
                   "<minIndex uom=\"m\">100</minIndex><maxIndex uom=\"m\">102</maxIndex>", {"100,1", "101,-9999", "102,3"}) +
         ShapedLog("L-NORANGE", "", "", {"100,1", "101,2"}) +
         ShapedLog("L-GAPPED", "<startIndex uom=\"m\">100</startIndex><endIndex uom=\"m\">130</endIndex>",
                   "<minIndex uom=\"m\">100</minIndex><maxIndex uom=\"m\">130</maxIndex><nullValue>-999.25</nullValue>",
                   GappedRows()) +
         ShapedLog("L-CAP1", "<startIndex uom=\"m\">100</startIndex><endIndex uom=\"m\">110</endIndex>",
                   "<minIndex uom=\"m\">100</minIndex><maxIndex uom=\"m\">110</maxIndex>", Rows(100, 110, 1));
}

void WriteDocuments(const std::string& strDir) {
  const std::string strNs = "xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";
  WriteWholeFile(strDir + "/well.xml", "<wells " + strNs + "><well uid=\"W-ODD\"><name>Odd</name></well></wells>");
  WriteWholeFile(strDir + "/wellbore.xml", "<wellbores " + strNs +
                                               "><wellbore uidWell=\"W-ODD\" uid=\"WB-ODD\"><nameWell>Odd</nameWell>"
                                               "<name>Odd bore</name></wellbore></wellbores>");
  std::string strLogs = "<logs " + strNs + ">";
  for (const COddLogCase& c : kLogCases) {
    std::string strFirst = c.arrRows.front().substr(0, c.arrRows.front().find(','));
    std::string strLast = c.arrRows.back().substr(0, c.arrRows.back().find(','));
    bool bDown = std::string(c.szDirection) == "decreasing";
    std::string strMin = bDown ? strLast : strFirst, strMax = bDown ? strFirst : strLast;
    std::string strRange = "<minIndex uom=\"m\">" + strMin + "</minIndex><maxIndex uom=\"m\">" + strMax + "</maxIndex>";
    strLogs += "<log uidWell=\"W-ODD\" uidWellbore=\"WB-ODD\" uid=\"" + LogUid(c) +
               "\"><nameWell>Odd</nameWell><nameWellbore>Odd bore</nameWellbore><name>" + c.szName +
               "</name><indexType>measured depth</indexType><startIndex uom=\"m\">" + strFirst +
               "</startIndex><endIndex uom=\"m\">" + strLast + "</endIndex><direction>" + c.szDirection +
               "</direction><indexCurve>DEPT</indexCurve>"
               "<logCurveInfo uid=\"DEPT\"><mnemonic>DEPT</mnemonic><unit>m</unit>" + strRange +
               "</logCurveInfo><logCurveInfo uid=\"V\"><mnemonic>V</mnemonic><unit>u</unit>" + strRange +
               "</logCurveInfo><logData><mnemonicList>DEPT,V</mnemonicList><unitList>m,u</unitList>";
    for (const std::string& strRow : c.arrRows) strLogs += "<data>" + strRow + "</data>";
    strLogs += "</logData></log>";
  }
  WriteWholeFile(strDir + "/log.xml", strLogs + ShapedLogs() + "</logs>");
  std::string strStations;
  for (const char* szMd : {"300", "100", "200", "400"})
    strStations += std::string("<trajectoryStation uid=\"S-") + szMd + "\"><typeTrajStation>MWD</typeTrajStation><md uom=\"m\">" +
                   szMd + "</md><tvd uom=\"m\">" + szMd + "</tvd><incl uom=\"dega\">1</incl><azi uom=\"dega\">2</azi>"
                   "</trajectoryStation>";
  WriteWholeFile(strDir + "/trajectory.xml",
                 "<trajectorys " + strNs + "><trajectory uidWell=\"W-ODD\" uidWellbore=\"WB-ODD\" uid=\"T-ODD\">"
                 "<nameWell>Odd</nameWell><nameWellbore>Odd bore</nameWellbore><name>Out of order</name>"
                 "<mdMn uom=\"m\">100</mdMn><mdMx uom=\"m\">400</mdMx>" + strStations + "</trajectory>" +
                 kOddTrajectories + "</trajectorys>");
}

class OddDataTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    WriteDocuments(m_data.Path().string());
    m_pRig = std::make_unique<CImportTestRig>(m_data.Path().string(), GetParam());
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
  }
  CImportSelection Selection() {
    CImportSelection selection;
    selection.strWellUid = "W-ODD";
    selection.strWellboreUid = "WB-ODD";
    return selection;
  }
  CTempDir m_data;
  std::unique_ptr<CImportTestRig> m_pRig;
};

TEST_P(OddDataTest, OddLogsLandAsTheirSoundReading) {
  for (const COddLogCase& c : kLogCases) {
    SCOPED_TRACE(c.szName);
    m_pRig->Store().SetControl(c.szControl);
    CImportSelection selection = Selection();
    selection.strLogUid = LogUid(c);
    selection.arrCurves = {CCurveRef{"V", "V"}};
    std::string strUWI = CImportTestRig::NewUWI(c.szName);
    CFollowProgress progress = m_pRig->FreezeProgress(selection);
    CLogImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
    CLogImportReport first = importer.ImportLogCurves(selection, strUWI, progress);
    EXPECT_TRUE(first.status.IsOk()) << first.status.ToString();
    EXPECT_EQ(m_pRig->ReadCurve(strUWI, "V").arrSamples, c.expected);
    std::vector<unsigned char> arrBytes = m_pRig->ReadCurve(strUWI, "V").arrBytes;
    CLogImportReport second = importer.ImportLogCurves(selection, strUWI, progress);
    EXPECT_TRUE(second.status.IsOk()) << second.status.ToString();
    EXPECT_EQ(m_pRig->ReadCurve(strUWI, "V").arrBytes, arrBytes) << "the second pass changed the block";
  }
  m_pRig->Store().SetControl("{}");
}

CSamples TwiceTheIndex(int nFrom, int nTo) {
  CSamples samples;
  for (int n = nFrom; n <= nTo; ++n) samples.emplace_back(n, 2 * n);
  return samples;
}

// An upward log grows towards smaller depths while the store caps its answers at 10 rows: the
// first pass takes all 60 rows page by page from the top down, the log then grows by 30 rows
// upward, the next pass brings exactly those, and a third pass changes nothing. The mark is the
// smallest depth written.
TEST_P(OddDataTest, AnUpwardLogIsFollowedAndPagedInItsOwnDirection) {
  CImportSelection selection = Selection();
  selection.strLogUid = "L-UPWARD";
  selection.arrCurves = {CCurveRef{"V", "V"}};
  std::string strUWI = CImportTestRig::NewUWI("UPWARD");
  CFollowProgress progress = m_pRig->FreezeProgress(selection);
  CLogImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  m_pRig->Store().SetControl(R"({"rowCap": 10})");
  CLogImportReport first = importer.ImportLogCurves(selection, strUWI, progress);
  ASSERT_TRUE(first.AllOk()) << ::testing::PrintToString(first.arrLines);
  EXPECT_EQ(m_pRig->ReadCurve(strUWI, "V").arrSamples, TwiceTheIndex(101, 160));
  EXPECT_EQ(CFollowProgress::Text(progress.LogMark()), "101.00");

  // The log goes on upward to 71; the new rows repeat the last row's value.
  m_pRig->Store().SetControl(R"({"rowCap": 10, "grow": {"rows": 30, "maxRows": 90}})");
  CLogImportReport second = importer.ImportLogCurves(selection, strUWI, progress);
  ASSERT_TRUE(second.AllOk()) << ::testing::PrintToString(second.arrLines);
  CSamples expected;
  for (int n = 71; n <= 100; ++n) expected.emplace_back(n, 202);
  for (const auto& sample : TwiceTheIndex(101, 160)) expected.push_back(sample);
  EXPECT_EQ(m_pRig->ReadCurve(strUWI, "V").arrSamples, expected);
  EXPECT_EQ(CFollowProgress::Text(progress.LogMark()), "71.00");

  std::vector<unsigned char> arrBytes = m_pRig->ReadCurve(strUWI, "V").arrBytes;
  CLogImportReport third = importer.ImportLogCurves(selection, strUWI, progress);
  ASSERT_TRUE(third.AllOk()) << ::testing::PrintToString(third.arrLines);
  EXPECT_EQ(m_pRig->ReadCurve(strUWI, "V").arrBytes, arrBytes);
  EXPECT_EQ(CFollowProgress::Text(progress.LogMark()), "71.00");
  m_pRig->Store().SetControl("{}");
}

// A store that answers one row at a time: every row arrives (each boundary row asked again is
// followed by a request from just past it), and a later pass, which starts a lag behind the mark,
// never moves the mark back.
TEST_P(OddDataTest, AStoreCappingAtOneRowStillDeliversEveryRow) {
  CImportSelection selection = Selection();
  selection.strLogUid = "L-CAP1";
  selection.arrCurves = {CCurveRef{"V", "V"}};
  std::string strUWI = CImportTestRig::NewUWI("CAP1");
  CFollowProgress progress = m_pRig->FreezeProgress(selection);
  CLogImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  m_pRig->Store().SetControl(R"({"rowCap": 1})");
  for (int nPass = 0; nPass < 2; ++nPass) {
    CLogImportReport report = importer.ImportLogCurves(selection, strUWI, progress);
    ASSERT_TRUE(report.AllOk()) << ::testing::PrintToString(report.arrLines);
    EXPECT_EQ(m_pRig->ReadCurve(strUWI, "V").arrSamples, TwiceTheIndex(100, 110)) << "pass " << nPass;
    EXPECT_EQ(CFollowProgress::Text(progress.LogMark()), "110.00") << "pass " << nPass;
    EXPECT_EQ(m_pRig->Setting("W-ODD", "maxLog"), "110.00");
  }
  m_pRig->Store().SetControl("{}");
}

// What the log header says stands in for what its curves leave out: a null value given only on
// the log is the null value of its curves; a log whose curves and header give no index range is
// still fetched, and the report says no end was known.
TEST_P(OddDataTest, TheLogHeaderStandsInForWhatItsCurvesLeaveOut) {
  CLogImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  CImportSelection selection = Selection();
  selection.arrCurves = {CCurveRef{"V", "V"}};

  selection.strLogUid = "L-LOGNULL";
  std::string strUWI = CImportTestRig::NewUWI("LOGNULL");
  CFollowProgress progress = m_pRig->FreezeProgress(selection);
  CLogImportReport nulls = importer.ImportLogCurves(selection, strUWI, progress);
  ASSERT_TRUE(nulls.AllOk()) << ::testing::PrintToString(nulls.arrLines);
  CStoredCurve curve = m_pRig->ReadCurve(strUWI, "V");
  EXPECT_EQ(curve.strNullValue, "-9999");
  EXPECT_EQ(curve.arrSamples, (CSamples{{100, 1}, {101, -9999}, {102, 3}}));

  selection.strLogUid = "L-NORANGE";
  strUWI = CImportTestRig::NewUWI("NORANGE");
  progress = m_pRig->FreezeProgress(selection);
  CLogImportReport noRange = importer.ImportLogCurves(selection, strUWI, progress);
  ASSERT_TRUE(noRange.AllOk()) << ::testing::PrintToString(noRange.arrLines);
  EXPECT_EQ(m_pRig->ReadCurve(strUWI, "V").arrSamples, (CSamples{{100, 1}, {101, 2}}));
  EXPECT_NE(std::find(noRange.arrLines.begin(), noRange.arrLines.end(),
                      "Neither log L-NORANGE nor its ticked curves give an index range; its rows were asked for as far "
                      "as the store answers."),
            noRange.arrLines.end())
      << ::testing::PrintToString(noRange.arrLines);
}

// The gaps the samples written open are reported by the pass that wrote them, across the pages
// of a capped store: ten null rows and six rows the store lost, not the small steps between.
TEST_P(OddDataTest, GapsInTheWrittenDataAreReported) {
  m_pRig->Store().SetControl(R"({"rowCap": 4})");
  CLogImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  CImportSelection selection = Selection();
  selection.strLogUid = "L-GAPPED";
  selection.arrCurves = {CCurveRef{"V", "V"}};
  std::string strUWI = CImportTestRig::NewUWI("GAPPED");
  CFollowProgress progress = m_pRig->FreezeProgress(selection);
  CLogImportReport report = importer.ImportLogCurves(selection, strUWI, progress);
  ASSERT_TRUE(report.AllOk()) << ::testing::PrintToString(report.arrLines);
  ASSERT_EQ(report.arrNewGaps.size(), 2u) << ::testing::PrintToString(report.arrLines);
  EXPECT_EQ(report.arrNewGaps[0].dFrom, 105);
  EXPECT_EQ(report.arrNewGaps[0].dTo, 116);
  EXPECT_EQ(report.arrNewGaps[1].dFrom, 120);
  EXPECT_EQ(report.arrNewGaps[1].dTo, 127);
  EXPECT_NE(std::find(report.arrLines.begin(), report.arrLines.end(),
                      "New gap in curve V: no values from 105.00 m to 116.00 m."),
            report.arrLines.end())
      << ::testing::PrintToString(report.arrLines);
  CPassReport pass;
  pass.strUWI = strUWI;
  pass.log = report;
  EXPECT_NE(pass.SummaryLine().find("2 new gaps (V 105.00-116.00 m, V 120.00-127.00 m)"), std::string::npos)
      << pass.SummaryLine();
  m_pRig->Store().SetControl("{}");
}

TEST_P(OddDataTest, StationsOutOfMdOrderAreAllStoredOnce) {
  CImportSelection selection = Selection();
  selection.arrTrajectoryUids = {"T-ODD"};
  std::string strUWI = CImportTestRig::NewUWI("ODDTRAJ");
  CFollowProgress progress = m_pRig->FreezeProgress(selection);
  CTrajectoryImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  CTrajectoryImportReport first = importer.ImportTrajectories(selection, strUWI, progress);
  ASSERT_EQ(first.arrTrajectories.size(), 1u);
  EXPECT_TRUE(first.arrTrajectories[0].status.IsOk()) << first.arrTrajectories[0].status.ToString();
  std::vector<std::string> arrMds;
  for (const CStoredStation& station : m_pRig->ReadStations(strUWI, "T-ODD")) arrMds.push_back(station.strMd);
  EXPECT_EQ(arrMds, (std::vector<std::string>{"100", "200", "300", "400"}));
  // The mark stands at the deepest station written, whatever the store's order; the next pass
  // finds nothing new and neither adds nor replaces a station.
  EXPECT_EQ(CFollowProgress::Text(first.arrTrajectories[0].dMark), "400.00");
  CTrajectoryImportReport second = importer.ImportTrajectories(selection, strUWI, progress);
  ASSERT_EQ(second.arrTrajectories.size(), 1u);
  EXPECT_TRUE(second.arrTrajectories[0].status.IsOk()) << second.arrTrajectories[0].status.ToString();
  arrMds.clear();
  for (const CStoredStation& station : m_pRig->ReadStations(strUWI, "T-ODD")) arrMds.push_back(station.strMd);
  EXPECT_EQ(arrMds, (std::vector<std::string>{"100", "200", "300", "400"}));
  EXPECT_EQ(CFollowProgress::Text(second.arrTrajectories[0].dMark), "400.00");
  EXPECT_EQ(second.arrTrajectories[0].nStationsAdded, 0);
  EXPECT_EQ(second.arrTrajectories[0].nStationsDeleted, 0);
  CTrajectoryImportReport third = importer.ImportTrajectories(selection, strUWI, progress);
  EXPECT_EQ(m_pRig->ReadStations(strUWI, "T-ODD").size(), 4u);
  EXPECT_EQ(third.arrTrajectories.at(0).nStationsAdded, 0);
}

// A store that caps stations in its document order (300, 100 | 200, 400), saying so or silently:
// no station cut off by a cap is skipped, and a second pass changes nothing.
TEST_P(OddDataTest, CappedStationsOutOfMdOrderAreAllStored) {
  CImportSelection selection = Selection();
  selection.arrTrajectoryUids = {"T-ODD"};
  CTrajectoryImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  for (const char* szControl : {R"({"stationCap": 2})", R"({"stationCap": 2, "answerStyle": "1.3.1.1"})",
                                R"({"stationCap": 3})"}) {
    SCOPED_TRACE(szControl);
    m_pRig->Store().SetControl(szControl);
    std::string strUWI = CImportTestRig::NewUWI("ODDCAP");
    CFollowProgress progress;
    progress.Reset("W-ODD", -1, -1);
    for (int nPass = 0; nPass < 2; ++nPass) {
      CTrajectoryImportReport report = importer.ImportTrajectories(selection, strUWI, progress);
      ASSERT_TRUE(report.AllOk()) << ::testing::PrintToString(report.ErrorLines());
      EXPECT_EQ(report.arrTrajectories.at(0).nStationsAdded, nPass == 0 ? 4 : 0);
      EXPECT_EQ(report.arrTrajectories.at(0).nStationsDeleted, 0);
    }
    std::vector<std::string> arrMds;
    for (const CStoredStation& station : m_pRig->ReadStations(strUWI, "T-ODD")) arrMds.push_back(station.strMd);
    EXPECT_EQ(arrMds, (std::vector<std::string>{"100", "200", "300", "400"}));
  }
  m_pRig->Store().SetControl("{}");
}

// A trajectory in feet that the store caps in its document order (3000, 1000 | 2000, 5000 | 4000),
// saying so or silently, asked from where the database's stations end (304.8 m; the pass asks in
// metres, the store answers in feet): every station beyond is stored once, none replaced.
TEST_P(OddDataTest, CappedStationsInFeetAskedFromTheHoldingsAreAllStored) {
  CImportSelection selection = Selection();
  selection.arrTrajectoryUids = {"T-FEETCAP"};
  CTrajectoryImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  const std::vector<std::string> arrAll{"304.8", "609.6", "914.4", "1219.2", "1524"};
  for (const char* szControl : {R"({"stationCap": 2})", R"({"stationCap": 2, "answerStyle": "1.3.1.1"})"}) {
    SCOPED_TRACE(szControl);
    std::string strUWI = CImportTestRig::NewUWI("ODDFEET");
    CFollowProgress progress;
    progress.Reset("W-ODD", -1, -1);
    m_pRig->Store().SetControl("{}");
    ASSERT_TRUE(importer.ImportTrajectories(selection, strUWI, progress).AllOk());
    m_pRig->Exec("DELETE FROM LV_DIRECTIONAL_SURVEY_POINT WHERE UWI = '" + strUWI + "' AND MEASURED_DEPTH > 400");

    m_pRig->Store().SetControl(szControl);
    int nFirstRequest = m_pRig->Store().RequestCount() + 1;
    CTrajectoryImportReport report = importer.ImportTrajectories(selection, strUWI, progress);
    ASSERT_TRUE(report.AllOk()) << ::testing::PrintToString(report.ErrorLines());
    EXPECT_EQ(report.arrTrajectories.at(0).nStationsAdded, 4);
    EXPECT_EQ(report.arrTrajectories.at(0).nStationsDeleted, 0);
    std::string strAsked = m_pRig->Store().RequestBody(nFirstRequest);
    EXPECT_NE(strAsked.find("&lt;mdMn uom=&quot;m&quot;&gt;304.80&lt;/mdMn&gt;"), std::string::npos) << strAsked;
    std::vector<std::string> arrMds;
    for (const CStoredStation& station : m_pRig->ReadStations(strUWI, "T-FEETCAP")) arrMds.push_back(station.strMd);
    EXPECT_EQ(arrMds, arrAll);
  }
  m_pRig->Store().SetControl("{}");
}

// Station values as the tables keep them: mds with many decimals cut to the md column's 2 (and
// never selected again, so later passes neither add nor replace anything); feet to metres,
// radians to degrees, a dogleg severity per 100 ft to degrees per 30 m; a unit that is no length
// refuses the trajectory with the reason and writes nothing.
TEST_P(OddDataTest, StationValuesAreKeptInTheTablesUnits) {
  struct CCase {
    const char* szUid;
    std::vector<std::string> arrMds, arrTvds, arrIncls, arrDls;
    const char* szError;
  };
  const CCase arrCases[] = {
      {"T-DECIMALS", {"3525.01", "3535.02"}, {"3525.01", "3535.02"}, {"0.5", "0.5"}, {"1", "1"}, ""},
      {"T-FEET", {"304.8", "609.6"}, {"304.8", "609.6"}, {"28.64789", "28.64789"}, {"0.98", "0.98"}, ""},
      {"T-ODDUNIT", {}, {}, {}, {}, "its md is given in \"Euc\", which cannot be converted to m"},
  };
  CTrajectoryImporter importer(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.szUid);
    CImportSelection selection = Selection();
    selection.arrTrajectoryUids = {c.szUid};
    std::string strUWI = CImportTestRig::NewUWI("ODDUNITS");
    for (int nPass = 0; nPass < 3; ++nPass) {
      CFollowProgress progress = m_pRig->FreezeProgress(selection);
      CTrajectoryImportReport report = importer.ImportTrajectories(selection, strUWI, progress);
      const CTrajectoryResult& result = report.arrTrajectories.at(0);
      if (*c.szError) {
        ASSERT_FALSE(result.status.IsOk());
        EXPECT_NE(result.status.ToString().find(c.szError), std::string::npos) << result.status.ToString();
      } else {
        ASSERT_TRUE(result.status.IsOk()) << result.status.ToString();
        EXPECT_EQ(result.nStationsAdded, nPass == 0 ? 2 : 0) << "pass " << nPass;
        EXPECT_EQ(result.nStationsDeleted, 0) << "pass " << nPass;
      }
    }
    std::vector<std::string> arrMds, arrTvds, arrIncls, arrDls;
    for (const CStoredStation& station : m_pRig->ReadStations(strUWI, c.szUid)) {
      arrMds.push_back(station.strMd);
      arrTvds.push_back(station.strTvd);
      arrIncls.push_back(station.strIncl);
      arrDls.push_back(station.strDls);
    }
    EXPECT_EQ(arrMds, c.arrMds);
    EXPECT_EQ(arrTvds, c.arrTvds);
    EXPECT_EQ(arrIncls, c.arrIncls);
    EXPECT_EQ(arrDls, c.arrDls);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, OddDataTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& row) { return DriverName(row.param); });

}  // namespace
