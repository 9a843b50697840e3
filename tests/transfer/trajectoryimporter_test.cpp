// The trajectory import against the real test store and both test databases: real Volve stations
// end to end, capped answers asked again, several trajectories each on its own mark, a store that
// grows between passes, and a write that fails half-way.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "importtestrig.h"
#include "tempdir.h"
#include "common/numberrules.h"
#include "db/numbertext.h"
#include "transfer/passprogress.h"
#include "transfer/trajectoryimporter.h"

namespace {

constexpr char kF4Well[] = "5e023a7f-1b34-4948-81ca-286bba72793b";
constexpr char kF4Wellbore[] = "dbffce7a-74d8-4443-8b7e-b937e5fede95";
constexpr char kF4Trajectory[] = "5VIRG33";

CImportSelection FixtureSelection(std::vector<std::string> arrTrajectories) {
  CImportSelection selection;
  selection.strWellUid = "W-FIX";
  selection.strWellboreUid = "WB-FIX";
  selection.arrTrajectoryUids = std::move(arrTrajectories);
  return selection;
}

std::vector<std::string> StoredMds(CImportTestRig& rig, const std::string& strUWI, const std::string& strID) {
  std::vector<std::string> arrMds;
  for (const CStoredStation& station : rig.ReadStations(strUWI, strID)) arrMds.push_back(station.strMd);
  return arrMds;
}

// The md of every station of a fixture trajectory as the store holds it now, as the table keeps them.
std::vector<std::string> StoreMds(CImportTestRig& rig, const std::string& strUid) {
  return rig.StoreStationMds("W-FIX", "WB-FIX", strUid);
}

class TrajectoryImportTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void Start(EStoreData eData) {
    m_pRig = std::make_unique<CImportTestRig>(eData, GetParam());
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    m_pImporter = std::make_unique<CTrajectoryImporter>(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile());
  }
  CTrajectoryImportReport Pass(const CImportSelection& selection) {
    CFollowProgress progress = m_pRig->FreezeProgress(selection, 0.0, m_maxTraj.ValueOr(-1.0));
    CTrajectoryImportReport report = m_pImporter->ImportTrajectories(selection, m_strUWI, progress);
    (void)m_maxTraj.Init(progress.TrajectoryMark(), 2);
    return report;
  }
  // Takes the trajectory's mark line out of the rig's settings file, so the mark reads as never
  // written (the rig writes every key at the start of its own line).
  void ForgetMark(const std::string& strTrajectoryUid) {
    const std::string strPath = m_pRig->Profile().Path();
    const std::string strPrefix = "maxTraj:" + strTrajectoryUid + "=";
    std::istringstream lines(ReadWholeFile(strPath));
    std::string strKept;
    for (std::string strLine; std::getline(lines, strLine);)
      if (strLine.rfind(strPrefix, 0) != 0) strKept += strLine + "\n";
    WriteWholeFile(strPath, strKept);
  }

  std::unique_ptr<CImportTestRig> m_pRig;
  std::unique_ptr<CTrajectoryImporter> m_pImporter;
  std::string m_strUWI = CImportTestRig::NewUWI("TRAJ");
  CNumberText m_maxTraj{"-1.00"};
};

