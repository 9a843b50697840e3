// The streaming settings from the settings file's Store section: an endpoint turns streaming on,
// numbers that are no positive number keep their defaults, the token never comes from the file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/profile.h"
#include "tempdir.h"
#include "transfer/logstreamsettings.h"

namespace {

using namespace std::chrono_literals;

CLogStreamSettings LoadFrom(const std::string& strStoreSection) {
  CTempDir dir;
  std::string strPath = dir.File("LITHOVAR32.INI");
  std::ofstream(strPath) << "[Store]\n" << strStoreSection;
  CProfile profile;
  profile.SetPath(strPath);
  return CLogStreamSettings::Load(profile);
}

TEST(LogStreamSettingsTest, KeysAreReadAndBadNumbersKeepTheDefaults) {
  struct CCase {
    const char* pszSection;
    bool bEnabled;
    std::chrono::milliseconds batchTime;
    std::chrono::milliseconds maxReconnectWait;
  };
  const CCase arrCases[] = {
      {"", false, 500ms, 60s},
      {"ETP Endpoint=wss://store.example:8443/etp\nETP Batch Ms=250\nETP Max Reconnect Seconds=30\n", true, 250ms, 30s},
      {"ETP Endpoint=wss://store.example/\nETP Batch Ms=fast\nETP Max Reconnect Seconds=0\n", true, 500ms, 60s},
      {"ETP Batch Ms=-5\nETP Max Reconnect Seconds=-1\nBearer Token=abc\n", false, 500ms, 60s},
  };
  for (const CCase& c : arrCases) {
    SCOPED_TRACE(c.pszSection);
    CLogStreamSettings settings = LoadFrom(c.pszSection);
    EXPECT_EQ(settings.Enabled(), c.bEnabled);
    EXPECT_EQ(settings.batchTime, c.batchTime);
    EXPECT_EQ(settings.maxReconnectWait, c.maxReconnectWait);
    EXPECT_EQ(settings.firstReconnectWait, 1s);
    EXPECT_TRUE(settings.strBearerToken.empty());
  }
}

}  // namespace
