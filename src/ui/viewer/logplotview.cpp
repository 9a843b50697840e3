/*
 * Assembles the log plot: the depth column, a scrolled strip of track views and a vertical depth
 * bar, all reading one CDepthWindow. Zoom, pan, scroll and typed ranges change that window and
 * then call Refresh, which hands new ticks to the column and tracks, resets the depth bar and
 * emits RangeChanged. The view filters the column's and tracks' mouse and wheel events; until
 * SetTracks adds a track those events pass through.
 */
#include "ui/viewer/logplotview.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/viewer/curvereadout.h"
#include "ui/viewer/depthaxisview.h"

namespace {

// The scroll bar counts the extent in this many steps.
constexpr int kScrollSteps = 100000;
// One notch of the wheel zooms by this much.
constexpr double kZoomPerNotch = 0.8;
// One notch of Shift+wheel moves by this share of the range shown.
constexpr double kPanPerNotch = 0.1;
// Depth labels are about this far apart, in pixels.
constexpr int kPixelsPerDepthTick = 50;

}  // namespace

CLogPlotView::CLogPlotView(QWidget* pParent) : QWidget(pParent) {
  m_pAxis = new CDepthAxisView(m_window);
  m_pAxis->setObjectName("m_axisDepth");
  m_pAxis->installEventFilter(this);
  m_pStrip = new QWidget;
  m_pStripLayout = new QHBoxLayout(m_pStrip);
  m_pStripLayout->setContentsMargins(0, 0, 0, 0);
  m_pStripLayout->setSpacing(0);
  // The room the tracks leave at their widest stays empty on the right.
  m_pStripLayout->addStretch(0);
  m_pScroll = new QScrollArea;
  m_pScroll->setObjectName("m_scrollTracks");
  m_pScroll->setWidget(m_pStrip);
  m_pScroll->setWidgetResizable(true);
  m_pScroll->setFrameShape(QFrame::NoFrame);
  // Always there, so the tracks' height (and so their depths) matches the depth column's.
  m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_pDepthBar = new QScrollBar(Qt::Vertical);
  m_pDepthBar->setObjectName("m_scrollDepth");
  connect(m_pDepthBar, &QScrollBar::valueChanged, this, &CLogPlotView::OnScrolled);

  auto* pAxisColumn = new QVBoxLayout;
  pAxisColumn->setContentsMargins(0, 0, 0, 0);
  pAxisColumn->setSpacing(0);
  pAxisColumn->addWidget(m_pAxis, 1);
  // Space under the column as tall as the tracks' horizontal scroll bar, so the column's body ends
  // where the tracks' bodies end.
  pAxisColumn->addSpacing(m_pScroll->horizontalScrollBar()->sizeHint().height());
  auto* pLayout = new QHBoxLayout(this);
  pLayout->setContentsMargins(0, 0, 0, 0);
  pLayout->setSpacing(0);
  pLayout->addLayout(pAxisColumn);
  pLayout->addWidget(m_pScroll, 1);
  pLayout->addWidget(m_pDepthBar);
  Refresh();
}