// Real data: the 87 Volve F-4 stations (angles in rad) land as the store holds them; a second pass
// asks only for the stations from the mark on (mdMn in metres), finds nothing new and changes
// nothing.
TEST_P(TrajectoryImportTest, RealTrajectoryIsStoredWholeThenNothingIsNew) {
  Start(EStoreData::Demo);
  CImportSelection selection;
  selection.strWellUid = kF4Well;
  selection.strWellboreUid = kF4Wellbore;
  selection.arrTrajectoryUids = {std::string(" ") + kF4Trajectory + " "};

  CTrajectoryImportReport first = Pass(selection);
  ASSERT_TRUE(first.AllOk()) << ::testing::PrintToString(first.ErrorLines());
  ASSERT_EQ(first.arrTrajectories.size(), 1u);
  EXPECT_EQ(first.arrTrajectories[0].nStationsAdded, 87);
  EXPECT_EQ(first.nRequests, 1);

  CResponseDocument source = CResponseDocument::Load(SourceFile("tools/teststore/data/demo/volve/F-4/trajectory.xml"));
  m_pRig->ExpectStationsStored(m_strUWI, kF4Trajectory, source);
  EXPECT_EQ(m_pRig->ReadSurveyHeader(m_strUWI, kF4Trajectory), "|0");
  std::string strLastMd = GetNodeText(source.SelectNodes("//trajectoryStation[last()]/md").Value().at(0));
  CNumberText expectedMark;
  (void)expectedMark.Init(*CNumberRules::StoreNumber(strLastMd), 2);
  EXPECT_EQ(m_maxTraj.GetText(), expectedMark.GetText());
  EXPECT_EQ(m_pRig->Setting(kF4Well, "maxTraj"), expectedMark.GetText());
  EXPECT_EQ(m_pRig->Setting(kF4Well, std::string("maxTraj:") + kF4Trajectory), expectedMark.GetText());

  int nFirstRequest = m_pRig->Store().RequestCount();
  CTrajectoryImportReport second = Pass(selection);
  ASSERT_TRUE(second.AllOk());
  EXPECT_EQ(second.nRequests, 1);
  int nSecondRequest = m_pRig->Store().RequestCount();
  std::string strAsked = m_pRig->Store().RequestBody(nSecondRequest);
  EXPECT_NE(strAsked.find("&lt;mdMn uom=&quot;m&quot;&gt;" + expectedMark.GetText() + "&lt;/mdMn&gt;"), std::string::npos)
      << strAsked;
  // The answer carries the station at the mark, not the 87: a small part of the first answer
  // (both compressed on the wire).
  EXPECT_LT(m_pRig->Store().RequestAnswer(nSecondRequest).nBodyBytes * 5,
            m_pRig->Store().RequestAnswer(nFirstRequest).nBodyBytes);
  EXPECT_EQ(second.arrTrajectories[0].nStationsAdded, 0);
  EXPECT_EQ(second.arrTrajectories[0].nStationsDeleted, 0);
  EXPECT_EQ(m_maxTraj.GetText(), expectedMark.GetText());
  EXPECT_EQ(m_pRig->ReadStations(m_strUWI, kF4Trajectory).size(), 87u);
}

// A store that caps its answers, saying so (Result 2) or silently as 1.3.1.1 stores do: the import
// asks again from the last md received and loses no station; the repeated boundary is dropped.
TEST_P(TrajectoryImportTest, CappedAnswersAreAskedAgainFromTheLastMd) {
  Start(EStoreData::Fixtures);
  // Every cut answer is followed by the range below its deepest md, since a store that caps in
  // document order may have cut stations there; a store that cuts silently gets its ranges
  // narrowed until each answer holds fewer stations than its cap, an open range's answer too.
  const std::pair<const char*, int> arrStyles[] = {{"", 7}, {"1.3.1.1", 18}};
  for (const auto& [pszStyle, nExpectedRequests] : arrStyles) {
    SCOPED_TRACE(std::string("style '") + pszStyle + "'");
    m_strUWI = CImportTestRig::NewUWI("TRAJCAP");
    ForgetMark("T-DEEP");
    m_pRig->Store().SetControl(std::string("{\"stationCap\": 2, \"answerStyle\": \"") + pszStyle + "\"}");
    int nFirstRequest = m_pRig->Store().RequestCount() + 1;
    CTrajectoryImportReport report = Pass(FixtureSelection({"T-DEEP"}));
    ASSERT_TRUE(report.AllOk()) << ::testing::PrintToString(report.ErrorLines());
    EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-DEEP"), (std::vector<std::string>{"100", "200", "300", "400", "500"}));
    EXPECT_EQ(report.arrTrajectories[0].nStationsAdded, 5);
    EXPECT_EQ(report.nRequests, nExpectedRequests);
    EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"), "500.00");
    // On from the deepest md of the answer that cut at 400, in the unit the store gave it.
    int nFromDeepest = 0;
    for (int n = nFirstRequest; n <= m_pRig->Store().RequestCount(); ++n)
      if (m_pRig->Store().RequestBody(n).find("&lt;mdMn uom=&quot;m&quot;&gt;400&lt;/mdMn&gt;&lt;/trajectory&gt;") !=
          std::string::npos)
        ++nFromDeepest;
    EXPECT_EQ(nFromDeepest, 1);
  }
}

