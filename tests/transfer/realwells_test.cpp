// Real wells, which carry no API number (the Volve well NO 15/9-F-4 as a real WITSML 1.4.1.1
// store exported it, and the Teapot Dome well 62-TpX-11), served by the test store exactly as the
// documents are and followed as an operator follows them: the data tree listed and everything
// under the first wellbore ticked, the selection frozen by the window's rules and saved, a first
// pass by quorvel-cli pass and a second by quorvel-cli sync, into both test databases. Afterwards
// the database holds what the documents hold: every station and sample once, each curve's unit,
// the well header and rig owner where a rig is ticked, and the marks where the data ends. Then the
// demo's own pairings: Teapot Dome into the demo database's well of the same UWI, and the well the
// demo store grows while the demo runs into its partner Fir.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "childprocess.h"
#include "importtestrig.h"
#include "common/numberrules.h"
#include "db/numbertext.h"
#include "db/wellset.h"
#include "transfer/selectionfile.h"
#include "transfer/selectionrules.h"
#include "transfer/updateobject.h"
#include "witsml/datatreelister.h"
#include "witsml/storeanswers.h"
#include "witsml/wellobj.h"

namespace {

struct CRealWell {
  const char* pszName;
  const char* pszUid;
  const char* pszFolder;          // the documents, below tools/teststore/data/demo
  const char* pszTrajectoryFile;  // "" when the well has no trajectory
  const char* pszLogFile;
  const char* pszRigFile;  // "" when the well has no rig
  double dMetresPerUnit;   // of the log's index
};

const CRealWell kVolveF4{"VolveF4", "5e023a7f-1b34-4948-81ca-286bba72793b", "volve/F-4", "trajectory.xml",
                         "log_depth_ReamData.xml", "rig.xml", 1.0};
const CRealWell kTeapotDome{"TeapotDome", "490251090200", "pds-teapot-dome", "", "log_depth.xml", "", 0.3048};

CResponseDocument Document(const CRealWell& well, const std::string& strFile) {
  std::string strPath = std::string("tools/teststore/data/demo/") + well.pszFolder + "/" + strFile;
  return CResponseDocument::Load(SourceFile(strPath));
}

// The text of the first element pszPath selects in document; "" when there is none.
std::string TextAt(const CResponseDocument& document, const char* pszPath) {
  CResult<CNodeList> nodes = document.SelectNodes(pszPath);
  return nodes.IsOk() && !nodes.Value().empty() ? GetNodeText(nodes.Value().front()) : "";
}

std::string TwoDecimals(const std::string& strNumber) {
  CNumberText text;
  (void)text.Init(CNumberRules::StoreNumber(strNumber).value_or(-1), 2);
  return text.GetText();
}

class RealWellFixture : public ::testing::Test {
 protected:
  void StartRig(EDriver eDriver) {
    m_eDriver = eDriver;
    m_pRig = std::make_unique<CImportTestRig>(EStoreData::Demo, eDriver);
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    ASSERT_EQ(m_pRig->Session().Connect().eResult, EConnectResult::WellsListed);
  }

  // The store well as listed, its data tree with the first wellbore and everything under it
  // ticked, frozen by the window's rules and saved as Save Selection saves it. Returns the ticked
  // curves' mnemonics.
  std::vector<std::string> TickEverythingAndSave(const CRealWell& real, const std::string& strSelection) {
    const CWellObj* pWell = nullptr;
    for (const CWellObj& well : m_pRig->Session().Wells())
      if (well.uid == real.pszUid) pWell = &well;
    EXPECT_NE(pWell, nullptr);
    if (pWell == nullptr) return {};
    EXPECT_TRUE(pWell->numAPI.empty()) << "the document is served as it is, without an API number";
    CDataTreeLister lister(m_pRig->Session());
    CDataTreeNode tree = lister.ListWellData(*pWell);
    EXPECT_TRUE(lister.Problems().empty());
    EXPECT_EQ(tree.strText, pWell->name + " API#: ") << "the tree's text stays";
    EXPECT_FALSE(tree.arrChildren.empty());
    if (tree.arrChildren.empty()) return {};
    std::vector<std::string> arrMnemonics;
    CDataTreeNode& wellbore = tree.arrChildren.front();
    wellbore.bTicked = true;
    for (CDataTreeNode& item : wellbore.arrChildren) {
      item.bTicked = true;
      for (CDataTreeNode& curve : item.arrChildren) {
        curve.bTicked = true;
        arrMnemonics.push_back(curve.strMnemonic);
      }
    }
    CUpdateObject update;
    CSelectionCheck check = CSelectionRules::CheckSelection(&tree, pWell, -1, -1, update);
    EXPECT_TRUE(check.bUsable) << ::testing::PrintToString(check.arrMessages);
    EXPECT_FALSE(update.m_strLogUid.empty());
    EXPECT_EQ(update.m_strRigUid.empty(), real.pszRigFile[0] == '\0');
    EXPECT_EQ(update.m_arrTrajectoryUids.empty(), real.pszTrajectoryFile[0] == '\0');
    EXPECT_TRUE(CSelectionFile::FromTree(tree).Save(strSelection).IsOk());
    return arrMnemonics;
  }