void CLogPlotView::SetTracks(const std::vector<std::vector<CTrackCurve>>& arrTracks, const QString& strDepthUnit) {
  // The old tracks leave the list before any of them goes: a track deleted under the pointer gets
  // its leave event as it dies, and the cursor it clears must reach only the tracks still there.
  std::vector<CLogTrackView*> arrOld;
  arrOld.swap(m_arrTracks);
  for (CLogTrackView* pTrack : arrOld) {
    pTrack->removeEventFilter(this);
    delete pTrack;
  }
  m_dCursor.reset();
  bool bAny = false;
  double dTop = 0.0, dBottom = 1.0;
  // The extent runs from the shallowest first depth to the deepest last depth of any curve, so
  // each curve's depths must ascend; curves without samples are skipped, and with none at all the
  // extent stays 0 to 1.
  for (const std::vector<CTrackCurve>& arrCurves : arrTracks)
    for (const CTrackCurve& curve : arrCurves) {
      const std::vector<double>& arrDepth = curve.pCurve->arrDepth;
      if (arrDepth.empty()) continue;
      dTop = bAny ? std::min(dTop, arrDepth.front()) : arrDepth.front();
      dBottom = bAny ? std::max(dBottom, arrDepth.back()) : arrDepth.back();
      bAny = true;
    }
  m_window.SetExtent(dTop, dBottom);
  m_strDepthUnit = strDepthUnit;
  m_pAxis->SetUnit(strDepthUnit);
  // Starting at 1 gives even a track of no curves a header one curve high.
  size_t nMostCurves = 1;
  for (const std::vector<CTrackCurve>& arrCurves : arrTracks) {
    auto* pTrack = new CLogTrackView(m_window, arrCurves);
    QString strName;
    for (const CTrackCurve& curve : arrCurves)
      strName += (strName.isEmpty() ? "" : "+") + QString::fromStdString(curve.pCurve->info.strMnemonic);
    pTrack->setObjectName("track_" + strName);
    pTrack->installEventFilter(this);
    // Inserting at the track count keeps the tracks in the order given, left of the stretch added
    // in the constructor.
    m_pStripLayout->insertWidget(static_cast<int>(m_arrTracks.size()), pTrack, 1);
    m_arrTracks.push_back(pTrack);
    nMostCurves = std::max(nMostCurves, arrCurves.size());
  }
  // One header height for all tracks and the column keeps their bodies, and so their depths per
  // row, aligned.
  int nHeader = CLogTrackView::HeaderHeightFor(static_cast<int>(nMostCurves), fontMetrics());
  for (CLogTrackView* pTrack : m_arrTracks) pTrack->SetHeaderHeight(nHeader);
  m_pAxis->SetHeaderHeight(nHeader);
  Refresh();
  emit CursorMoved();  // the cursor has gone with the old tracks
}

CStatus CLogPlotView::ShowRange(double dTop, double dBottom) {
  CStatus status = m_window.Show(dTop, dBottom);
  if (status.IsOk()) Refresh();
  return status;
}

void CLogPlotView::ShowAll() {
  m_window.ShowAll();
  Refresh();
}

void CLogPlotView::ZoomAt(double dDepth, double dFactor) {
  m_window.ZoomAt(dDepth, dFactor);
  Refresh();
}

void CLogPlotView::Pan(double dDelta) {
  m_window.Pan(dDelta);
  Refresh();
}

void CLogPlotView::SetCursorDepth(std::optional<double> dDepth) {
  m_dCursor = dDepth;
  m_pAxis->SetCursorDepth(dDepth);
  for (CLogTrackView* pTrack : m_arrTracks) pTrack->SetCursorDepth(dDepth);
  emit CursorMoved();
}

QString CLogPlotView::ReadoutText() const {
  if (!m_dCursor) return QString();
  // Half a pixel row: a zoomed-out track reads the sample its row shows.
  double dHalfRow = m_window.Span() / std::max(m_pAxis->BodyRect().height(), 1) / 2.0;
  // One decimal more than ticks for about ten labels over the range shown, and at least two.
  int nDecimals = std::max(CNiceTicks::Linear(m_window.Top(), m_window.Bottom(), 10).nDecimals + 1, 2);
  QString strText = "Depth " + QString::fromStdString(CNiceTicks::Label(*m_dCursor, nDecimals));
  if (!m_strDepthUnit.isEmpty()) strText += " " + m_strDepthUnit;
  for (CLogTrackView* pTrack : m_arrTracks)
    for (const CTrackCurve& curve : pTrack->Curves()) {
      const CStoredCurveInfo& info = curve.pCurve->info;
      // Example: a span of 100 over 500 rows gives a half row of 0.1; a curve step of 0.5 gives
      // 0.375, the larger, as tolerance.
      std::optional<CReadoutValue> value =
          CCurveReadout::ValueAt(*curve.pCurve, *m_dCursor, std::max(curve.dStep * 0.75, dHalfRow));
      // A dash when no sample lies within tolerance, "null" for a null sample, else six
      // significant digits; units follow only a real value.
      QString strValue = !value ? "-" : value->bNull ? "null" : QString::number(value->dValue, 'g', 6);
      strText += "   " + QString::fromStdString(info.strMnemonic) + " " + strValue;
      if (value && !value->bNull && !info.strUnits.empty()) strText += " " + QString::fromStdString(info.strUnits);
    }
  return strText;
}