// A trajectory longer than the store's cap: once the mark lies past the first capped answer, the
// next pass still walks on through the capped answers to the stations added since, instead of
// stopping at the first answer that brings nothing past the mark.
TEST_P(TrajectoryImportTest, CappedAnswersBehindTheMarkLeadOnToNewStations) {
  Start(EStoreData::Fixtures);
  m_pRig->Store().SetControl("{\"stationCap\": 2}");
  CTrajectoryImportReport first = Pass(FixtureSelection({"T-DEEP"}));
  ASSERT_TRUE(first.AllOk()) << ::testing::PrintToString(first.ErrorLines());
  ASSERT_EQ(m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"), "500.00");
  m_pRig->Store().SetControl("{\"grow\": {\"stations\": 2}}");
  (void)m_pRig->FetchWhole("trajectory", "<trajectorys><trajectory uid='T-DEEP' uidWell='W-FIX' uidWellbore='WB-FIX'/></trajectorys>");
  m_pRig->Store().SetControl("{\"stationCap\": 2}");
  CTrajectoryImportReport second = Pass(FixtureSelection({"T-DEEP"}));
  ASSERT_TRUE(second.AllOk()) << ::testing::PrintToString(second.ErrorLines());
  EXPECT_EQ(second.arrTrajectories[0].nStationsAdded, 2);
  EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-DEEP"),
            (std::vector<std::string>{"100", "200", "300", "400", "500", "600", "700"}));
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"), "700.00");
}

// A store that ignores mdMn sends the whole trajectory to a pass that asks from the mark: the
// stations at and below the mark are not written again, the new ones are written once.
TEST_P(TrajectoryImportTest, StoreThatIgnoresTheMarkStillGetsEachStationOnce) {
  Start(EStoreData::Fixtures);
  ASSERT_TRUE(Pass(FixtureSelection({"T-DEEP"})).AllOk());
  m_pRig->Store().SetControl(R"({"grow": {"stations": 2}})");
  (void)m_pRig->FetchWhole("trajectory", "<trajectorys><trajectory uid='T-DEEP' uidWell='W-FIX' uidWellbore='WB-FIX'/></trajectorys>");
  m_pRig->Store().SetControl(R"({"stationRange": "ignored"})");
  for (int nPass = 0; nPass < 2; ++nPass) {
    SCOPED_TRACE(nPass);
    CTrajectoryImportReport report = Pass(FixtureSelection({"T-DEEP"}));
    ASSERT_TRUE(report.AllOk()) << ::testing::PrintToString(report.ErrorLines());
    EXPECT_EQ(report.nRequests, 1);
    EXPECT_EQ(report.arrTrajectories[0].nStationsAdded, nPass == 0 ? 2 : 0);
    EXPECT_EQ(report.arrTrajectories[0].nStationsDeleted, 0);
  }
  m_pRig->Store().SetControl("{}");
  EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-DEEP"), StoreMds(*m_pRig, "T-DEEP"));
  EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-DEEP").back(), "700");
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"), "700.00");
}

