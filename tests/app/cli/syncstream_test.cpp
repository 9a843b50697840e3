// quorvel-cli sync with a live-data endpoint, as a real process against the ETP test peer (its
// SOAP side in the same process, so both sides serve the same growing log) and both test
// databases: the ticked log's rows arrive by the stream while the passes leave the log out, the
// batches are printed folded and written to the transfer log, and TERM stops the stream with what
// it wrote kept. A store that refuses the session is said with its reason and the passes poll the
// log again.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "childprocess.h"
#include "etppeerprocess.h"
#include "importtestrig.h"
#include "transfer/selectionfile.h"
#include "witsml/datatreelister.h"
#include "witsml/wellobj.h"

namespace {

constexpr char kWell[] = "w-12";  // as the well list gives it; its log names it "W-12"
constexpr char kWellbore[] = "B-01";
constexpr char kLog[] = "f34a";
const std::vector<std::string> kCurves = {"Bit Dist", "ROP", "HKLD"};
constexpr char kGrow[] = R"({"growByTime": {"well": "W-12", "rowSeconds": 0.1}})";
constexpr int kExitStopped = 4;

int WaitForExit(CChildProcess& process, int nLimitSeconds = 60) {
  int nCode = -2;
  for (int i = 0; i < nLimitSeconds * 20; ++i) {
    if (process.HasExited(&nCode)) return nCode;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -2;
}

class SyncStreamTest : public ::testing::TestWithParam<EDriver> {
 protected:
  // bJob: the endpoint is named by a job file (its "etp endpoint" key), not by the settings file.
  void StartPeer(const std::vector<std::string>& arrPeerArgs, bool bJob = false) {
    m_pRig = std::make_unique<CImportTestRig>(EStoreData::Demo, GetParam());
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    m_pPeer = std::make_unique<CEtpPeerProcess>(arrPeerArgs);
    ASSERT_TRUE(m_pPeer->IsRunning()) << m_pPeer->StartError();
    m_strUWI = m_pRig->NewWell("ETPSYNC");
    WriteSelection();
    std::string strEndpoint = bJob ? "" : "ETP Endpoint=" + m_pPeer->Url() + "\n";
    WriteWholeFile(m_dir.File("quorvel.ini"), "[Store]\n" + strEndpoint + "ETP Batch Ms=100\n");
    m_bJob = bJob;
    if (bJob)
      WriteWholeFile(m_dir.File("w12.job"), std::string("[Job]\nwell=") + kWell + "\nuwi=" + m_strUWI + "\ndsn=" +
                                                CDbTestEnvironment::DSN(GetParam()) +
                                                "\nselection=w12.wst\netp endpoint=" + m_pPeer->Url() + "\n");
  }

  // The wellbore, the log and three of its curves ticked, saved as Save Selection saves them (the
  // rig's store serves the same demo data as the peer).
  void WriteSelection() {
    ASSERT_EQ(m_pRig->Session().Connect().eResult, EConnectResult::WellsListed);
    const CWellObj* pWell = nullptr;
    for (const CWellObj& well : m_pRig->Session().Wells())
      if (well.uid == kWell) pWell = &well;
    ASSERT_NE(pWell, nullptr);
    CDataTreeNode tree = CDataTreeLister(m_pRig->Session()).ListWellData(*pWell);
    for (CDataTreeNode& wellbore : tree.arrChildren) {
      wellbore.bTicked = wellbore.strUid == kWellbore;
      for (CDataTreeNode& item : wellbore.arrChildren) {
        item.bTicked = wellbore.bTicked && item.strUid == kLog;
        for (CDataTreeNode& curve : item.arrChildren)
          curve.bTicked = item.bTicked && std::find(kCurves.begin(), kCurves.end(), curve.strMnemonic) != kCurves.end();
      }
    }
    CSelectionFile file = CSelectionFile::FromTree(tree);
    ASSERT_EQ(file.m_arrCurves.size(), kCurves.size());
    ASSERT_TRUE(file.Save(m_dir.File("w12.wst")).IsOk());
  }

  CChildOptions Options(const std::vector<std::string>& arrExtraEnv = {}) {
    CChildOptions options;
    bool bSQLite = GetParam() == EDriver::SQLite;
    options.arrEnv = {"QUORVEL_STORE_PASSWORD=demo",
                      "QUORVEL_DB_USER=" + (bSQLite ? std::string("lithovar") : CDbTestEnvironment::PgUser()),
                      "QUORVEL_DB_PASSWORD=" + (bSQLite ? std::string("unused") : CDbTestEnvironment::PgPassword()),
                      "QUORVEL_DDE_DIR=" + m_dir.File("dde"), "XDG_RUNTIME_DIR=" + m_dir.Path().string(),
                      "XDG_STATE_HOME=" + m_dir.File("state")};
    options.arrEnv.insert(options.arrEnv.end(), arrExtraEnv.begin(), arrExtraEnv.end());
    options.strWorkDir = m_dir.Path().string();
    options.strStderrFile = m_dir.File("sync.err");
    options.bNoTerminal = true;
    return options;
  }
  std::vector<std::string> Args(const std::string& strIntervalSeconds) {
    std::vector<std::string> arrArgs = {BinPath("quorvel-cli"), "--ini", m_dir.File("quorvel.ini"), "--server",
                                        "localhost:" + std::to_string(m_pPeer->SoapPort()), "--ca-bundle",
                                        m_pPeer->CaFile(), "--user", "demo", "sync"};
    std::vector<std::string> arrWell = {"--well", kWell, "--uwi", m_strUWI, "--dsn", CDbTestEnvironment::DSN(GetParam()),
                                        "--selection", m_dir.File("w12.wst")};
    if (m_bJob) arrWell = {"--job", m_dir.File("w12.job")};
    arrArgs.insert(arrArgs.end(), arrWell.begin(), arrWell.end());
    arrArgs.insert(arrArgs.end(), {"--interval-seconds", strIntervalSeconds});
    return arrArgs;
  }
  // Reads standard output until a line holds strPart; every line read goes to m_strOut.
  bool ReadUntil(CChildProcess& sync, const std::string& strPart) {
    std::string strLine;
    while (sync.ReadLine(strLine, 60000)) {
      m_strOut += strLine + "\n";
      if (strLine.find(strPart) != std::string::npos) return true;
    }
    ADD_FAILURE() << "no line with \"" << strPart << "\"; standard output:\n" << m_strOut
                  << "standard error:\n" << ReadWholeFile(m_dir.File("sync.err"));
    return false;
  }
  size_t StoredSamples(const std::string& strMnemonic) {
    return m_pRig->ReadCurve(m_strUWI, strMnemonic).arrSamples.size();
  }
  std::string TransferLog() { return ReadWholeFile(m_dir.File("state/quorvel/transfer.log")); }

  CTempDir m_dir;
  std::unique_ptr<CImportTestRig> m_pRig;
  std::unique_ptr<CEtpPeerProcess> m_pPeer;
  std::string m_strUWI;
  std::string m_strOut;
  bool m_bJob = false;
};

TEST_P(SyncStreamTest, LogRowsArriveByTheStreamAndTermKeepsThem) {
  StartPeer({});
  m_pPeer->SetControl(kGrow);
  CChildProcess sync;
  ASSERT_TRUE(sync.Start(Args("600"), Options()));
  // History first (folded), then live: the state change finishes the catch-up line.
  ASSERT_TRUE(ReadUntil(sync, "caught up"));
  ASSERT_TRUE(ReadUntil(sync, "streaming from " + m_pPeer->Url()));
  size_t nCaughtUp = StoredSamples("ROP");
  EXPECT_GT(nCaughtUp, 0u);
  // Live rows reach the database while no pass runs (the next is ten minutes away); a guard
  // limit, not a measurement.
  for (int i = 0; i < 600 && StoredSamples("ROP") <= nCaughtUp; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  size_t nLive = StoredSamples("ROP");
  EXPECT_GT(nLive, nCaughtUp) << "no live rows arrived";

  sync.Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(sync), kExitStopped);
  std::string strLine;
  while (sync.ReadLine(strLine, 5000)) m_strOut += strLine + "\n";
  // The open folded line is written when the stream stops, so the live batches are on record.
  EXPECT_NE(m_strOut.find("streamed "), std::string::npos) << m_strOut;
  EXPECT_NE(m_strOut.find("streaming stopped"), std::string::npos) << m_strOut;
  EXPECT_GE(StoredSamples("ROP"), nLive) << "what the stream wrote stays";
  for (const std::string& strMnemonic : kCurves) EXPECT_GT(StoredSamples(strMnemonic), 0u) << strMnemonic;
  std::string strLog = TransferLog();
  EXPECT_NE(strLog.find("caught up"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("streamed "), std::string::npos) << strLog;
  // The pass ran beside the stream without taking the log.
  EXPECT_NE(m_strOut.find(std::string(kWell) + " " + m_strUWI + ": "), std::string::npos) << m_strOut;
  std::string strErr = ReadWholeFile(m_dir.File("sync.err"));
  EXPECT_EQ(strErr.find("not streamed"), std::string::npos) << strErr;
  EXPECT_EQ(strErr.find("the stream ended"), std::string::npos) << "a stop is no failure of the stream: " << strErr;
}

// The peer takes only its bearer token; the one given is another, so the upgrade is refused. The
// endpoint comes from the job file.
TEST_P(SyncStreamTest, RefusedSessionIsSaidAndTheLogIsPolled) {
  StartPeer({"--bearer-token", "the-right-one"}, true);
  CChildProcess sync;
  ASSERT_TRUE(sync.Start(Args("1"), Options({"QUORVEL_ETP_TOKEN=a-wrong-one"})));
  // The first round's pass may run while the session is still being refused; a later pass polls.
  for (int i = 0; i < 600 && StoredSamples("ROP") == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GT(StoredSamples("ROP"), 0u) << "the passes poll the log again";
  sync.Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(sync), kExitStopped);
  std::string strErr = ReadWholeFile(m_dir.File("sync.err"));
  size_t nAt = strErr.find("not streamed, the update pass polls it: ");
  ASSERT_NE(nAt, std::string::npos) << strErr;
  EXPECT_NE(strErr.find("401", nAt), std::string::npos) << "the reason is given: " << strErr;
  EXPECT_EQ(strErr.find("a-wrong-one"), std::string::npos) << "the token is never shown";
  EXPECT_NE(TransferLog().find("not streamed, the update pass polls it"), std::string::npos);
  EXPECT_EQ(TransferLog().find("a-wrong-one"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SyncStreamTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& driverInfo) { return DriverName(driverInfo.param); });

}  // namespace
