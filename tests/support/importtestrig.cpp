/*
 * Implements the import test rig. The constructors choose the store: the test store process with
 * demo or fixture data, a folder a test wrote, or the ETP peer's SOAP side. Start then builds the
 * settings, the store stack, the query and the database connection in that order. It sets m_bReady
 * only when every step succeeds; otherwise m_strProblem holds the reason. Readers open record sets
 * on the rig's database, and the Store* helpers fetch whole documents and reshape them the way the
 * tables keep them, so tests can compare the two. The Expect* helpers report through gtest instead
 * of returning results.
 */
#include "importtestrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>

#include "db/digitalcurveset.h"
#include "db/dirsurveypointset.h"
#include "db/dirsurveyset.h"
#include "db/numbertext.h"
#include "db/xybinary.h"
#include "common/numberrules.h"
#include "transfer/logdataanswer.h"
#include "transfer/wellsettings.h"

CImportTestRig::CImportTestRig(EStoreData eData, EDriver eDriver,
                               const std::function<void(CStoreSettings&)>& adjustSettings)
    : m_eDriver(eDriver) {
  // Demo data passes no store arguments. Fixtures points the store at the fixtures folder under
  // the source tree.
  std::vector<std::string> arrArgs;
  if (eData == EStoreData::Fixtures)
    arrArgs = {"--data", std::string(QUORVEL_SOURCE_DIR) + "/tools/teststore/data/fixtures"};
  Start(arrArgs, adjustSettings);
}

CImportTestRig::CImportTestRig(const std::string& strDataDir, EDriver eDriver) : m_eDriver(eDriver) {
  Start({"--data", strDataDir}, {});
}

CImportTestRig::CImportTestRig(EDriver eDriver, const std::vector<std::string>& arrPeerArgs) : m_eDriver(eDriver) {
  // When the peer fails to start, Start is never called, so IsReady stays false and Problem gives
  // the peer's start error.
  m_pPeer = std::make_unique<CEtpPeerProcess>(arrPeerArgs);
  if (!m_pPeer->IsRunning()) {
    m_strProblem = m_pPeer->StartError();
    return;
  }
  Start({}, {});
}

void CImportTestRig::Start(const std::vector<std::string>& arrArgs,
                           const std::function<void(CStoreSettings&)>& adjustSettings) {
  // The profile path is set before any early return, so Profile() and Setting() use the private
  // folder even when the rig is not ready.
  m_profile.SetPath(m_dir.File("LITHOVAR32.INI"));
  // With a peer, its SOAP side serves as the store, so no separate test store process is started.
  if (!m_pPeer) {
    m_pStore = std::make_unique<CTestStoreProcess>("teststore.py", arrArgs);
    if (!m_pStore->IsRunning()) {
      m_strProblem = m_pStore->StartError();
      return;
    }
  }
  // Store() resolves to the peer's SOAP side or to m_pStore, so this line must follow the store's
  // creation. The settings trust that store's CA file.
  m_settings.strCaBundle = Store().CaFile();
  m_settings.nConnectTimeoutSeconds = 10;
  m_settings.nStallTimeoutSeconds = 60;
  m_settings.strTransportLogPath = m_dir.File("witlog.txt");
  // adjustSettings runs after the defaults above, so its values override them, and before the
  // stack is built from the settings.
  if (adjustSettings) adjustSettings(m_settings);
  m_pStack = std::make_unique<CStoreStack>(m_settings);
  (void)m_pStack->Session().SetServer(Store().Server());
  m_pStack->Session().SetCredentials("demo", "demo");
  m_pQuery = std::make_unique<CSessionStoreQuery>(m_pStack->Session());
  // The database is connected last. A failure here leaves the stack and query built, but the rig
  // stays not ready.
  m_pDatabase = CDbTestEnvironment::Connect(m_eDriver);
  if (!m_pDatabase) {
    m_strProblem = "no database connection";
    return;
  }
  m_bReady = true;
}