  // quorvel-cli COMMAND with the store, the settings file of the rig, and the database login.
  CProgramRun Cli(const std::string& strCommand, const CRealWell& real, const std::string& strUWI,
                  const std::string& strDSN, const std::string& strSelection, std::vector<std::string> arrExtra = {}) {
    bool bSQLite = m_eDriver == EDriver::SQLite;
    CChildOptions options;
    options.arrEnv = {"QUORVEL_STORE_PASSWORD=demo",
                      "QUORVEL_DB_USER=" + (bSQLite ? std::string("lithovar") : CDbTestEnvironment::PgUser()),
                      "QUORVEL_DB_PASSWORD=" + (bSQLite ? std::string("any") : CDbTestEnvironment::PgPassword()),
                      "QUORVEL_DDE_DIR=" + m_dir.File("dde"), "XDG_RUNTIME_DIR=" + m_dir.Path().string(),
                      "XDG_STATE_HOME=" + m_dir.File("state")};  // sync's transfer log stays in the test's folder
    options.strWorkDir = m_dir.Path().string();
    std::vector<std::string> arrArgs = {BinPath("quorvel-cli"), "--ini", m_pRig->Profile().Path(), "--server",
                                        m_pRig->Store().Server(), "--ca-bundle", m_pRig->Store().CaFile(),
                                        "--user", "demo", strCommand, "--well", real.pszUid, "--uwi", strUWI,
                                        "--dsn", strDSN, "--selection", strSelection};
    arrArgs.insert(arrArgs.end(), arrExtra.begin(), arrExtra.end());
    return RunProgram(arrArgs, options);
  }

  // Two passes, the first by quorvel-cli pass and the second by quorvel-cli sync; the second finds
  // nothing new.
  void FollowOverTwoPasses(const CRealWell& real, const std::string& strUWI, const std::string& strDSN,
                           const std::string& strSelection) {
    CProgramRun first = Cli("pass", real, strUWI, strDSN, strSelection);
    ASSERT_EQ(first.nExitCode, 0) << first.strOut << first.strErr;
    EXPECT_EQ(first.strOut.find("Failed"), std::string::npos) << first.strOut;
    CProgramRun second = Cli("sync", real, strUWI, strDSN, strSelection, {"--once", "--interval-seconds", "0"});
    ASSERT_EQ(second.nExitCode, 0) << second.strOut << second.strErr;
    EXPECT_NE(second.strOut.find(std::string(real.pszUid) + " " + strUWI + ": 0 stations added, 0 samples written, "
                                                                       "0 rows skipped, 0 failures"),
              std::string::npos)
        << second.strOut << second.strErr;
  }

