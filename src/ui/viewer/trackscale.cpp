/*
 * Maps a value to its share of the track width and back, linearly or by log ratio, and takes ticks
 * from the matching kind of scale.
 */
#include "ui/viewer/trackscale.h"

#include <cmath>
#include <limits>

double CTrackScale::Fraction(double dValue) const {
  if (!m_bLog) return (dValue - m_dLeft) / (m_dRight - m_dLeft);
  if (!(dValue > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  // Log share example: left 1, right 1000 and value 10 give log 10 / log 1000 = 1/3.
  return std::log(dValue / m_dLeft) / std::log(m_dRight / m_dLeft);
}

double CTrackScale::Value(double dFraction) const {
  if (!m_bLog) return m_dLeft + dFraction * (m_dRight - m_dLeft);
  return m_dLeft * std::pow(m_dRight / m_dLeft, dFraction);
}

CTickSet CTrackScale::Ticks(int nMaxTicks) const {
  return m_bLog ? CNiceTicks::Logarithmic(m_dLeft, m_dRight, nMaxTicks)
                : CNiceTicks::Linear(m_dLeft, m_dRight, nMaxTicks);
}