void CLogPlotView::Refresh() {
  int nRows = m_pAxis->BodyRect().height();
  // About one tick per 50 rows of body, never fewer than two.
  CTickSet ticks = CNiceTicks::Linear(m_window.Top(), m_window.Bottom(), std::max(2, nRows / kPixelsPerDepthTick));
  m_pAxis->SetTicks(ticks);
  for (CLogTrackView* pTrack : m_arrTracks) {
    pTrack->SetDepthTicks(ticks.arrValues);
    pTrack->RangeChanged();
  }
  double dExtent = m_window.ExtentBottom() - m_window.ExtentTop();
  // Example: extent 1000, span 250, top 500 below the extent's top: page 25000, range 0 to 75000,
  // value 50000, so the thumb covers the share shown.
  int nPage = static_cast<int>(std::lround(m_window.Span() / dExtent * kScrollSteps));
  // The guard stops OnScrolled from panning again while the bar is set here; setRange and setValue
  // can both emit valueChanged.
  m_bScrolling = true;
  m_pDepthBar->setRange(0, kScrollSteps - nPage);
  m_pDepthBar->setPageStep(nPage);
  m_pDepthBar->setSingleStep(std::max(nPage / 10, 1));
  m_pDepthBar->setValue(static_cast<int>(std::lround((m_window.Top() - m_window.ExtentTop()) / dExtent * kScrollSteps)));
  m_bScrolling = false;
  emit RangeChanged();
}

void CLogPlotView::OnScrolled(int nValue) {
  if (m_bScrolling) return;
  double dExtent = m_window.ExtentBottom() - m_window.ExtentTop();
  // The bar value maps to a target top; Pan moves there and Place clamps it into the extent.
  m_window.Pan(m_window.ExtentTop() + nValue * dExtent / kScrollSteps - m_window.Top());
  Refresh();
}

void CLogPlotView::resizeEvent(QResizeEvent* pEvent) {
  QWidget::resizeEvent(pEvent);
  Refresh();
}

double CLogPlotView::DepthAtRow(QWidget* pWidget, double dY) const {
  if (pWidget == m_pAxis) return m_pAxis->DepthAtY(dY);
  // Any other watched widget is a track, as only the column and the tracks get this filter.
  return static_cast<CLogTrackView*>(pWidget)->DepthAtY(dY);
}

bool CLogPlotView::eventFilter(QObject* pWatched, QEvent* pEvent) {
  auto* pWidget = qobject_cast<QWidget*>(pWatched);
  // Without tracks every event passes through, so nothing zooms an empty plot.
  if (pWidget == nullptr || m_arrTracks.empty()) return QWidget::eventFilter(pWatched, pEvent);
  switch (pEvent->type()) {
    case QEvent::Wheel: {
      auto* pWheel = static_cast<QWheelEvent*>(pEvent);
      // An angle delta of 120 is one notch; a purely horizontal wheel gives 0 and is swallowed.
      double dNotches = pWheel->angleDelta().y() / 120.0;
      if (dNotches == 0.0) return true;
      // With Shift, wheel up moves shallower by a tenth of the span per notch; otherwise one notch
      // up zooms in by 0.8 and one down out by 1.25, around the depth under the mouse.
      if (pWheel->modifiers() & Qt::ShiftModifier) Pan(-dNotches * kPanPerNotch * m_window.Span());
      else ZoomAt(DepthAtRow(pWidget, pWheel->position().y()), std::pow(kZoomPerNotch, dNotches));
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* pMouse = static_cast<QMouseEvent*>(pEvent);
      // Every press is swallowed; only the left button grabs a depth for dragging.
      if (pMouse->button() == Qt::LeftButton) m_dDragFrom = DepthAtRow(pWidget, pMouse->position().y());
      return true;
    }
    case QEvent::MouseButtonRelease:
      m_dDragFrom.reset();
      return true;
    case QEvent::MouseMove: {
      auto* pMouse = static_cast<QMouseEvent*>(pEvent);
      double dDepth = DepthAtRow(pWidget, pMouse->position().y());
      // Dragging keeps the depth that was grabbed under the mouse.
      if (m_dDragFrom && (pMouse->buttons() & Qt::LeftButton)) {
        // Panning by grabbed minus current depth brings the grabbed depth back under the mouse, so
        // the cursor reports it.
        Pan(*m_dDragFrom - dDepth);
        dDepth = *m_dDragFrom;
      }
      // The column's header height is every track's too, so one body top tells header from body
      // for all of them.
      bool bInBody = pMouse->position().y() >= m_pAxis->BodyRect().top();
      SetCursorDepth(bInBody ? std::optional<double>(dDepth) : std::nullopt);
      return false;
    }
    case QEvent::Leave:
      // Returning false lets the widget see the leave as well.
      SetCursorDepth(std::nullopt);
      return false;
    default:
      return QWidget::eventFilter(pWatched, pEvent);
  }
}
