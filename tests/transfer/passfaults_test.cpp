// Faults during an update pass, through the pass core against the real HTTPS test store and the
// SQLite test database: a store that fails in any of the ways stores fail, and a database that
// refuses a statement or is locked by another writer. Each fault is reported once with its
// reason, nothing wrong is written, the marks stay where they were, and the next pass (fault
// gone) leaves the database exactly as an undisturbed pass does.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "childprocess.h"
#include "importtestrig.h"
#include "transfer/selectionrules.h"
#include "transfer/updateobject.h"
#include "transfer/updatepass.h"
#include "witsml/datatreelister.h"
#include "witsml/wellobj.h"

namespace {

constexpr char kWell[] = "w-12";
constexpr char kTrajectory[] = "pe84e";

// A SOAP answer as the store's own stack writes it, with the given body content.
std::string RawSoap(const std::string& strBody) {
  return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\\\"http://schemas.xmlsoap.org/soap/envelope/\\\"><SOAP-ENV:Body>" +
         strBody + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

class PassFaultTest : public ::testing::Test {
 protected:
  static constexpr long kStallSeconds = 2;
  static constexpr long long kMaxReplyBytes = 8LL * 1024 * 1024;

  void SetUp() override {
    m_pRig = std::make_unique<CImportTestRig>(EStoreData::Demo, EDriver::SQLite, [](CStoreSettings& settings) {
      settings.nStallTimeoutSeconds = kStallSeconds;
      settings.nMaxReplyBytes = kMaxReplyBytes;
    });
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    ASSERT_EQ(m_pRig->Session().Connect().eResult, EConnectResult::WellsListed);
    for (const CWellObj& well : m_pRig->Session().Wells())
      if (well.uid == kWell) m_pWell = &well;
    ASSERT_NE(m_pWell, nullptr);
    CDataTreeLister lister(m_pRig->Session());
    m_tree = lister.ListWellData(*m_pWell);
    ASSERT_TRUE(lister.Problems().empty());
    CDataTreeNode& wellbore = m_tree.arrChildren.at(0);
    wellbore.bTicked = true;
    for (CDataTreeNode& item : wellbore.arrChildren) {
      item.bTicked = item.eKind != EDataKind::Rig;
      for (CDataTreeNode& curve : item.arrChildren) curve.bTicked = true;
    }
    // The undisturbed pass every recovered one must equal.
    m_strReferenceUWI = m_pRig->NewWell("REF");
    CUpdateObject update = Freeze();
    CPassReport report = Pass(update, m_strReferenceUWI);
    ASSERT_FALSE(report.HasFailures()) << ::testing::PrintToString(report.FailureMessages());
    for (const CCurveImportResult& curve : report.log.arrCurves) m_arrMnemonics.push_back(curve.strMnemonic);
    ASSERT_FALSE(m_arrMnemonics.empty());
  }

  CUpdateObject Freeze() {
    CUpdateObject update;
    CSelectionCheck check = CSelectionRules::CheckSelection(&m_tree, m_pWell, -1, -1, update);
    EXPECT_TRUE(check.bUsable);
    return update;
  }
  CPassReport Pass(CUpdateObject& update, const std::string& strUWI) {
    CUpdatePass pass(m_pRig->Query(), m_pRig->Database(), m_pRig->Profile(), [](const std::string&) { return true; });
    return pass.Run(update, strUWI);
  }
  // Whether the database holds for strUWI exactly what the undisturbed pass wrote.
  void ExpectSameAsReference(const std::string& strUWI, const std::string& strCase) {
    EXPECT_EQ(m_pRig->ReadStations(strUWI, kTrajectory).size(),
              m_pRig->ReadStations(m_strReferenceUWI, kTrajectory).size())
        << strCase;
    for (const std::string& strMnemonic : m_arrMnemonics)
      EXPECT_EQ(m_pRig->ReadCurve(strUWI, strMnemonic).arrBytes, m_pRig->ReadCurve(m_strReferenceUWI, strMnemonic).arrBytes)
          << strCase << ": " << strMnemonic;
  }
  // After a faulty pass: the log's mark has not moved and no sample was written; the next pass
  // (fault gone) leaves the database as an undisturbed pass does.
  void ExpectLogUntouchedAndNextPassRecovers(CUpdateObject& update, const std::string& strUWI,
                                             const std::string& strMarkBefore, const std::string& strCase) {
    EXPECT_EQ(CFollowProgress::Text(update.m_progress.LogMark()), strMarkBefore) << strCase;
    for (const std::string& strMnemonic : m_arrMnemonics)
      EXPECT_TRUE(m_pRig->ReadCurve(strUWI, strMnemonic).arrSamples.empty()) << strCase << ": " << strMnemonic;
    CPassReport next = Pass(update, strUWI);
    EXPECT_FALSE(next.HasFailures()) << strCase << ": " << ::testing::PrintToString(next.FailureMessages());
    ExpectSameAsReference(strUWI, strCase);
  }
  // How many failure messages match strReason (a regular expression).
  static int Mentions(const CPassReport& report, const std::string& strReason) {
    std::regex reason(strReason, std::regex::icase);
    int n = 0;
    for (const std::string& strMessage : report.FailureMessages())
      if (std::regex_search(strMessage, reason)) ++n;
    return n;
  }

  std::unique_ptr<CImportTestRig> m_pRig;
  const CWellObj* m_pWell = nullptr;
  CDataTreeNode m_tree;
  std::string m_strReferenceUWI;
  std::vector<std::string> m_arrMnemonics;
};

struct CStoreFaultCase {
  const char* szName;
  std::string strControl;  // control.json while the faulty pass runs
  const char* szReason;    // what the report says, as a regular expression
};

// The faults hit the log requests only, so the pass meets them in its middle: the trajectory
// before it is imported, the log fails, its mark stays.
TEST_F(PassFaultTest, StoreFaultDuringThePassIsReportedOnceAndTheNextPassRecovers) {
  const std::string strSoapFault =
      RawSoap("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Store is resting</faultstring>"
              "</SOAP-ENV:Fault>");
  const std::string strNegative =
      RawSoap("<ns1:WMLS_GetFromStoreResponse xmlns:ns1=\\\"http://www.witsml.org/message/120\\\"><Result>-425</Result>"
              "<XMLout></XMLout><SuppMsgOut>Query too large</SuppMsgOut></ns1:WMLS_GetFromStoreResponse>");
  const CStoreFaultCase arrCases[] = {
      {"Http503", R"({"fault": {"kind": "status", "status": 503}, "faultType": "log"})", "503"},
      // SOAP 1.1 stacks send a fault with status 500; the fault's text is the reason.
      {"SoapFault", R"({"fault": {"kind": "raw", "status": 500, "body": ")" + strSoapFault + R"("}, "faultType": "log"})",
       "500: Store is resting"},
      {"NegativeResult", R"({"fault": {"kind": "raw", "body": ")" + strNegative + R"("}, "faultType": "log"})", "-425"},
      {"TruncatedAnswer", R"({"fault": {"kind": "truncated"}, "faultType": "log"})", "."},
      {"MalformedXml", R"({"fault": {"kind": "malformed"}, "faultType": "log"})", "."},
      {"StallPastTheTimeOut", R"({"fault": {"kind": "stall", "seconds": 20}, "faultType": "log"})", "too slow"},
      {"AnswerOverTheSizeLimit", R"({"fault": {"kind": "huge", "megabytes": 12}, "faultType": "log"})", "limit"},
  };
  for (const CStoreFaultCase& c : arrCases) {
    std::string strUWI = m_pRig->NewWell(c.szName);
    CUpdateObject update = Freeze();
    std::string strMarkBefore = CFollowProgress::Text(update.m_progress.LogMark());
    m_pRig->Store().SetControl(c.strControl);
    CPassReport faulty = Pass(update, strUWI);
    m_pRig->Store().SetControl("{}");
    std::vector<std::string> arrFailures = faulty.FailureMessages();
    EXPECT_EQ(arrFailures.size(), 1u) << c.szName << ": " << ::testing::PrintToString(arrFailures);
    EXPECT_EQ(Mentions(faulty, c.szReason), 1) << c.szName << ": " << ::testing::PrintToString(arrFailures);
    ExpectLogUntouchedAndNextPassRecovers(update, strUWI, strMarkBefore, c.szName);
  }
}

// A store that cannot be reached at all: every step fails with the reason, nothing is written,
// and the pass after it (store back) fills the database as an undisturbed one does.
TEST_F(PassFaultTest, UnreachableOrUntrustedStoreWritesNothingAndTheNextPassRecovers) {
  struct CCase {
    const char* szName;
    const char* szReason;
  } arrCases[] = {{"ConnectionRefused", "connect"}, {"UntrustedCertificate", "certificate"}};
  for (const CCase& c : arrCases) {
    std::string strUWI = m_pRig->NewWell(c.szName);
    CUpdateObject update = Freeze();
    std::string strMarkBefore = CFollowProgress::Text(update.m_progress.LogMark());
    if (std::string(c.szName) == "ConnectionRefused") {
      // A port on loopback nobody listens on: the one this store had before it went away.
      (void)m_pRig->Session().SetServer("localhost:1");
    } else {
      m_pRig->Store().SetControl(R"({"certificate": "untrusted", "dropIdle": true})");
    }
    CPassReport faulty = Pass(update, strUWI);
    (void)m_pRig->Session().SetServer(m_pRig->Store().Server());
    m_pRig->Store().SetControl("{}");
    EXPECT_TRUE(faulty.HasFailures()) << c.szName;
    EXPECT_GE(Mentions(faulty, c.szReason), 1) << c.szName << ": " << ::testing::PrintToString(faulty.FailureMessages());
    EXPECT_TRUE(m_pRig->ReadStations(strUWI, kTrajectory).empty()) << c.szName;
    ExpectLogUntouchedAndNextPassRecovers(update, strUWI, strMarkBefore, c.szName);
  }
}

// The database refuses the curve writes of this well (a failing statement), or another program
// holds the SQLite file in a write transaction past the driver's busy time-out: the log's step
// fails with the database's reason, its mark stays, and the next pass completes the data.
TEST_F(PassFaultTest, DatabaseFaultKeepsTheMarkAndTheNextPassCompletes) {
  struct CCase {
    const char* szName;
    const char* szReason;
  } arrCases[] = {{"FailingStatement", "refused by the test"}, {"LockedFile", "locked"}};
  for (const CCase& c : arrCases) {
    std::string strUWI = m_pRig->NewWell(c.szName);
    CUpdateObject update = Freeze();
    std::string strMarkBefore = CFollowProgress::Text(update.m_progress.LogMark());
    CChildProcess holder;
    bool bFailing = std::string(c.szName) == "FailingStatement";
    if (bFailing) {
      m_pRig->RefuseWrites("refuse_curves", "UPDATE", "LV_DIGITAL_CURVE", "NEW.UWI = '" + strUWI + "'");
    } else {
      // Taken after the trajectory would have been written is not possible from outside, so the
      // lock is there from the start: the whole pass meets it.
      ASSERT_TRUE(holder.Start({"python3", "-c",
                                "import sqlite3, sys, time\n"
                                "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                "c.execute('BEGIN EXCLUSIVE')\n"
                                "print('locked', flush=True)\n"
                                "time.sleep(120)\n",
                                CDbTestEnvironment::TempPath() + "/lithovar.db"}));
      std::string strLine;
      ASSERT_TRUE(holder.ReadLine(strLine) && strLine == "locked") << strLine;
    }
    CPassReport faulty = Pass(update, strUWI);
    if (bFailing) {
      m_pRig->AllowWrites("refuse_curves", "LV_DIGITAL_CURVE");
    } else {
      holder.Signal(SIGKILL);
    }
    EXPECT_TRUE(faulty.HasFailures()) << c.szName;
    EXPECT_GE(Mentions(faulty, c.szReason), 1) << c.szName << ": " << ::testing::PrintToString(faulty.FailureMessages());
    if (bFailing) {
      // One refused curve write: said once.
      EXPECT_EQ(faulty.FailureMessages().size(), 1u) << ::testing::PrintToString(faulty.FailureMessages());
    }
    ExpectLogUntouchedAndNextPassRecovers(update, strUWI, strMarkBefore, c.szName);
  }
}

}  // namespace
