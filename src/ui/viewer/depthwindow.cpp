/*
 * Keeps the shown range inside the extent: every change of range goes through Place, which caps
 * the span at the extent and clamps the top, while Show and ZoomAt check their input first.
 */
#include "ui/viewer/depthwindow.h"

#include <algorithm>
#include <cmath>

#include "ui/viewer/niceticks.h"

void CDepthWindow::SetExtent(double dTop, double dBottom) {
  if (dTop > dBottom) std::swap(dTop, dBottom);
  // Example: an extent from 1000 to 1000.02 becomes 999 to 1001.02.
  if (dBottom - dTop < kMinSpan) {
    dTop -= 1.0;
    dBottom += 1.0;
  }
  m_dExtentTop = dTop;
  m_dExtentBottom = dBottom;
  ShowAll();
}

void CDepthWindow::ShowAll() {
  m_dTop = m_dExtentTop;
  m_dBottom = m_dExtentBottom;
}

CStatus CDepthWindow::Show(double dTop, double dBottom) {
  if (!std::isfinite(dTop) || !std::isfinite(dBottom) || !(dTop < dBottom))
    return CStatus::Error("Depth range", "the top must be above the bottom");
  // A range that only touches the extent at one end counts as missing it.
  if (dBottom <= m_dExtentTop || dTop >= m_dExtentBottom)
    return CStatus::Error("Depth range", "the data lie between " + CNiceTicks::Label(m_dExtentTop, -1) + " and " +
                                             CNiceTicks::Label(m_dExtentBottom, -1));
  dTop = std::max(dTop, m_dExtentTop);
  dBottom = std::min(dBottom, m_dExtentBottom);
  Place(dTop, std::max(dBottom - dTop, kMinSpan));
  return CStatus::Ok();
}

void CDepthWindow::ZoomAt(double dDepth, double dFactor) {
  if (!(dFactor > 0.0)) return;
  double dExtent = m_dExtentBottom - m_dExtentTop;
  // Example: top 1000, span 100, zoom at 1025 by 0.8: the share is 0.25, the span 80, the new top
  // 1005, so 1025 stays a quarter down.
  double dSpan = std::clamp(Span() * dFactor, std::min(kMinSpan, dExtent), dExtent);
  double dShare = std::clamp(Fraction(dDepth), 0.0, 1.0);
  Place(dDepth - dShare * dSpan, dSpan);
}

void CDepthWindow::Pan(double dDelta) { Place(m_dTop + dDelta, Span()); }

void CDepthWindow::Place(double dTop, double dSpan) {
  // Capping the span first keeps the clamp's lower bound at or below its upper bound.
  dSpan = std::min(dSpan, m_dExtentBottom - m_dExtentTop);
  dTop = std::clamp(dTop, m_dExtentTop, m_dExtentBottom - dSpan);
  m_dTop = dTop;
  m_dBottom = dTop + dSpan;
}
