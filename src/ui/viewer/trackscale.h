// CTrackScale: how a curve's values map across its track: a linear or logarithmic scale from the
// value at the left edge to the value at the right edge (left above right draws the curve
// reversed, as porosity is drawn). Gives the position of a value as a share of the track's width
// and the ticks of the scale. Plain value; any thread.
#pragma once

#include "ui/viewer/niceticks.h"

class CTrackScale {
 public:
  // REQUIRES: dLeft != dRight, both finite.
  static CTrackScale Linear(double dLeft, double dRight) { return CTrackScale(dLeft, dRight, false); }
  // REQUIRES: dLeft != dRight, both above 0.
  static CTrackScale Logarithmic(double dLeft, double dRight) { return CTrackScale(dLeft, dRight, true); }

  double Left() const { return m_dLeft; }
  double Right() const { return m_dRight; }
  bool IsLogarithmic() const { return m_bLog; }

  // 0 at the left edge, 1 at the right, outside for values off the scale; NaN for a value a
  // logarithmic scale cannot show (0 or below).
  double Fraction(double dValue) const;
  // The value at a share of the width (the inverse of Fraction).
  double Value(double dFraction) const;
  // The scale's ticks, at most nMaxTicks + 1, ascending in value.
  CTickSet Ticks(int nMaxTicks) const;

 private:
  CTrackScale(double dLeft, double dRight, bool bLog) : m_dLeft(dLeft), m_dRight(dRight), m_bLog(bLog) {}

  double m_dLeft;
  double m_dRight;
  bool m_bLog;
};
