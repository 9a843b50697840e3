// The bearer token of the live-data endpoint: a token file is used only when it is a regular file
// of the user that nobody else may read or change, and a refusal says why without the token.
#include "transfer/etptokensource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/profile.h"
#include "tempdir.h"

namespace {

// The token every accepted case expects; its middle part is the text each refusal is checked never
// to contain.
constexpr char kToken[] = "eyJhbGciOi.secret-part.sig";

// One token-file case: the mode set on the file, whether the owner handed to the check is the
// current effective user, the file's text, and a phrase the refusal must contain.
struct CTokenFileCase {
  const char* pszName;
  mode_t nMode;
  bool bOwnedByUser;         // false: the check expects another owner than the file's
  const char* pszContent;
  const char* pszReason;     // "" when the token is taken
};

class EtpTokenFileTest : public ::testing::TestWithParam<CTokenFileCase> {};

TEST_P(EtpTokenFileTest, TakenOnlyFromAPrivateFileOfTheUser) {
  const CTokenFileCase& c = GetParam();
  CTempDir dir;
  std::string strPath = dir.File("etp.token");
  WriteWholeFile(strPath, c.pszContent);
  // The mode is set after the file is written, so the mode under test does not depend on the umask
  // applied at creation.
  ASSERT_EQ(::chmod(strPath.c_str(), c.nMode), 0);
  // This process always creates the file, so passing geteuid() + 1 as the expected owner makes the
  // file look like another user's without changing its owner.
  uid_t uidOwner = c.bOwnedByUser ? ::geteuid() : ::geteuid() + 1;
  CResult<std::string> token = CEtpTokenSource::FromFile(strPath, uidOwner);
  if (*c.pszReason == '\0') {
    ASSERT_TRUE(token.IsOk()) << token.Status().ToString();
    // In Mode400TrimmedFirstLine the token is the first line, with its surrounding spaces and the
    // CR removed.
    EXPECT_EQ(token.Value(), kToken);
    return;
  }
  ASSERT_FALSE(token.IsOk());
  std::string strReason = token.Status().ToString();
  // Each refusal is checked three ways: it gives the reason, it names the path, and it leaves out
  // the token's middle part.
  EXPECT_NE(strReason.find(c.pszReason), std::string::npos) << strReason;
  EXPECT_NE(strReason.find(strPath), std::string::npos) << "the refusal names the file";
  EXPECT_EQ(strReason.find("secret-part"), std::string::npos) << "the token is never shown";
}

// 0600 and 0400 are accepted. The group-readable, world-readable and group-writable files are
// refused with their mode in octal, and a blank-only file is refused as holding no token. The name
// lambda names each instance after pszName.
INSTANTIATE_TEST_SUITE_P(
    Files, EtpTokenFileTest,
    ::testing::Values(
        CTokenFileCase{"Mode600", 0600, true, "eyJhbGciOi.secret-part.sig\n", ""},
        CTokenFileCase{"Mode400TrimmedFirstLine", 0400, true, "  eyJhbGciOi.secret-part.sig \r\nsecond line\n", ""},
        CTokenFileCase{"GroupReadable", 0640, true, "eyJhbGciOi.secret-part.sig\n", "mode 0640"},
        CTokenFileCase{"WorldReadable", 0644, true, "eyJhbGciOi.secret-part.sig\n", "mode 0644"},
        CTokenFileCase{"GroupWritable", 0620, true, "eyJhbGciOi.secret-part.sig\n", "mode 0620"},
        CTokenFileCase{"OtherUsersFile", 0600, false, "eyJhbGciOi.secret-part.sig\n", "belongs to another user"},
        CTokenFileCase{"Empty", 0600, true, " \n", "holds no token"}),
    [](const ::testing::TestParamInfo<CTokenFileCase>& caseInfo) { return std::string(caseInfo.param.pszName); });

// A missing path is refused as unopenable. A folder is refused as no regular file; it is set to
// 0700 first so the refusal is about its type, not its mode.
TEST(EtpTokenSourceTest, MissingFileAndFolderAreRefused) {
  CTempDir dir;
  EXPECT_NE(CEtpTokenSource::FromFile(dir.File("none"), ::geteuid()).Status().ToString().find("cannot be opened"),
            std::string::npos);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0700), 0);
  EXPECT_NE(CEtpTokenSource::FromFile(dir.Path().string(), ::geteuid()).Status().ToString().find("no regular file"),
            std::string::npos);
}

// The window takes the environment's token before the file's, and a refused file is a failure,
// not a silent session without a token.
TEST(EtpTokenSourceTest, WindowPrefersEnvironmentThenSettingsFile) {
  CTempDir dir;
  std::string strTokenFile = dir.File("etp.token");
  WriteWholeFile(strTokenFile, "file-token\n");
  // Mode 0644 makes the first lookup refuse the file that the settings name.
  ASSERT_EQ(::chmod(strTokenFile.c_str(), 0644), 0);
  std::string strIni = dir.File("quorvel.ini");
  WriteWholeFile(strIni, "[Store]\nETP Token File=" + strTokenFile + "\n");
  CProfile profile(strIni);

  ::unsetenv(CEtpTokenSource::kEnvironmentName);
  // With the variable unset, a refused file comes back as a failure rather than as an empty token.
  CResult<std::string> refused = CEtpTokenSource::ForWindow(profile);
  ASSERT_FALSE(refused.IsOk());
  EXPECT_NE(refused.Status().ToString().find("mode 0644"), std::string::npos);

  // Once the file is private, its first line is taken.
  ASSERT_EQ(::chmod(strTokenFile.c_str(), 0600), 0);
  CResult<std::string> fromFile = CEtpTokenSource::ForWindow(profile);
  ASSERT_TRUE(fromFile.IsOk()) << fromFile.Status().ToString();
  EXPECT_EQ(fromFile.Value(), "file-token");

  ::setenv(CEtpTokenSource::kEnvironmentName, "env-token", 1);
  // The environment variable wins over a valid file; it is unset again afterwards so later tests
  // in the process do not see it.
  EXPECT_EQ(CEtpTokenSource::ForWindow(profile).Value(), "env-token");
  ::unsetenv(CEtpTokenSource::kEnvironmentName);

  // A profile with no ETP Token File entry and no variable gives success with an empty token.
  CProfile none(dir.File("empty.ini"));
  CResult<std::string> noToken = CEtpTokenSource::ForWindow(none);
  ASSERT_TRUE(noToken.IsOk());
  EXPECT_EQ(noToken.Value(), "");
}

}  // namespace