CImportTestRig::~CImportTestRig() = default;

std::string CImportTestRig::NewUWI(const std::string& strStem) {
  // The counter is shared by every rig in the process. For example, stem "W" gives "W-1" and then
  // "W-2".
  static std::atomic<int> s_nNext{1};
  return strStem + "-" + std::to_string(s_nNext++);
}

// Rows come back ordered by MEASURED_DEPTH. An open failure records a test failure and returns an
// empty list. A failing MoveNext ends the loop with the rows read so far.
std::vector<CStoredStation> CImportTestRig::ReadStations(const std::string& strUWI, const std::string& strSurveyID) {
  std::vector<CStoredStation> arrStations;
  CDirSurveyPointSet set;
  set.m_pDatabase = m_pDatabase.get();
  set.FilterBySurvey(strUWI, strSurveyID);
  set.m_strSort = "MEASURED_DEPTH";
  CStatus status = set.Open();
  EXPECT_TRUE(status.IsOk()) << status.ToString();
  while (status.IsOk() && !set.IsEOF()) {
    // The fields are listed in the member order of CStoredStation: md, tvd, inclination, azimuth,
    // north, east, dogleg, vertical section, alignment.
    arrStations.push_back({set.m_numMeasuredDepth.GetText(), set.m_numTVDepth.GetText(),
                           set.m_numDeviationAngle.GetText(), set.m_numDeviationAzimuth.GetText(),
                           set.m_numDeviationN.GetText(), set.m_numDeviationE.GetText(),
                           set.m_numDogLegServerity.GetText(), set.m_numVerticalSection.GetText(),
                           set.m_strAlignment});
    status = set.MoveNext();
  }
  return arrStations;
}

std::string CImportTestRig::ReadSurveyHeader(const std::string& strUWI, const std::string& strSurveyID) {
  CDirSurveySet set;
  set.m_pDatabase = m_pDatabase.get();
  set.FilterByKey(strUWI, strSurveyID);
  CStatus status = set.Open();
  EXPECT_TRUE(status.IsOk()) << status.ToString();
  // An empty string covers both a failed open and a missing row.
  if (!status.IsOk() || set.IsEOF()) return "";
  return set.m_strSurveyCompany + "|" + set.m_numVertSectionPlane.GetText();
}

CStoredCurve CImportTestRig::ReadCurve(const std::string& strUWI, const std::string& strID) {
  CStoredCurve curve;
  CDigitalCurveSet set;
  set.m_pDatabase = m_pDatabase.get();
  set.FilterByKey(strUWI, strID);
  CStatus status = set.Open();
  EXPECT_TRUE(status.IsOk()) << status.ToString();
  // A missing row leaves bFound false and both sample and byte lists empty.
  if (!status.IsOk() || set.IsEOF()) return curve;
  curve.bFound = true;
  curve.strUnits = set.m_strUnits;
  curve.strDepthUnits = set.m_strDepthUnits;
  curve.strNullValue = set.m_numNullValue.GetText();
  // The null state of DIGITS is kept separately, because a null column and an empty block both
  // give no samples.
  curve.bDigitsNull = set.IsFieldNull(&set.m_xyDigits);
  for (int i = 0; i < set.m_xyDigits.GetCount(); ++i)
    curve.arrSamples.emplace_back(set.m_xyDigits.GetX(i), set.m_xyDigits.GetY(i));
  // The raw bytes are copied only when the block holds data, so they can be compared byte for byte
  // with the expected block.
  if (set.m_xyDigits.GetData() != nullptr)
    curve.arrBytes.assign(set.m_xyDigits.GetData(), set.m_xyDigits.GetData() + set.m_xyDigits.GetLength());
  return curve;
}

std::string CImportTestRig::Setting(const std::string& strSection, const std::string& strKey) {
  // "<missing>" lets tests tell an absent key apart from an empty value.
  return m_profile.GetProfileString(strSection, strKey, "<missing>");
}

