// A followed well's progress: marks kept exact and written in one form, and the operator's typed
// marks told apart from the ones the settings file keeps.
#include <gtest/gtest.h>

#include "common/numberrules.h"
#include "common/profile.h"
#include "tempdir.h"
#include "transfer/followprogress.h"

namespace {

TEST(FollowProgressTest, MarksAreWrittenInTwoDecimalsOnlyWhenThatIsExact) {
  const struct {
    double dValue;
    const char* pszText;
  } kCases[] = {
      {-1.0, "-1.00"},  {0.0, "0.00"}, {1234.5, "1234.50"}, {20.0, "20.00"},
      {3535.02001953125, "3535.02001953125"},  // real store data: two decimals would lie below it
      {100.006, "100.006"},                    // ... or above it
  };
  for (const auto& c : kCases) EXPECT_EQ(CFollowProgress::Text(c.dValue), c.pszText);
}

TEST(FollowProgressTest, SavedMarksReadBackExactly) {
  CTempDir dir;
  CProfile profile;
  profile.SetPath(dir.File("LITHOVAR32.INI"));
  CFollowProgress progress;
  progress.Reset("w-1", -1.0, -1.0);
  ASSERT_TRUE(progress.SaveLogMark(profile, 3535.02001953125).IsOk());
  ASSERT_TRUE(progress.SaveTrajectoryMark(profile, "t-1", 2000.125).IsOk());
  ASSERT_TRUE(progress.SaveWellTrajectoryMark(profile).IsOk());
  EXPECT_EQ(profile.GetProfileString("w-1", "maxLog", ""), "3535.02001953125");
  EXPECT_EQ(profile.GetProfileString("w-1", "maxTraj:t-1", ""), "2000.125");
  EXPECT_EQ(profile.GetProfileString("w-1", "maxTraj", ""), "2000.125");

  // The window shows the marks with fewer digits; an untouched field is no choice, and the pass
  // goes on from the exact saved mark.
  CFollowProgress again;
  auto asShown = [](double dValue) { return *CNumberRules::FieldNumber(CNumberRules::FieldText(dValue)); };
  again.Reset("w-1", asShown(3535.02001953125), asShown(2000.125));
  ASSERT_TRUE(again.LoadTrajectoryMarks(profile, {"t-1"}).IsOk());
  again.NoteOperatorChoice(profile);
  EXPECT_FALSE(again.LogMarkChosen());
  EXPECT_FALSE(again.TrajectoryMarkChosen());
  EXPECT_EQ(again.LogMark(), 3535.02001953125);
  EXPECT_EQ(again.TrajectoryMarkOf("t-1"), 2000.125);
}

TEST(FollowProgressTest, TypedMarksAreTheOperatorsChoiceForEverythingTheyCover) {
  CTempDir dir;
  CProfile profile;
  profile.SetPath(dir.File("LITHOVAR32.INI"));
  ASSERT_TRUE(profile.WriteProfileString("w-1", "maxLog", "800.00").IsOk());
  ASSERT_TRUE(profile.WriteProfileString("w-1", "maxTraj", "900.00").IsOk());
  ASSERT_TRUE(profile.WriteProfileString("w-1", "maxTraj:t-1", "900.00").IsOk());
  ASSERT_TRUE(profile.WriteProfileString("w-1", "maxTraj:t-2", "400.00").IsOk());

  CFollowProgress progress;
  progress.Reset("w-1", 800.0, -1.0);  // the log mark as it was, the survey mark typed back to -1
  ASSERT_TRUE(progress.LoadTrajectoryMarks(profile, {"t-1", " t-2 "}).IsOk());
  progress.NoteOperatorChoice(profile);
  EXPECT_FALSE(progress.LogMarkChosen());
  EXPECT_TRUE(progress.TrajectoryMarkChosen());
  // Every trajectory starts over, not only the one the well's mark came from.
  EXPECT_EQ(progress.TrajectoryMarkOf("t-1"), -1.0);
  EXPECT_EQ(progress.TrajectoryMarkOf("t-2"), -1.0);
}

}  // namespace
