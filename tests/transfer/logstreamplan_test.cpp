// Whether and how a front end streams: a job's endpoint over the settings file's, the store login
// on the upgrade request unless a bearer token replaces it, the SOAP transport's CA bundle and time
// limits, and a refused token file that keeps the log polled with its reason. (The keys themselves:
// logstreamsettings_test.cpp.)
#include "transfer/logstreamplan.h"

#include <gtest/gtest.h>

#include <string>

#include "common/profile.h"
#include "tempdir.h"
#include "witsml/storesettings.h"

namespace {


class LogStreamPlanTest : public ::testing::Test {
 protected:
  CLogStreamPlan Planned(const char* pszIni, const CResult<std::string>& token, const std::string& strEndpoint = "") {
    WriteWholeFile(m_dir.File("quorvel.ini"), pszIni);
    CStoreSettings store;
    store.strCaBundle = "/etc/quorvel/store-ca.pem";
    store.nConnectTimeoutSeconds = 7;
    CResult<CLogStreamPlan> plan =
        CLogStreamPlan::Make(CProfile(m_dir.File("quorvel.ini")), store, "driller", "pa55", token, strEndpoint);
    EXPECT_TRUE(plan.IsOk()) << plan.Status().ToString();
    return plan.IsOk() ? plan.Value() : CLogStreamPlan{};
  }
  CTempDir m_dir;
};

TEST_F(LogStreamPlanTest, StoreLoginAndCaBundleOnTheUpgradeWithoutToken) {
  CLogStreamPlan plan = Planned("[Store]\nETP Endpoint=wss://s.example/etp\n", std::string());
  ASSERT_TRUE(plan.Enabled());
  EXPECT_EQ(plan.socket.strUserID, "driller");
  EXPECT_EQ(plan.socket.strPassword, "pa55");
  EXPECT_EQ(plan.socket.strBearerToken, "");
  EXPECT_EQ(plan.socket.strCaBundle, "/etc/quorvel/store-ca.pem");
  EXPECT_EQ(plan.socket.nConnectTimeoutSeconds, 7);
}

TEST_F(LogStreamPlanTest, BearerTokenReplacesTheLogin) {
  CLogStreamPlan plan = Planned("[Store]\nETP Endpoint=wss://s.example/etp\n", std::string("tok-123"));
  EXPECT_EQ(plan.socket.strBearerToken, "tok-123");
  EXPECT_EQ(plan.settings.strBearerToken, "tok-123");
  EXPECT_EQ(plan.socket.strUserID, "");
  EXPECT_EQ(plan.socket.strPassword, "") << "the password is not sent where a token logs in";
}

TEST_F(LogStreamPlanTest, JobEndpointTakesThePlaceOfTheSettingsFiles) {
  EXPECT_EQ(Planned("[Store]\nETP Endpoint=wss://a.example/etp\n", std::string(), "wss://b.example/etp").settings.strEndpoint,
            "wss://b.example/etp");
  EXPECT_TRUE(Planned("", std::string(), "wss://b.example/etp").Enabled());
}

// Without an endpoint nothing streams, and a token file that would be refused does not matter.
TEST_F(LogStreamPlanTest, RefusedTokenFailsOnlyWhenStreaming) {
  const CResult<std::string> refused = CStatus::Error("ETP token file /x", "is not used: mode 0644");
  EXPECT_FALSE(Planned("", refused).Enabled());
  WriteWholeFile(m_dir.File("quorvel.ini"), "[Store]\nETP Endpoint=wss://s.example/etp\n");
  CResult<CLogStreamPlan> plan =
      CLogStreamPlan::Make(CProfile(m_dir.File("quorvel.ini")), CStoreSettings{}, "driller", "pa55", refused);
  ASSERT_FALSE(plan.IsOk());
  EXPECT_NE(plan.Status().ToString().find("mode 0644"), std::string::npos);
}

}  // namespace
