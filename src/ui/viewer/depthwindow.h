// CDepthWindow: the stretch of depth every log track shows, so that all tracks stay locked to one
// depth axis. It knows the extent of the data (the shallowest to the deepest sample drawn) and
// the range shown inside it, and moves that range as the operator zooms, pans or types a range.
// The range shown never leaves the extent and never gets thinner than kMinSpan. Plain value;
// any thread.
#pragma once

#include "common/status.h"

class CDepthWindow {
 public:
  // The thinnest range a zoom reaches, in the depth unit: a few samples of a fine curve.
  static constexpr double kMinSpan = 0.05;

  // A new extent; the whole of it is shown. An extent of one depth is widened by one unit
  // either way so that it can be drawn.
  void SetExtent(double dTop, double dBottom);
  double ExtentTop() const { return m_dExtentTop; }
  double ExtentBottom() const { return m_dExtentBottom; }
  double Top() const { return m_dTop; }
  double Bottom() const { return m_dBottom; }
  double Span() const { return m_dBottom - m_dTop; }
  bool ShowsAll() const { return m_dTop <= m_dExtentTop && m_dBottom >= m_dExtentBottom; }

  // A typed range: shown as far as it lies inside the extent. Fails (and changes nothing) when
  // top is not above bottom or the range misses the extent.
  CStatus Show(double dTop, double dBottom);
  void ShowAll();
  // Zooms by dFactor (below 1 in, above 1 out) keeping dDepth where it is on the screen.
  void ZoomAt(double dDepth, double dFactor);
  // Moves the range by dDelta (positive: deeper), stopping at the extent's ends.
  void Pan(double dDelta);
  // Where a depth lies in the range shown: 0 at its top, 1 at its bottom.
  double Fraction(double dDepth) const { return (dDepth - m_dTop) / Span(); }
  double DepthAt(double dFraction) const { return m_dTop + dFraction * Span(); }

 private:
  // Puts a range of the given span back inside the extent.
  void Place(double dTop, double dSpan);

  double m_dExtentTop = 0.0;
  double m_dExtentBottom = 1.0;
  double m_dTop = 0.0;
  double m_dBottom = 1.0;
};