// Two ticked trajectories, the first one deeper, on a store that grows between passes and caps its
// answers: after the passes every station of both is stored exactly once, the shallower one's new
// stations included; "maxTraj" is the deepest trajectory mark.
TEST_P(TrajectoryImportTest, GrowingStoreEndsWithExactlyItsStationsForEachTrajectory) {
  Start(EStoreData::Fixtures);
  CImportSelection selection = FixtureSelection({"T-DEEP", "T-SHALLOW"});
  for (int nPass = 0; nPass < 4; ++nPass) {
    m_pRig->Store().SetControl(nPass == 0 ? "{\"stationCap\": 3}" : "{\"stationCap\": 3, \"grow\": {\"stations\": 2}}");
    CTrajectoryImportReport report = Pass(selection);
    ASSERT_TRUE(report.AllOk()) << ::testing::PrintToString(report.ErrorLines());
  }
  m_pRig->Store().SetControl("{}");
  CTrajectoryImportReport last = Pass(selection);
  ASSERT_TRUE(last.AllOk());
  for (const char* pszUid : {"T-DEEP", "T-SHALLOW"}) {
    SCOPED_TRACE(pszUid);
    std::vector<std::string> arrStore = StoreMds(*m_pRig, pszUid);
    EXPECT_GT(arrStore.size(), 5u);
    EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, pszUid), arrStore);
    EXPECT_EQ(m_pRig->Setting("W-FIX", std::string("maxTraj:") + pszUid) , [&] {
      CNumberText mark;
      (void)mark.Init(*CNumberRules::StoreNumber(arrStore.back()), 2);
      return mark.GetText();
    }());
  }
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj"), m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"));
  EXPECT_EQ(m_maxTraj.GetText(), m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"));
}

// A database that refuses a station half-way: the reason is reported, the mark stays, and the next
// pass replaces the stations the failed one left and completes the trajectory.
TEST_P(TrajectoryImportTest, FailedWriteKeepsTheMarkAndTheNextPassCompletes) {
  Start(EStoreData::Fixtures);
  m_pRig->RefuseWrites("q_refuse_station", "INSERT", "LV_DIRECTIONAL_SURVEY_POINT",
                       "NEW.UWI = '" + m_strUWI + "' AND NEW.MEASURED_DEPTH > 300");
  CTrajectoryImportReport failed = Pass(FixtureSelection({"T-DEEP", "T-SHALLOW"}));
  m_pRig->AllowWrites("q_refuse_station", "LV_DIRECTIONAL_SURVEY_POINT");
  ASSERT_EQ(failed.arrTrajectories.size(), 2u);
  EXPECT_FALSE(failed.arrTrajectories[0].status.IsOk());
  EXPECT_NE(failed.ErrorLines().at(0).find("refused by the test"), std::string::npos)
      << failed.ErrorLines().at(0);
  EXPECT_EQ(failed.arrTrajectories[0].nStationsAdded, 3);
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"), "<missing>");
  EXPECT_TRUE(failed.arrTrajectories[1].status.IsOk());
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj"), "250.00");

  CTrajectoryImportReport next = Pass(FixtureSelection({"T-DEEP", "T-SHALLOW"}));
  ASSERT_TRUE(next.AllOk()) << ::testing::PrintToString(next.ErrorLines());
  EXPECT_EQ(next.arrTrajectories[0].nStationsDeleted, 3);
  EXPECT_EQ(next.arrTrajectories[0].nStationsAdded, 5);
  EXPECT_EQ(next.arrTrajectories[1].nStationsAdded, 0);
  EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-DEEP"), (std::vector<std::string>{"100", "200", "300", "400", "500"}));
  EXPECT_EQ(m_pRig->ReadSurveyHeader(m_strUWI, "T-DEEP"), "Fixture Surveys|12.5");
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj"), "500.00");
}