  // The database well strUWI holds what the well's documents hold.
  void ExpectDatabaseHoldsTheDocuments(const CRealWell& real, const std::string& strUWI,
                                       const std::vector<std::string>& arrMnemonics) {
    CResponseDocument log = Document(real, real.pszLogFile);
    m_pRig->ExpectCurvesStored(strUWI, ExpectedCurves(log, arrMnemonics, real.dMetresPerUnit));
    CResult<CNodeList> curveInfos = log.SelectNodes("//log/logCurveInfo");
    ASSERT_TRUE(curveInfos.IsOk());
    for (const std::string& strMnemonic : arrMnemonics) {
      std::string strUnit = "<not in the document>";
      for (pugi::xml_node info : curveInfos.Value())
        if (GetNodeText(info.child("mnemonic")) == strMnemonic) strUnit = GetNodeText(info.child("unit"));
      EXPECT_EQ(m_pRig->ReadCurve(strUWI, strMnemonic).strUnits, strUnit) << strMnemonic;
    }
    EXPECT_EQ(m_pRig->Setting(real.pszUid, "maxLog"), TwoDecimals(TextAt(log, "//log/endIndex")));

    if (real.pszTrajectoryFile[0] != '\0') {
      CResponseDocument trajectory = Document(real, real.pszTrajectoryFile);
      CResult<CNodeList> stations = trajectory.SelectNodes("//trajectory/trajectoryStation/md");
      ASSERT_TRUE(stations.IsOk() && !stations.Value().empty());
      std::string strDeepest = GetNodeText(stations.Value().front());
      for (pugi::xml_node md : stations.Value())
        if (CNumberRules::StoreNumber(GetNodeText(md)) > CNumberRules::StoreNumber(strDeepest))
          strDeepest = GetNodeText(md);
      std::string strTrajectory = trajectory.SelectNodes("//trajectory").Value().at(0).attribute("uid").value();
      m_pRig->ExpectStationsStored(strUWI, strTrajectory, trajectory);
      EXPECT_EQ(m_pRig->Setting(real.pszUid, "maxTraj"), TwoDecimals(strDeepest));
    }

    CWellSet row;
    row.m_pDatabase = &m_pRig->Database();
    row.FilterByUWI(strUWI);
    ASSERT_TRUE(row.Open().IsOk());
    ASSERT_FALSE(row.IsEOF());
    if (real.pszRigFile[0] != '\0') {
      // A ticked rig: the header of the store well and the rig's owner.
      std::vector<CWellObj> arrWells = ParseWells(Document(real, "well.xml"));
      ASSERT_EQ(arrWells.size(), 1u);
      EXPECT_EQ(row.m_strCountry, arrWells[0].country);
      EXPECT_EQ(row.m_strProvinceState, arrWells[0].state);
      EXPECT_EQ(row.m_strOperator, arrWells[0].operator_);
      EXPECT_EQ(row.m_strWellStatus, arrWells[0].statusWell);
      EXPECT_EQ(row.m_strSurfaceLocation, arrWells[0].wellLocation);
      EXPECT_EQ(row.m_strAgent, TextAt(Document(real, real.pszRigFile), "//rig/owner"));
    }
    EXPECT_EQ(m_pRig->Setting(real.pszUid, "BHA"), "20.00") << "written as Start writes it";
  }

  EDriver m_eDriver = EDriver::SQLite;
  CTempDir m_dir;
  std::unique_ptr<CImportTestRig> m_pRig;
};

class RealWellTest : public RealWellFixture,
                     public ::testing::WithParamInterface<std::tuple<EDriver, CRealWell>> {};

TEST_P(RealWellTest, FollowedOverTwoPassesTheDatabaseHoldsTheDocumentsData) {
  const auto& [eDriver, real] = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartRig(eDriver));
  std::string strSelection = m_dir.File("real.wst");
  std::vector<std::string> arrMnemonics = TickEverythingAndSave(real, strSelection);
  ASSERT_FALSE(arrMnemonics.empty());
  std::string strUWI = CImportTestRig::NewUWI("REAL");
  m_pRig->Exec("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES ('" + strUWI + "', 'Real well')");
  ASSERT_NO_FATAL_FAILURE(FollowOverTwoPasses(real, strUWI, CDbTestEnvironment::DSN(eDriver), strSelection));
  ExpectDatabaseHoldsTheDocuments(real, strUWI, arrMnemonics);
}

INSTANTIATE_TEST_SUITE_P(Wells, RealWellTest,
                         ::testing::Combine(::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                                            ::testing::Values(kVolveF4, kTeapotDome)),
                         [](const ::testing::TestParamInfo<std::tuple<EDriver, CRealWell>>& row) {
                           return DriverName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).pszName;
                         });

// The demo (scripts/run.sh) pairs the Teapot Dome store well with the demo database's well of the
// same UWI: the demo database as tools/db/demodb.py makes it, and the demo store's documents.
TEST_F(RealWellFixture, DemoFollowsTeapotDomeIntoItsDatabaseWell) {
  ASSERT_NO_FATAL_FAILURE(StartRig(EDriver::SQLite));
  CProgramRun made = RunProgram({"python3", std::string(QUORVEL_SOURCE_DIR) + "/tools/db/demodb.py", "--db",
                                 m_dir.File("demo.db"), "--dsn", "Lithovar Demo"});
  ASSERT_EQ(made.nExitCode, 0) << made.strOut << made.strErr;
  auto pDemo = std::make_unique<CDynaDatabase>();
  CResult<bool> open =
      pDemo->Open("Lithovar Demo", false, false, CDynaDatabase::BuildConnectString("lithovar", "any"), false);
  ASSERT_TRUE(open.IsOk() && open.Value()) << open.Status().ToString();
  m_pRig->UseDatabase(std::move(pDemo));

  std::string strSelection = m_dir.File("elm.wst");
  std::vector<std::string> arrMnemonics = TickEverythingAndSave(kTeapotDome, strSelection);
  ASSERT_FALSE(arrMnemonics.empty());
  ASSERT_NO_FATAL_FAILURE(FollowOverTwoPasses(kTeapotDome, "62-TpX-11", "Lithovar Demo", strSelection));
  ExpectDatabaseHoldsTheDocuments(kTeapotDome, "62-TpX-11", arrMnemonics);
}

