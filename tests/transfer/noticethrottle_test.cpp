// The refresh notice of a streamed well: told at once after a quiet spell, at most once per
// interval in a burst, and the last batch of a burst told once the interval has passed.
#include "transfer/noticethrottle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One step of a script: at this many ms after the start, a batch is offered ('o') or the caller's
// timer asks for what is owed ('t'); told: whether the companion is told at that step.
struct CStep {
  int nAtMs;
  char cWhat;
  bool bTold;
};

struct CThrottleCase {
  const char* pszName;
  std::vector<CStep> arrSteps;
};

class NoticeThrottleTest : public ::testing::TestWithParam<CThrottleCase> {};

TEST_P(NoticeThrottleTest, ToldAsScripted) {
  CNoticeThrottle throttle(3s);
  const CNoticeThrottle::Clock::time_point tStart = CNoticeThrottle::Clock::now();
  for (const CStep& step : GetParam().arrSteps) {
    auto tAt = tStart + std::chrono::milliseconds(step.nAtMs);
    bool bTold = step.cWhat == 'o' ? throttle.Offer(tAt) : throttle.TakeOwed(tAt);
    EXPECT_EQ(bTold, step.bTold) << step.cWhat << " at " << step.nAtMs << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, NoticeThrottleTest,
    ::testing::Values(
        CThrottleCase{"FirstBatchToldAtOnce", {{0, 'o', true}, {0, 't', false}}},
        CThrottleCase{"BurstToldOncePerInterval",
                      {{0, 'o', true}, {500, 'o', false}, {1000, 'o', false}, {3000, 'o', true}, {3500, 'o', false}}},
        // The held-back batch is told when the interval has passed, not before, and only once.
        CThrottleCase{"LastBatchOfBurstToldLater",
                      {{0, 'o', true}, {500, 'o', false}, {2999, 't', false}, {3000, 't', true}, {3100, 't', false}}},
        // Telling the owed notice restarts the interval.
        CThrottleCase{"OwedNoticeRestartsInterval",
                      {{0, 'o', true}, {100, 'o', false}, {3000, 't', true}, {4000, 'o', false}, {6000, 't', true}}},
        // A batch told at once settles what was owed, so nothing is told twice.
        CThrottleCase{"OfferAfterIntervalSettlesOwed",
                      {{0, 'o', true}, {100, 'o', false}, {3200, 'o', true}, {9000, 't', false}}},
        CThrottleCase{"NothingOwedNothingTold", {{0, 't', false}, {10000, 't', false}}}),
    [](const ::testing::TestParamInfo<CThrottleCase>& caseInfo) { return std::string(caseInfo.param.pszName); });

TEST(NoticeThrottleOwedAtTest, GivesTheTimerTheDueTimeOnlyWhileOwed) {
  CNoticeThrottle throttle(3s);
  const auto tStart = CNoticeThrottle::Clock::now();
  EXPECT_FALSE(throttle.OwedAt());
  ASSERT_TRUE(throttle.Offer(tStart));
  EXPECT_FALSE(throttle.OwedAt());
  ASSERT_FALSE(throttle.Offer(tStart + 1s));
  ASSERT_TRUE(throttle.OwedAt());
  EXPECT_EQ(*throttle.OwedAt(), tStart + 3s);
  ASSERT_TRUE(throttle.TakeOwed(*throttle.OwedAt()));
  EXPECT_FALSE(throttle.OwedAt());
}

}  // namespace
