// The data tree against real stores on loopback: the HTTPS test store and a store built on a SOAP
// stack nobody here wrote (spyne). Real depth logs list their curves with the tree's texts while
// time logs and the DEPT curve stay out; quorvel-cli tree prints the same tree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "childprocess.h"
#include "teststoreprocess.h"
#include "witsml/curltransport.h"
#include "witsml/datatreelister.h"
#include "witsml/storesession.h"
#include "witsml/storestack.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"
#include "witsml/wellobj.h"

namespace {

constexpr char kVolveF4[] = "5e023a7f-1b34-4948-81ca-286bba72793b";
constexpr char kVolveF4Bore[] = "dbffce7a-74d8-4443-8b7e-b937e5fede95";
constexpr char kTeapotDome[] = "490251090200";

// Counts the requests that reach the network, whatever the store logs.
class CCountingTransport : public CHttpTransport {
 public:
  explicit CCountingTransport(std::unique_ptr<CHttpTransport> pInner) : m_pInner(std::move(pInner)) {}
  CHttpReply Post(const CHttpRequest& request) override {
    ++m_nRequests;
    return m_pInner->Post(request);
  }
  int m_nRequests = 0;

 private:
  std::unique_ptr<CHttpTransport> m_pInner;
};

void Flatten(const CDataTreeNode& node, int nDepth, std::vector<std::string>& arrLines) {
  arrLines.push_back(std::string(static_cast<size_t>(nDepth) * 2, ' ') + node.strText);
  for (const CDataTreeNode& child : node.arrChildren) Flatten(child, nDepth + 1, arrLines);
}

class DataTreeStoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    m_pStore = std::make_unique<CTestStoreProcess>(GetParam());
    ASSERT_TRUE(m_pStore->IsRunning()) << m_pStore->StartError();
    m_settings.strCaBundle = m_pStore->CaFile();
    m_settings.nConnectTimeoutSeconds = 10;
    m_settings.nStallTimeoutSeconds = 30;
    m_settings.strTransportLogPath = m_dir.File("witlog.txt");
    m_pStack = std::make_unique<CStoreStack>(m_settings, [this](const CStoreSettings& settings) {
      auto pCounter = std::make_unique<CCountingTransport>(std::make_unique<CCurlTransport>(settings));
      m_pCounter = pCounter.get();
      return pCounter;
    });
    m_pSession = &m_pStack->Session();
    ASSERT_TRUE(m_pSession->SetServer(m_pStore->Server()).IsOk());
    m_pSession->SetCredentials("demo", "demo");
    ASSERT_EQ(m_pSession->Connect().eResult, EConnectResult::WellsListed) << ReadWholeFile(m_settings.strTransportLogPath);
  }
  // The tree of one well as lines; fails the test when the store has no such well.
  std::vector<std::string> TreeOf(const std::string& strUid) {
    std::vector<std::string> arrLines;
    for (const CWellObj& well : m_pSession->Wells()) {
      if (well.uid != strUid) continue;
      CDataTreeLister lister(*m_pSession);
      int nBefore = m_pCounter->m_nRequests;
      CDataTreeNode root = lister.ListWellData(well);
      EXPECT_TRUE(lister.Problems().empty()) << lister.Problems().front().ToString();
      m_nRequests = m_pCounter->m_nRequests - nBefore;
      Flatten(root, 0, arrLines);
      return arrLines;
    }
    ADD_FAILURE() << "no well " << strUid;
    return arrLines;
  }

  CTempDir m_dir;
  CStoreSettings m_settings;
  std::unique_ptr<CTestStoreProcess> m_pStore;
  std::unique_ptr<CStoreStack> m_pStack;
  CCountingTransport* m_pCounter = nullptr;  // the stack's transport
  CStoreSession* m_pSession = nullptr;       // the stack's
  int m_nRequests = 0;
};

