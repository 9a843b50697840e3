// The settings-file service: reads with the platform's profile semantics, edits in place,
// refuses what would break the format, and never leaves a half-written file.
#include "common/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tempdir.h"

namespace {

const char kCompanionFile[] =
    "; written by the companion application\r\n"
    "[General]\r\n"
    "Database Name = Lithovar Demo \r\n"
    "Dynaset=y\r\n"
    "\r\n"
    "[W-12]\r\n"
    "maxLog=1234.50\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Number=  42abc\r\n"
    "Negative=-7\r\n"
    "NotNumber=abc\r\n"
    "Empty=\r\n"
    "\r\n"
    "[w-12]\r\n"
    "maxLog=shadowed\r\n";

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strPath = m_dir.File("LITHOVAR32.INI");
    WriteWholeFile(m_strPath, kCompanionFile);
    m_profile.SetPath(m_strPath);
  }
  CTempDir m_dir;
  std::string m_strPath;
  CProfile m_profile;
};

struct CReadCase {
  const char* szName;
  const char* szSection;
  const char* szKey;
  const char* szExpected;
};

TEST_F(ProfileTest, ReadsStringsWithPlatformSemantics) {
  const CReadCase arrCases[] = {
      {"TrimsValue", "General", "Database Name", "Lithovar Demo"},
      {"SectionAndKeyIgnoreCase", "GENERAL", "dynaset", "y"},
      {"DoubleQuotesRemoved", "W-12", "Quoted", "  spaced  "},
      {"SingleQuotesRemoved", "W-12", "Single", "x"},
      {"EmptyValueIsNotDefault", "W-12", "Empty", ""},
      {"FirstSectionOfANameWins", "w-12", "maxLog", "1234.50"},
      {"MissingKeyGivesDefault", "W-12", "maxTraj", "<default>"},
      {"MissingSectionGivesDefault", "W-99", "maxLog", "<default>"},
      {"CommentIsNotAKey", "General", "; written by the companion application", "<default>"},
  };
  for (const CReadCase& c : arrCases)
    EXPECT_EQ(m_profile.GetProfileString(c.szSection, c.szKey, "<default>"), c.szExpected) << c.szName;
}

TEST_F(ProfileTest, ReadsIntegersLikeThePlatform) {
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "Number", 5), 42);
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "Negative", 5), -7);
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "NotNumber", 5), 0);
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "Empty", 5), 0);
  EXPECT_EQ(m_profile.GetProfileInt("W-12", "Missing", 5), 5);
}

TEST_F(ProfileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  std::string strNew = m_dir.File("sub-new.ini");
  CProfile profile(strNew);
  EXPECT_EQ(profile.GetProfileString("WITS MRU", "MRU1", ""), "");
  ASSERT_TRUE(profile.WriteProfileString("WITS MRU", "MRU1", "Alder$UWI-1").IsOk());
  EXPECT_EQ(ReadWholeFile(strNew), "[WITS MRU]\nMRU1=Alder$UWI-1\n");
}

TEST_F(ProfileTest, ReplacingAKeyKeepsEveryOtherLineAndTheLineEndings) {
  ASSERT_TRUE(m_profile.WriteProfileString("w-12", "MAXLOG", "1300.00").IsOk());
  std::string strExpected = kCompanionFile;
  strExpected.replace(strExpected.find("maxLog=1234.50"), 14, "MAXLOG=1300.00");
  EXPECT_EQ(ReadWholeFile(m_strPath), strExpected);
}

TEST_F(ProfileTest, NewKeyGoesAfterTheSectionsLastEntryBeforeBlankLines) {
  ASSERT_TRUE(m_profile.WriteProfileString("General", "CursorLib", "n").IsOk());
  std::string strExpected = kCompanionFile;
  strExpected.insert(strExpected.find("\r\n\r\n[W-12]") + 2, "CursorLib=n\r\n");
  EXPECT_EQ(ReadWholeFile(m_strPath), strExpected);
}