// The demo's growing well (scripts/run.sh): the store grows NO 15/9-F-4 by the clock, the demo
// database holds its partner Fir (15/9-F-4), and the selection the manual names is loaded. A pass
// a few seconds after the first brings the rows and stations that arrived in between, each once,
// on top of the first pass's: the database then holds the start of what the store holds.
TEST_F(RealWellFixture, DemoGrowingWellBringsNewRowsAndStationsOnTheSecondPass) {
  ASSERT_NO_FATAL_FAILURE(StartRig(EDriver::SQLite));
  CProgramRun made = RunProgram({"python3", std::string(QUORVEL_SOURCE_DIR) + "/tools/db/demodb.py", "--db",
                                 m_dir.File("demo.db"), "--dsn", "Lithovar Demo"});
  ASSERT_EQ(made.nExitCode, 0) << made.strOut << made.strErr;
  auto pDemo = std::make_unique<CDynaDatabase>();
  CResult<bool> open =
      pDemo->Open("Lithovar Demo", false, false, CDynaDatabase::BuildConnectString("lithovar", "any"), false);
  ASSERT_TRUE(open.IsOk() && open.Value()) << open.Status().ToString();
  m_pRig->UseDatabase(std::move(pDemo));

  const std::string strUWI = "15/9-F-4";
  const std::string strWellbore = "dbffce7a-74d8-4443-8b7e-b937e5fede95";
  const std::string strSelection = std::string(QUORVEL_SOURCE_DIR) + "/scripts/demo/volve-f4.wst";
  m_pRig->Store().SetControl(std::string(R"({"growByTime": {"well": ")") + kVolveF4.pszUid +
                             R"(", "rowSeconds": 0.5, "stationSeconds": 1, "depthStep": 0.5}})");
  CProgramRun first = Cli("pass", kVolveF4, strUWI, "Lithovar Demo", strSelection);
  ASSERT_EQ(first.nExitCode, 0) << first.strOut << first.strErr;
  size_t nFirstStations = m_pRig->ReadStations(strUWI, "5VIRG33").size();
  size_t nFirstSamples = m_pRig->ReadCurve(strUWI, "HKLD_AVG").arrSamples.size();
  EXPECT_GE(nFirstStations, 87u);
  EXPECT_GE(nFirstSamples, 5u);

  std::this_thread::sleep_for(std::chrono::seconds(3));
  CProgramRun second = Cli("pass", kVolveF4, strUWI, "Lithovar Demo", strSelection);
  ASSERT_EQ(second.nExitCode, 0) << second.strOut << second.strErr;
  m_pRig->Store().SetControl("{}");  // the store stays as the passes left it while it is read below

  std::vector<std::string> arrStored;
  for (const CStoredStation& station : m_pRig->ReadStations(strUWI, "5VIRG33")) arrStored.push_back(station.strMd);
  std::vector<std::string> arrStore = m_pRig->StoreStationMds(kVolveF4.pszUid, strWellbore, "5VIRG33");
  EXPECT_GE(arrStored.size(), nFirstStations + 2) << "a station a second for three seconds";
  ASSERT_LE(arrStored.size(), arrStore.size());
  EXPECT_EQ(arrStored, std::vector<std::string>(arrStore.begin(), arrStore.begin() + arrStored.size()));

  for (const char* pszCurve : {"HKLD_AVG", "MWIN"}) {
    SCOPED_TRACE(pszCurve);
    std::vector<std::pair<double, double>> arrSamples = m_pRig->ReadCurve(strUWI, pszCurve).arrSamples;
    std::vector<std::pair<double, double>> arrInStore =
        m_pRig->StoreSamples(kVolveF4.pszUid, strWellbore, "48VIRG33", pszCurve, 1.0);
    EXPECT_GE(arrSamples.size(), nFirstSamples + 4) << "a row every half second for three seconds";
    ASSERT_LE(arrSamples.size(), arrInStore.size());
    arrInStore.resize(arrSamples.size());
    EXPECT_EQ(arrSamples, arrInStore);
  }
}

}  // namespace