TEST_P(DataTreeStoreTest, DepthLogListsItsCurvesAndTheTimeLogsStayOut) {
  std::vector<std::string> arrLines = TreeOf(kVolveF4);
  ASSERT_GE(arrLines.size(), 6u);
  const std::string strIds = std::string("uidWell:") + kVolveF4 + " uidWellbore:" + kVolveF4Bore;
  EXPECT_EQ(arrLines[0], "NO 15/9-F-4 API#: ");
  EXPECT_EQ(arrLines[1], std::string("  wellbore--uidWell:") + kVolveF4 + " uid:" + kVolveF4Bore);
  EXPECT_EQ(arrLines[2], "    rig--" + strIds + " uid:2TLII33");
  EXPECT_EQ(arrLines[3], "    trajectory--" + strIds + " uid:5VIRG33");
  EXPECT_EQ(arrLines[4], "    log--" + strIds + " uid:48VIRG33");
  EXPECT_EQ(arrLines[5], "      FLOWOUT-- Mud Flow Out: uid:FLOWOUT");
  // The depth log's 42 curves less its index curve ("Depth", which can never receive samples) and
  // nothing else: the two time logs (TripConn, GlcSettingsLog) are not depth-indexed.
  EXPECT_EQ(arrLines.size(), 5u + 41u);
  for (const std::string& strLine : arrLines) {
    EXPECT_NE(strLine.rfind("      Depth--", 0), 0u) << strLine;
    EXPECT_EQ(strLine.find("47VIRG33"), std::string::npos) << strLine;
    EXPECT_EQ(strLine.find("GlcSettingsLog"), std::string::npos) << strLine;
  }
  EXPECT_EQ(m_nRequests, 1 + 3 * 1);
}

TEST_P(DataTreeStoreTest, WirelineLogLeavesOutItsDeptCurve) {
  std::vector<std::string> arrLines = TreeOf(kTeapotDome);
  ASSERT_GE(arrLines.size(), 4u);
  EXPECT_EQ(arrLines[2], "    log--uidWell:490251090200 uidWellbore:62-TpX-11 uid:490251090200_13345");
  EXPECT_EQ(arrLines[3], "      ILM-- INDUCTION LOG MEDIUM: uid:ILM");
  EXPECT_EQ(arrLines.size(), 3u + 16u) << "17 curves less DEPT";
  for (const std::string& strLine : arrLines) EXPECT_EQ(strLine.find("DEPT"), std::string::npos) << strLine;
}

TEST_P(DataTreeStoreTest, EveryWellboreCostsThreeRequests) {
  std::vector<std::string> arrLines = TreeOf("w-12");
  EXPECT_EQ(m_nRequests, 1 + 3 * 2);
  std::vector<std::string> arrWellbores;
  for (const std::string& strLine : arrLines)
    if (strLine.rfind("  wellbore--", 0) == 0) arrWellbores.push_back(strLine);
  EXPECT_EQ(arrWellbores, (std::vector<std::string>{"  wellbore--uidWell:W-12 uid:B-01",
                                                    "  wellbore--uidWell:W-12 uid:B-02"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, DataTreeStoreTest, ::testing::Values("teststore.py", "spynestore.py"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                           return std::string(row.param).find("spyne") == 0 ? std::string("Spyne")
                                                                             : std::string("TestStore");
                         });

// quorvel-cli tree, run as an operator would: the same lines on standard output.
TEST(CliTreeTest, PrintsTheTreeOfTheWellAndRefusesAnUnknownUid) {
  CTestStoreProcess store;
  ASSERT_TRUE(store.IsRunning()) << store.StartError();
  CTempDir dir;
  auto run = [&](const std::string& strUid, int& nExit) {
    CChildOptions options;
    options.arrEnv = {"QUORVEL_STORE_PASSWORD=demo"};
    CProgramRun result = RunProgram({BinPath("quorvel-cli"), "--ini", dir.File("LITHOVAR32.INI"), "--server",
                                     store.Server(), "--ca-bundle", store.CaFile(), "--user", "demo", "tree", strUid},
                                    options);
    nExit = result.nExitCode;
    return result.strOut + result.strErr;
  };
  int nExit = -1;
  std::string strTree = run("W-12", nExit);  // uids match without regard to case
  EXPECT_EQ(nExit, 0) << strTree;
  EXPECT_EQ(strTree.rfind("6507/7-A-42 API#: 123-543-987AZ\n  wellbore--uidWell:W-12 uid:B-01\n"
                          "    rig--uidWell:W-12 uidWellbore:B-01 uid:xr31\n", 0),
            0u)
      << strTree;
  // The log's index curve (Mdepth) is not offered; its data curves are.
  EXPECT_NE(strTree.find("\n      Vdepth-- Vertical depth: uid:lci-2\n"), std::string::npos) << strTree;
  EXPECT_EQ(strTree.find("Mdepth--"), std::string::npos) << strTree;

  std::string strMissing = run("no-such-well", nExit);
  EXPECT_EQ(nExit, 1);
  EXPECT_NE(strMissing.find("no well with uid no-such-well"), std::string::npos) << strMissing;
}

}  // namespace