// Stop between two answers of a capped trajectory: a capped store's answers need not come in md
// order, so what was fetched is not written; the trajectory keeps its stations and mark, the next
// trajectory is not begun, and the next pass stores the whole trajectory. The progress told after
// each answer counts the trajectory's stations fetched so far.
TEST_P(TrajectoryImportTest, StopBetweenAnswersWritesNothingOfThatTrajectoryAndTheNextPassCompletes) {
  Start(EStoreData::Fixtures);
  m_pRig->Store().SetControl("{\"stationCap\": 2}");
  std::vector<CPassProgress> arrTold;
  CPassHooks hooks;
  hooks.onProgress = [&](const CPassProgress& progress) { arrTold.push_back(progress); };
  hooks.shouldStop = [&] { return arrTold.size() >= 2; };
  m_pImporter->SetHooks(hooks);
  CTrajectoryImportReport stopped = Pass(FixtureSelection({"T-DEEP", "T-SHALLOW"}));

  EXPECT_TRUE(stopped.bStoppedOnRequest);
  EXPECT_TRUE(stopped.AllOk()) << ::testing::PrintToString(stopped.ErrorLines());
  ASSERT_EQ(stopped.arrTrajectories.size(), 1u) << "the next trajectory is not begun";
  EXPECT_TRUE(stopped.arrTrajectories[0].bStoppedOnRequest);
  EXPECT_EQ(stopped.arrTrajectories[0].nStationsAdded, 0);
  EXPECT_TRUE(StoredMds(*m_pRig, m_strUWI, "T-DEEP").empty());
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"), "<missing>");
  ASSERT_EQ(arrTold.size(), 2u);
  EXPECT_EQ(arrTold[0].eObject, CPassProgress::EObject::Trajectory);
  EXPECT_EQ(arrTold[0].Text(), "trajectory T-DEEP: 2 stations");
  EXPECT_GE(arrTold[1].nCount, arrTold[0].nCount);

  m_pImporter->SetHooks({});
  CTrajectoryImportReport next = Pass(FixtureSelection({"T-DEEP", "T-SHALLOW"}));
  ASSERT_TRUE(next.AllOk()) << ::testing::PrintToString(next.ErrorLines());
  EXPECT_FALSE(next.bStoppedOnRequest);
  EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-DEEP"), (std::vector<std::string>{"100", "200", "300", "400", "500"}));
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj"), "500.00");
}

// A request the store does not answer is that trajectory's error, with the reason; the others go on.
TEST_P(TrajectoryImportTest, StoreFailureIsReportedAndTheOtherTrajectoriesGoOn) {
  Start(EStoreData::Fixtures);
  struct CCase {
    const char* pszFault;
    const char* pszReason;
  };
  const CCase arrCases[] = {
      {"{\"kind\": \"malformed\"}", "the answer is not XML"},
      {"{\"kind\": \"status\", \"status\": 503}", "HTTP status 503"},
  };
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.pszFault);
    m_strUWI = CImportTestRig::NewUWI("TRAJFAIL");
    for (const char* pszUid : {"T-DEEP", "T-SHALLOW"})
      ForgetMark(pszUid);
    m_pRig->Store().SetControl(std::string("{\"fault\": ") + c.pszFault + ", \"faultCount\": 1}");
    CTrajectoryImportReport report = Pass(FixtureSelection({"T-DEEP", "T-SHALLOW"}));
    ASSERT_EQ(report.arrTrajectories.size(), 2u);
    EXPECT_FALSE(report.arrTrajectories[0].status.IsOk());
    ASSERT_EQ(report.ErrorLines().size(), 1u);
    EXPECT_NE(report.ErrorLines()[0].find(c.pszReason), std::string::npos) << report.ErrorLines()[0];
    EXPECT_EQ(report.arrTrajectories[0].nStationsAdded, 0);
    EXPECT_TRUE(report.arrTrajectories[1].status.IsOk());
    EXPECT_TRUE(StoredMds(*m_pRig, m_strUWI, "T-DEEP").empty());
    EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-SHALLOW").size(), 5u);
    EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"), "<missing>");
  }
}

