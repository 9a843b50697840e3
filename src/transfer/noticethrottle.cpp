/*
 * Lets a notice through at most once per interval: Offer refuses one that comes too soon and keeps
 * it owed, TakeOwed lets that owed notice through once the interval has passed, and OwedAt says
 * when.
 */
#include "transfer/noticethrottle.h"

CNoticeThrottle::CNoticeThrottle(std::chrono::milliseconds interval) : m_interval(interval) {}

bool CNoticeThrottle::Offer(Clock::time_point tNow) {
  if (m_tLastNotice && tNow - *m_tLastNotice < m_interval) {
    m_bOwed = true;
    return false;
  }
  m_tLastNotice = tNow;
  m_bOwed = false;
  return true;
}

bool CNoticeThrottle::TakeOwed(Clock::time_point tNow) {
  // With a 1 s interval and the last notice at 0.0 s, an offer at 0.4 s is refused and owed; it is
  // taken here at 1.0 s or later.
  if (!m_bOwed || (m_tLastNotice && tNow - *m_tLastNotice < m_interval)) return false;
  m_tLastNotice = tNow;
  m_bOwed = false;
  return true;
}

std::optional<CNoticeThrottle::Clock::time_point> CNoticeThrottle::OwedAt() const {
  if (!m_bOwed) return std::nullopt;
  return m_tLastNotice ? *m_tLastNotice + m_interval : Clock::time_point{};
}
