// Per-well update settings in the settings file: defaults for a well never seen, comma removal
// for the marks only, an empty value as 0, and a uid that cannot name a section refused before
// the file is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/profile.h"
#include "tempdir.h"
#include "transfer/wellsettings.h"

namespace {

struct CSettingsCase {
  const char* pszName;
  const char* pszFile;  // the settings file's text; "" for no file at all
  double dMaxLog;
  double dMaxTraj;
  double dBHA;
};

class WellSettingsReadTest : public ::testing::TestWithParam<CSettingsCase> {};

// Each row is checked against the settings of well "w-1". An empty pszFile writes no file, so the
// profile points at a path that does not exist, and Read must still succeed. The value under the
// BHA key is compared with m_dLag.
TEST_P(WellSettingsReadTest, ReadsTheWellsSection) {
  CTempDir dir;
  std::string strPath = dir.File("LITHOVAR32.INI");
  if (*GetParam().pszFile != '\0') WriteWholeFile(strPath, GetParam().pszFile);
  CProfile profile(strPath);
  CResult<CWellSettings> settings = CWellSettings::Read(profile, "w-1");
  ASSERT_TRUE(settings.IsOk()) << settings.Status().ToString();
  EXPECT_DOUBLE_EQ(settings.Value().m_dMaxLog, GetParam().dMaxLog);
  EXPECT_DOUBLE_EQ(settings.Value().m_dMaxTraj, GetParam().dMaxTraj);
  EXPECT_DOUBLE_EQ(settings.Value().m_dLag, GetParam().dBHA);
}

// When the file or the section does not hold "w-1", Read gives -1, -1 and 20, as rows NoFile and
// OtherWellOnly show. Commas are dropped only from maxLog and maxTraj, so "2,000.00" reads as
// 2000, while BHA "1,5" reads as 1. A leading number is kept and the junk after it ignored: "
// 12.5x" gives 12.5. A value with no leading number gives 0.
INSTANTIATE_TEST_SUITE_P(
    Files, WellSettingsReadTest,
    ::testing::Values(
        CSettingsCase{"NoFile", "", -1, -1, 20},
        CSettingsCase{"OtherWellOnly", "[w-2]\nmaxLog=5\nmaxTraj=6\nBHA=7\n", -1, -1, 20},
        CSettingsCase{"SectionNameIgnoresCase", "[W-1]\nmaxLog=1500.25\nmaxTraj=900.50\nBHA=15.00\n", 1500.25,
                      900.5, 15},
        CSettingsCase{"CommasLeaveTheMarksOnly", "[w-1]\nmaxLog=1,234.50\nmaxTraj=2,000.00\nBHA=1,5\n", 1234.5, 2000,
                      1},
        CSettingsCase{"PresentButEmptyIsZero", "[w-1]\nmaxLog=\nmaxTraj=\nBHA=\n", 0, 0, 0},
        CSettingsCase{"NoNumberIsZero", "[w-1]\nmaxLog=abc\nmaxTraj= 12.5x\nBHA=+3\n", 0, 12.5, 3}),
    [](const ::testing::TestParamInfo<CSettingsCase>& row) { return std::string(row.param.pszName); });

// Each uid is either empty or holds a character that would end or split a section header line:
// "]", a line feed or a carriage return. Both Read and Write must fail on every such uid. The
// final comparison shows the file was left byte for byte as written.
TEST(WellSettingsTest, AUidThatCannotNameASectionIsRefusedWithoutTouchingTheFile) {
  CTempDir dir;
  std::string strPath = dir.File("LITHOVAR32.INI");
  const std::string strOriginal = "[General]\nDSN=Lithovar\n";
  WriteWholeFile(strPath, strOriginal);
  CProfile profile(strPath);
  for (const char* pszUid : {"a]b", "w\nmaxLog=9", "w\r1", ""}) {
    SCOPED_TRACE(pszUid);
    CResult<CWellSettings> settings = CWellSettings::Read(profile, pszUid);
    ASSERT_FALSE(settings.IsOk());
    EXPECT_NE(settings.Status().Message().find("cannot name a settings section"), std::string::npos);
    CStatus status = CWellSettings::Write(profile, pszUid, CWellSettings::kBhaKey, "20.00");
    EXPECT_FALSE(status.IsOk());
  }
  EXPECT_EQ(ReadWholeFile(strPath), strOriginal);
}

// Write stores the text as given. Read turns "2,345.67" back into 2345.67 because maxLog is one of
// the keys whose commas are dropped.
TEST(WellSettingsTest, WriteThenReadGivesTheValueBack) {
  CTempDir dir;
  CProfile profile(dir.File("LITHOVAR32.INI"));
  ASSERT_TRUE(CWellSettings::Write(profile, "w-1", CWellSettings::kMaxLogKey, "2,345.67").IsOk());
  CResult<CWellSettings> settings = CWellSettings::Read(profile, "w-1");
  ASSERT_TRUE(settings.IsOk());
  EXPECT_DOUBLE_EQ(settings.Value().m_dMaxLog, 2345.67);
}

}  // namespace