// The operator's moves that leave a mark standing ahead of what the database well holds: the same
// store well into another database well, and a settings file whose marks stand ahead of the
// database (copied or edited). Each ends with the survey holding every station of the store, and
// the report says where the pass started. A mark typed in the window (reset to -1) is a choice:
// every trajectory starts over, nothing said.
TEST_P(TrajectoryImportTest, TargetThatHoldsLessThanTheMarkGetsTheMissingStations) {
  Start(EStoreData::Fixtures);
  CImportSelection selection = FixtureSelection({"T-DEEP", "T-SHALLOW"});
  ASSERT_TRUE(Pass(selection).AllOk());
  const std::vector<std::string> arrDeep{"100", "200", "300", "400", "500"};

  SCOPED_TRACE("another database well");
  m_strUWI = CImportTestRig::NewUWI("TRAJOTHER");
  CTrajectoryImportReport other = Pass(selection);
  ASSERT_TRUE(other.AllOk()) << ::testing::PrintToString(other.ErrorLines());
  EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-DEEP"), arrDeep);
  EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-SHALLOW").size(), 5u);
  ASSERT_EQ(other.arrTrajectories[0].arrLines.size(), 1u);
  EXPECT_EQ(other.arrTrajectories[0].arrLines[0],
            "Trajectory T-DEEP holds no stations in the database well; this pass fetches it from its start, not "
            "from the mark 500.00.");

  SCOPED_TRACE("settings file ahead of the database");
  m_pRig->Exec("DELETE FROM LV_DIRECTIONAL_SURVEY_POINT WHERE UWI = '" + m_strUWI + "' AND DIR_SURVEY_ID = 'T-DEEP' AND MEASURED_DEPTH > 200");
  ASSERT_TRUE(m_pRig->Profile().WriteProfileString("W-FIX", "maxTraj:T-DEEP", "9000.00").IsOk());
  CTrajectoryImportReport ahead = Pass(selection);
  ASSERT_TRUE(ahead.AllOk()) << ::testing::PrintToString(ahead.ErrorLines());
  EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-DEEP"), arrDeep);
  EXPECT_EQ(ahead.arrTrajectories[0].nStationsAdded, 3);
  EXPECT_EQ(ahead.arrTrajectories[0].nStationsDeleted, 0);
  EXPECT_EQ(ahead.arrTrajectories[0].arrLines,
            (std::vector<std::string>{"Trajectory T-DEEP holds stations only up to 200.00 in the database well; this "
                                      "pass fetches it from there, not from the mark 9000.00."}));
  EXPECT_EQ(m_pRig->Setting("W-FIX", "maxTraj:T-DEEP"), "500.00");
  EXPECT_TRUE(ahead.arrTrajectories[1].arrLines.empty());

  SCOPED_TRACE("mark reset to -1 in the window");
  CFollowProgress progress = m_pRig->FreezeProgress(selection, 0.0, -1.0);
  progress.NoteOperatorChoice(m_pRig->Profile());
  ASSERT_TRUE(progress.TrajectoryMarkChosen());
  CTrajectoryImportReport reset = m_pImporter->ImportTrajectories(selection, m_strUWI, progress);
  ASSERT_TRUE(reset.AllOk()) << ::testing::PrintToString(reset.ErrorLines());
  for (const CTrajectoryResult& result : reset.arrTrajectories) {
    EXPECT_EQ(result.nStationsDeleted, 5) << result.strUid;
    EXPECT_EQ(result.nStationsAdded, 5) << result.strUid;
    EXPECT_TRUE(result.arrLines.empty()) << result.strUid;
  }
  EXPECT_EQ(StoredMds(*m_pRig, m_strUWI, "T-DEEP"), arrDeep);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TrajectoryImportTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& param) { return DriverName(param.param); });

}  // namespace