TEST_F(ProfileTest, NewSectionIsAppended) {
  ASSERT_TRUE(m_profile.WriteProfileString("B-01", "BHA", "20.00").IsOk());
  EXPECT_EQ(ReadWholeFile(m_strPath), std::string(kCompanionFile) + "[B-01]\r\nBHA=20.00\r\n");
}

TEST_F(ProfileTest, FileWithoutFinalLineEndGainsOneBeforeNewLines) {
  WriteWholeFile(m_strPath, "[A]\nx=1");
  ASSERT_TRUE(m_profile.WriteProfileString("B", "y", "2").IsOk());
  EXPECT_EQ(ReadWholeFile(m_strPath), "[A]\nx=1\n[B]\ny=2\n");
}

TEST_F(ProfileTest, RefusesNamesAndValuesThatWouldBreakTheFormat) {
  struct CBadWrite {
    const char* szName;
    std::string strSection, strKey, strValue;
  } arrCases[] = {
      {"LineBreakInSection", "W\n[General]", "maxLog", "1"},
      {"BracketInSection", "W]x", "maxLog", "1"},
      {"EmptySection", "", "maxLog", "1"},
      {"EqualsInKey", "W-12", "a=b", "1"},
      {"LineBreakInKey", "W-12", "a\rb", "1"},
      {"EmptyKey", "W-12", "", "1"},
      {"LineBreakInValue", "W-12", "maxLog", "1\n[General]\nDynaset=y"},
  };
  for (const CBadWrite& c : arrCases) {
    CStatus status = m_profile.WriteProfileString(c.strSection, c.strKey, c.strValue);
    EXPECT_FALSE(status.IsOk()) << c.szName;
    EXPECT_FALSE(status.Message().empty()) << c.szName;
  }
  EXPECT_EQ(ReadWholeFile(m_strPath), kCompanionFile);
}

TEST_F(ProfileTest, WriteLeavesNoTemporaryFilesAndKeepsPermissions) {
  ::chmod(m_strPath.c_str(), 0600);
  ASSERT_TRUE(m_profile.WriteProfileString("W-12", "maxTraj", "10.00").IsOk());
  int nFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
    (void)entry;
    ++nFiles;
  }
  EXPECT_EQ(nFiles, 1);
  struct stat st {};
  ASSERT_EQ(::stat(m_strPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfileTest, UnwritableLocationReportsTheReason) {
  // A path below a plain file cannot be created, whoever runs the test.
  CProfile profile(m_strPath + "/LITHOVAR32.INI");
  CStatus status = profile.WriteProfileString("W-12", "maxTraj", "10.00");
  EXPECT_FALSE(status.IsOk());
  EXPECT_NE(status.ToString().find("INI "), std::string::npos);
  EXPECT_EQ(ReadWholeFile(m_strPath), kCompanionFile);
}

TEST_F(ProfileTest, DeleteRemovesOnlyThatKey) {
  ASSERT_TRUE(m_profile.DeleteProfileKey("W-12", "NotNumber").IsOk());
  std::string strExpected = kCompanionFile;
  strExpected.erase(strExpected.find("NotNumber=abc\r\n"), 15);
  EXPECT_EQ(ReadWholeFile(m_strPath), strExpected);
}

TEST_F(ProfileTest, RedirectPointsAtAnotherFileAndBack) {
  std::string strSelection = m_dir.File("selection.wst");
  {
    CProfileRedirect redirect(m_profile, strSelection);
    ASSERT_TRUE(m_profile.WriteProfileString("WITS Settings", "WB", "wb--uid:B-01").IsOk());
  }
  EXPECT_EQ(m_profile.Path(), m_strPath);
  EXPECT_EQ(ReadWholeFile(strSelection), "[WITS Settings]\nWB=wb--uid:B-01\n");
  EXPECT_EQ(ReadWholeFile(m_strPath), kCompanionFile);
}

}  // namespace
