// Store settings from the shared settings file: defaults for what is missing or unusable.
#include "witsml/storesettings.h"

#include <gtest/gtest.h>

#include "common/profile.h"
#include "tempdir.h"

namespace {

// With no settings file, every value takes its default: 30 s connect, 120 s stall, 1800 s request
// and a reply cap of 1024 * 1024 * 1024 bytes.
TEST(StoreSettingsTest, MissingFileGivesPlaceholderDefaults) {
  CTempDir dir;
  CStoreSettings settings = CStoreSettings::Load(CProfile(dir.File("LITHOVAR32.INI")));
  EXPECT_EQ(settings.strDefaultServer, "store.witsml-hub.example");
  EXPECT_EQ(settings.strProviderDomain, ".witsml-hub.example");
  EXPECT_EQ(settings.strCaBundle, "");
  EXPECT_EQ(settings.nConnectTimeoutSeconds, 30);
  EXPECT_EQ(settings.nStallTimeoutSeconds, 120);
  EXPECT_EQ(settings.nRequestTimeoutSeconds, 1800);
  EXPECT_EQ(settings.nMaxReplyBytes, 1024LL * 1024 * 1024);
  EXPECT_EQ(settings.strTransportLogPath, CStoreSettings::DefaultTransportLogPath());
}

// Only the [Store] section is read, so the Default Server under [General] is ignored.
TEST(StoreSettingsTest, SectionStoreOverridesAndUnusableNumbersKeepDefaults) {
  CTempDir dir;
  WriteWholeFile(dir.File("LITHOVAR32.INI"),
                 "[General]\r\nDefault Server=wrong.section\r\n[Store]\r\n"
                 "Default Server=localhost:8443\r\nProvider Domain=.hub.test\r\nCA Bundle=/tmp/ca.pem\r\n"
                 "Connect Timeout=5\r\nStall Timeout=0\r\nRequest Timeout=600\r\nMax Reply MB=abc\r\nTransport Log=/tmp/w.txt\r\n");
  CStoreSettings settings = CStoreSettings::Load(CProfile(dir.File("LITHOVAR32.INI")));
  EXPECT_EQ(settings.strDefaultServer, "localhost:8443");
  EXPECT_EQ(settings.strProviderDomain, ".hub.test");
  EXPECT_EQ(settings.strCaBundle, "/tmp/ca.pem");
  EXPECT_EQ(settings.nConnectTimeoutSeconds, 5);
  EXPECT_EQ(settings.nStallTimeoutSeconds, 120);  // 0 would mean "wait for ever"
  EXPECT_EQ(settings.nRequestTimeoutSeconds, 600);
  // "abc" cannot be read as a number, so the default cap is kept, just as Stall Timeout=0 kept
  // 120.
  EXPECT_EQ(settings.nMaxReplyBytes, 1024LL * 1024 * 1024);
  // Not a setting: a value there would choose a file for the program to overwrite.
  EXPECT_EQ(settings.strTransportLogPath, CStoreSettings::DefaultTransportLogPath());
  // Whatever the file says, the log path is the default, which ends in /quorvel/witlog.txt.
  EXPECT_NE(settings.strTransportLogPath.find("/quorvel/witlog.txt"), std::string::npos);
}

}  // namespace
