// CImportTestRig: the real parts an importer test runs on: the HTTPS test store (demo or fixture
// data) reached through the store stack every front end builds, a settings file
// in a private folder, and one of the test databases (SQLite or PostgreSQL through unixODBC).
// Readers give back what the database holds, for comparison with the store's documents.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dbtestenv.h"
#include "etppeerprocess.h"
#include "tempdir.h"
#include "teststoreprocess.h"
#include "common/profile.h"
#include "transfer/followprogress.h"
#include "transfer/importselection.h"
#include "db/dynadatabase.h"
#include "transfer/sessionstorequery.h"
#include "witsml/responsedocument.h"
#include "witsml/storesession.h"
#include "witsml/storesettings.h"
#include "witsml/storestack.h"

enum class EStoreData { Demo, Fixtures };

// One station row as stored (number texts as the database gives them back, normalised).
struct CStoredStation {
  std::string strMd, strTvd, strIncl, strAzi, strNs, strEw, strDls, strVertSect, strAlignment;
};

// One curve row as stored.
struct CStoredCurve {
  bool bFound = false;
  std::string strUnits, strDepthUnits, strNullValue;
  bool bDigitsNull = true;
  std::vector<std::pair<double, double>> arrSamples;
  std::vector<unsigned char> arrBytes;  // the DIGITS block as stored
};

// What the import must store for some curves of a whole log document (as served or as a source
// file holds it): each curve's samples, x converted by dFactor, in the order sorted inserts leave
// them, and that block's bytes.
struct CExpectedCurves {
  std::map<std::string, std::vector<std::pair<double, double>>> mapSamples;
  std::map<std::string, std::vector<unsigned char>> mapBytes;
};

// The curves of arrMnemonics in document, rows with an index above dEnd left out.
CExpectedCurves ExpectedCurves(const CResponseDocument& document, const std::vector<std::string>& arrMnemonics,
                               double dFactor, double dEnd = 1e300);

class CImportTestRig {
 public:
  // adjustSettings, when given, changes the store settings (time-outs, size limit) before the
  // store stack is built from them.
  CImportTestRig(EStoreData eData, EDriver eDriver,
                 const std::function<void(CStoreSettings&)>& adjustSettings = {});
  // The store serves the documents of strDataDir (a folder a test wrote).
  CImportTestRig(const std::string& strDataDir, EDriver eDriver);
  // The store is the ETP test peer's SOAP side (demo data), so the live-data side and the SOAP side
  // serve and grow the same logs; arrPeerArgs go to the peer (a --fault ...).
  CImportTestRig(EDriver eDriver, const std::vector<std::string>& arrPeerArgs);
  ~CImportTestRig();

  bool IsReady() const { return m_bReady; }
  const std::string& Problem() const { return m_strProblem; }

  CTestStoreProcess& Store() { return m_pPeer ? m_pPeer->Soap() : *m_pStore; }
  // The ETP test peer, when the rig was made with one.
  CEtpPeerProcess& Peer() { return *m_pPeer; }
  CStoreQuery& Query() { return *m_pQuery; }
  CStoreSession& Session() { return m_pStack->Session(); }
  CDynaDatabase& Database() { return *m_pDatabase; }
  CProfile& Profile() { return m_profile; }
  EDriver Driver() const { return m_eDriver; }

  // A UWI no other test of this process uses, so tests sharing the database never meet.
  static std::string NewUWI(const std::string& strStem);
  // A new UWI with its row in the well table of the rig's database, as a pass needs it.
  std::string NewWell(const std::string& strStem);
  // The well table row of a UWI, in this database.
  void AddWell(CDynaDatabase& database, const std::string& strUWI);

  std::vector<CStoredStation> ReadStations(const std::string& strUWI, const std::string& strSurveyID);
  // "SURVEY_COMPANY|VERT_SECTION_PLANE" of a header row; "" when there is none.
  std::string ReadSurveyHeader(const std::string& strUWI, const std::string& strSurveyID);
  CStoredCurve ReadCurve(const std::string& strUWI, const std::string& strID);
  std::string Setting(const std::string& strSection, const std::string& strKey);
  // A followed well's progress as freezing the well gives it: the log and trajectory marks as
  // given, each ticked trajectory's own mark and the lag ("BHA", 20 when missing) from the rig's
  // settings file. Importer tests take it anew before every pass, as sync's rounds do.
  CFollowProgress FreezeProgress(const CImportSelection& selection, double dLogMark = -1.0,
                                 double dTrajectoryMark = -1.0);
  // The readers above read this connection from now on (a database of another server).
  void UseDatabase(std::unique_ptr<CDynaDatabase> pDatabase) { m_pDatabase = std::move(pDatabase); }

  // Every expected curve of strUWI as stored, byte for byte.
  void ExpectCurvesStored(const std::string& strUWI, const CExpectedCurves& expected);
  // The stations of strTrajectory stored for strUWI are those of the trajectory document source,
  // one each: md, tvd and the displacements to the table's 2 decimals, inclination and azimuth to 6.
  void ExpectStationsStored(const std::string& strUWI, const std::string& strTrajectory,
                            const CResponseDocument& source);

  // What the store holds now, as the tables keep it: the md of every station of a trajectory
  // (sorted, two decimals, normalised as ReadStations gives them), and the samples of a log's
  // curves with the index times dFactor (metres), sorted as the stored blocks are.
  std::vector<std::string> StoreStationMds(const std::string& strWell, const std::string& strWellbore,
                                           const std::string& strTrajectory);
  std::vector<std::pair<double, double>> StoreSamples(const std::string& strWell, const std::string& strWellbore,
                                                      const std::string& strLog, const std::string& strMnemonic,
                                                      double dFactor);

  // The whole current document of one object, asked of the store directly (returnElements=all).
  CResponseDocument FetchWhole(const std::string& strType, const std::string& strQuery);
  // Runs a statement on the test database; fails the test when it fails.
  void Exec(const std::string& strSQL);
  // A trigger named strName that makes the database refuse strEvent ("INSERT", "UPDATE") on
  // strTable for rows meeting strCondition (on NEW) with the text "refused by the test"; and its
  // removal. Both databases, each in its own dialect.
  void RefuseWrites(const std::string& strName, const std::string& strEvent, const std::string& strTable,
                    const std::string& strCondition);
  void AllowWrites(const std::string& strName, const std::string& strTable);

 private:
  void Start(const std::vector<std::string>& arrStoreArgs, const std::function<void(CStoreSettings&)>& adjustSettings);

  EDriver m_eDriver;
  bool m_bReady = false;
  std::string m_strProblem;
  CTempDir m_dir;
  CProfile m_profile;
  CStoreSettings m_settings;
  std::unique_ptr<CTestStoreProcess> m_pStore;
  std::unique_ptr<CEtpPeerProcess> m_pPeer;
  std::unique_ptr<CStoreStack> m_pStack;
  std::unique_ptr<CSessionStoreQuery> m_pQuery;
  std::unique_ptr<CDynaDatabase> m_pDatabase;
};

// Test names show the database by name.
inline void PrintTo(EDriver eDriver, std::ostream* pOut) { *pOut << DriverName(eDriver); }

// The source documents the demo and fixture data were made from.
std::string SourceFile(const std::string& strRelative);
