// CNoticeThrottle: how often the companion application is told that a streamed well got rows.
// A stream writes a batch every half second; a refresh notice per batch would keep the companion
// redrawing. The first batch of a quiet spell is told at once, later ones at most once per
// interval, and a batch that was held back is told once the interval has passed, so the last rows
// of a burst never stay untold. The caller owns the clock (times are handed in) and does the
// telling. Plain value; one thread (the front end's).
#pragma once

#include <chrono>
#include <optional>

class CNoticeThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::seconds kDefaultInterval{3};

  explicit CNoticeThrottle(std::chrono::milliseconds interval = kDefaultInterval);

  // A batch wrote rows at tNow: true when the companion is to be told now (the caller tells it);
  // false when the last notice is too recent, and a notice is owed.
  bool Offer(Clock::time_point tNow);
  // True once, when a notice is owed and its time has come at tNow (the caller tells it then);
  // the owed notice is settled by it.
  bool TakeOwed(Clock::time_point tNow);
  // When the owed notice falls due, for the caller's timer; nullopt when nothing is owed.
  std::optional<Clock::time_point> OwedAt() const;

 private:
  std::chrono::milliseconds m_interval;
  std::optional<Clock::time_point> m_tLastNotice;
  bool m_bOwed = false;
};