CResponseDocument CImportTestRig::FetchWhole(const std::string& strType, const std::string& strQuery) {
  CResult<CQueryAnswer> answer = m_pQuery->GetFromStore(strType, strQuery, EReturnElements::All);
  EXPECT_TRUE(answer.IsOk()) << answer.Status().ToString();
  // A failed query records a test failure and returns a default document, so the callers go on
  // with empty results.
  if (!answer.IsOk()) return {};
  return std::move(answer.Value().document);
}

void CImportTestRig::Exec(const std::string& strSQL) {
  CStatus status = m_pDatabase->ExecuteSQL(strSQL);
  EXPECT_TRUE(status.IsOk()) << strSQL << "\n" << status.ToString();
}

void CImportTestRig::RefuseWrites(const std::string& strName, const std::string& strEvent, const std::string& strTable,
                                  const std::string& strCondition) {
  // strCondition is pasted into the SQL as written, so it must use the dialect of the rig's
  // driver. SQLite puts the condition in a WHEN clause and aborts with RAISE inside the trigger
  // itself.
  if (m_eDriver == EDriver::SQLite) {
    Exec("CREATE TRIGGER " + strName + " BEFORE " + strEvent + " ON " + strTable + " WHEN " + strCondition +
         " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    return;
  }
  // PostgreSQL triggers call a function, so a plpgsql function named like the trigger raises the
  // error, and a row trigger calls it.
  Exec("CREATE FUNCTION " + strName + "() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$ "
       "LANGUAGE plpgsql");
  Exec("CREATE TRIGGER " + strName + " BEFORE " + strEvent + " ON " + strTable + " FOR EACH ROW WHEN (" + strCondition +
       ") EXECUTE FUNCTION " + strName + "()");
}

void CImportTestRig::AllowWrites(const std::string& strName, const std::string& strTable) {
  if (m_eDriver == EDriver::SQLite) {
    Exec("DROP TRIGGER " + strName);
    return;
  }
  // PostgreSQL names a trigger per table. The trigger is dropped before the function it calls.
  Exec("DROP TRIGGER " + strName + " ON " + strTable);
  Exec("DROP FUNCTION " + strName + "()");
}

std::string SourceFile(const std::string& strRelative) {
  return ReadWholeFile(std::string(QUORVEL_SOURCE_DIR) + "/" + strRelative);
}

std::vector<std::string> CImportTestRig::StoreStationMds(const std::string& strWell, const std::string& strWellbore,
                                                         const std::string& strTrajectory) {
  // The query names the trajectory by its uid and by its well and wellbore uids.
  CResponseDocument document = FetchWhole("trajectory", "<trajectorys><trajectory uid='" + strTrajectory +
                                                             "' uidWell='" + strWell + "' uidWellbore='" +
                                                             strWellbore + "'/></trajectorys>");
  std::vector<double> arrValues;
  CResult<CNodeList> nodes = document.SelectNodes("//trajectory/trajectoryStation/md");
  EXPECT_TRUE(nodes.IsOk());
  if (nodes.IsOk())
    for (pugi::xml_node md : nodes.Value()) arrValues.push_back(CNumberRules::StoreNumber(GetNodeText(md)).value_or(-1));
  std::sort(arrValues.begin(), arrValues.end());
  std::vector<std::string> arrMds;
  // Formatting to 2 decimals and normalising makes the texts comparable with those ReadStations
  // returns.
  for (double d : arrValues) {
    CNumberText text;
    (void)text.Init(d, 2);
    text.Normalize();
    arrMds.push_back(text.GetText());
  }
  return arrMds;
}

std::vector<std::pair<double, double>> CImportTestRig::StoreSamples(const std::string& strWell,
                                                                    const std::string& strWellbore,
                                                                    const std::string& strLog,
                                                                    const std::string& strMnemonic, double dFactor) {
  CResponseDocument document = FetchWhole(
      "log", "<logs><log uid='" + strLog + "' uidWell='" + strWell + "' uidWellbore='" + strWellbore + "'/></logs>");
  CResult<CLogDataAnswer> answer = CLogDataAnswer::Read(document, {CCurveRef{strMnemonic, strMnemonic, true}});
  EXPECT_TRUE(answer.IsOk());
  std::vector<std::pair<double, double>> arrSamples;
  if (!answer.IsOk()) return arrSamples;
  // Sorted inserts put the samples in the same x order as a stored block.
  CXYBinary block;
  block.Free();
  for (const CLogRow& row : answer.Value().Rows()) {
    // Only the single requested curve is read, at slot 0. Rows without a value for it are skipped.
    if (row.arrValues[0]) {
      // The x value is the index scaled by dFactor. For example, an index of 100 with dFactor
      // 0.3048 gives 30.48.
      EXPECT_TRUE(block.InsertSorted(row.dIndex * dFactor, *row.arrValues[0]));
    }
  }
  for (int i = 0; i < block.GetCount(); ++i) arrSamples.emplace_back(block.GetX(i), block.GetY(i));
  return arrSamples;
}

CFollowProgress CImportTestRig::FreezeProgress(const CImportSelection& selection, double dLogMark,
                                               double dTrajectoryMark) {
  CFollowProgress progress;
  progress.Reset(selection.strWellUid, dLogMark, dTrajectoryMark);
  // The lag is set only when the well's settings read succeeds; otherwise it stays as Reset left
  // it.
  if (CResult<CWellSettings> settings = CWellSettings::Read(m_profile, selection.strWellUid); settings.IsOk())
    progress.SetLag(settings.Value().m_dLag);
  (void)progress.LoadTrajectoryMarks(m_profile, selection.arrTrajectoryUids);
  return progress;
}

CExpectedCurves ExpectedCurves(const CResponseDocument& document, const std::vector<std::string>& arrMnemonics,
                               double dFactor, double dEnd) {
  CExpectedCurves expected;
  std::vector<CCurveRef> arrCurves;
  for (const std::string& strMnemonic : arrMnemonics) arrCurves.push_back({strMnemonic, strMnemonic, true});
  CResult<CLogDataAnswer> answer = CLogDataAnswer::Read(document, arrCurves);
  EXPECT_TRUE(answer.IsOk());
  if (!answer.IsOk()) return expected;
  // Curve k takes its values from column k of each row, because the curve list follows
  // arrMnemonics' order.
  for (size_t k = 0; k < arrMnemonics.size(); ++k) {
    CXYBinary block;
    block.Free();
    for (const CLogRow& row : answer.Value().Rows()) {
      // Rows with an index exactly at dEnd are kept. Only those above dEnd, or those with no
      // value, are skipped.
      if (row.dIndex > dEnd || !row.arrValues[k]) continue;
      EXPECT_TRUE(block.InsertSorted(row.dIndex * dFactor, *row.arrValues[k]));
    }
    // operator[] creates an entry even for a curve with no samples, so that curve is still
    // expected to be stored, with no samples.
    std::vector<std::pair<double, double>>& samples = expected.mapSamples[arrMnemonics[k]];
    for (int i = 0; i < block.GetCount(); ++i) samples.emplace_back(block.GetX(i), block.GetY(i));
    // Bytes are recorded only for a non-empty block. ExpectCurvesStored then expects an empty byte
    // list for the others.
    if (block.GetData() != nullptr)
      expected.mapBytes[arrMnemonics[k]].assign(block.GetData(), block.GetData() + block.GetLength());
  }
  return expected;
}

void CImportTestRig::ExpectCurvesStored(const std::string& strUWI, const CExpectedCurves& expected) {
  for (const auto& [strMnemonic, samples] : expected.mapSamples) {
    SCOPED_TRACE(strMnemonic);
    CStoredCurve curve = ReadCurve(strUWI, strMnemonic);
    // ASSERT ends the whole check at the first missing curve, so any curves after it are not
    // checked.
    ASSERT_TRUE(curve.bFound);
    EXPECT_EQ(curve.arrSamples, samples);
    auto it = expected.mapBytes.find(strMnemonic);
    EXPECT_EQ(curve.arrBytes, it == expected.mapBytes.end() ? std::vector<unsigned char>() : it->second);
  }
}

void CImportTestRig::ExpectStationsStored(const std::string& strUWI, const std::string& strTrajectory,
                                          const CResponseDocument& source) {
  CResult<CNodeList> nodes = source.SelectNodes("//trajectorys/trajectory/trajectoryStation");
  ASSERT_TRUE(nodes.IsOk());
  // A copy is taken so it can be sorted by md, matching the MEASURED_DEPTH order of ReadStations,
  // and compared one by one.
  CNodeList arrSource = nodes.Value();
  std::vector<CStoredStation> arrStored = ReadStations(strUWI, strTrajectory);
  // The count must match before indexing, since both lists are walked by the same index.
  ASSERT_EQ(arrStored.size(), arrSource.size());
  std::sort(arrSource.begin(), arrSource.end(), [](pugi::xml_node a, pugi::xml_node b) {
    return *CNumberRules::StoreNumber(GetNodeText(a.child("md"))) < *CNumberRules::StoreNumber(GetNodeText(b.child("md")));
  });
  // Columns keep 2 decimals, inclination and azimuth 6; lengths in metres, angles in degrees.
  auto expectNear = [](const std::string& strStored, pugi::xml_node node, int nDecimals, const char* pszName) {
    std::optional<double> dStored = CNumberRules::StoreNumber(strStored);
    std::optional<double> dSource = CNumberRules::StoreNumber(GetNodeText(node.child(pszName)));
    ASSERT_TRUE(dStored && dSource) << pszName << " " << strStored;
    std::string strUom = node.child(pszName).attribute("uom").value();
    // Feet become metres and radians become degrees; any other uom is taken as is. For example, an
    // md of 1000 ft is compared with 304.8.
    double dFactor = strUom == "ft" ? 0.3048 : strUom == "rad" ? 180.0 / 3.14159265358979323846 : 1.0;
    // The tolerance is half a unit of the last kept decimal plus a small slack. With 2 decimals it
    // is 0.005 plus 1e-9.
    EXPECT_NEAR(*dStored, *dSource * dFactor, 0.5 * std::pow(10.0, -nDecimals) + 1e-9) << pszName << " " << strUom;
  };
  for (size_t i = 0; i < arrStored.size(); ++i) {
    SCOPED_TRACE("station " + std::to_string(i));
    expectNear(arrStored[i].strMd, arrSource[i], 2, "md");
    expectNear(arrStored[i].strTvd, arrSource[i], 2, "tvd");
    expectNear(arrStored[i].strIncl, arrSource[i], 6, "incl");
    expectNear(arrStored[i].strAzi, arrSource[i], 6, "azi");
    expectNear(arrStored[i].strNs, arrSource[i], 2, "dispNs");
    expectNear(arrStored[i].strEw, arrSource[i], 2, "dispEw");
    // Each stored station is expected to carry the alignment "L".
    EXPECT_EQ(arrStored[i].strAlignment, "L");
  }
}

std::string CImportTestRig::NewWell(const std::string& strStem) {
  std::string strUWI = NewUWI(strStem);
  AddWell(*m_pDatabase, strUWI);
  return strUWI;
}

void CImportTestRig::AddWell(CDynaDatabase& database, const std::string& strUWI) {
  // The UWI is bound as a parameter, and the well name is "Test well " followed by the UWI.
  CStatus status = database.ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES (?, ?)",
                                       {CSqlParam::Text(strUWI), CSqlParam::Text("Test well " + strUWI)});
  EXPECT_TRUE(status.IsOk()) << status.ToString();
}
