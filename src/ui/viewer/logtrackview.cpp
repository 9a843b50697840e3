/*
 * Draws one log track. The constructor resolves each curve's scale once from all of its values.
 * Each paint draws a header row per curve (name, unit, tick marks and the labels that fit) above a
 * body where each curve's thinned segments run down the shared depth window. The thinned segments
 * are cached in m_arrDrawn and rebuilt at the first DrawnSegments call after RangeChanged, a new
 * header height or a resize marks them stale, so a cursor move only repaints. BodyRect, DepthAtY
 * and YOfDepth convert between pixel rows and depths through the window's fractions.
 */
#include "ui/viewer/logtrackview.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/viewer/depthwindow.h"

namespace {

constexpr int kPad = 3;
const QColor kGrid(222, 222, 222);
const QColor kHeaderBack(246, 246, 246);
const QColor kCursor(200, 30, 30);

// The smallest, largest and smallest positive value a curve holds, nulls left out.
struct CValueRange {
  // Starting at +infinity and -infinity means a curve with no usable value leaves both ends
  // infinite, which Resolve takes as "no data".
  double dMin = std::numeric_limits<double>::infinity();
  double dMax = -std::numeric_limits<double>::infinity();
  // 0 stands for "no positive value seen yet"; the test below relies on it, since no positive
  // value is 0.
  double dMinPositive = 0.0;
};

CValueRange RangeOf(const CStoredCurve& curve) {
  CValueRange range;
  for (double dValue : curve.arrValue) {
    // Null samples and NaN or infinite values are skipped so they cannot stretch an automatic
    // scale.
    if (curve.info.IsNull(dValue) || !std::isfinite(dValue)) continue;
    range.dMin = std::min(range.dMin, dValue);
    range.dMax = std::max(range.dMax, dValue);
    if (dValue > 0.0 && (range.dMinPositive == 0.0 || dValue < range.dMinPositive)) range.dMinPositive = dValue;
  }
  return range;
}

}  // namespace

CLogTrackView::CLogTrackView(const CDepthWindow& window, std::vector<CTrackCurve> arrCurves, QWidget* pParent)
    : QWidget(pParent), m_window(window), m_arrCurves(std::move(arrCurves)) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumWidth(kMinWidth);
  setMaximumWidth(kMaxWidth);
  for (const CTrackCurve& curve : m_arrCurves) {
    // Resolved against every sample of the curve, not the depths shown, so zooming never rescales
    // a curve; 4 is how many ticks an automatic scale's rounding aims at.
    CValueRange range = RangeOf(*curve.pCurve);
    m_arrScales.push_back(curve.choice.Resolve(range.dMin, range.dMax, range.dMinPositive, 4));
  }
  // One cache slot per curve, filled at the first DrawnSegments call because m_bStale starts true.
  m_arrDrawn.resize(m_arrCurves.size());
}

int CLogTrackView::HeaderHeightFor(int nCurves, const QFontMetrics& metrics) {
  // Each curve row is two text lines (name, then scale labels) plus a pad, and one more pad goes
  // on top; with a font height of 15 and 2 curves: 2 * (30 + 3) + 3 = 69 pixels.
  return nCurves * (2 * metrics.height() + kPad) + kPad;
}

void CLogTrackView::SetHeaderHeight(int nHeight) {
  m_nHeaderHeight = nHeight;
  // A new header height changes the body's height and so the number of rows to thin to, hence the
  // stale mark.
  RangeChanged();
}

void CLogTrackView::SetDepthTicks(std::vector<double> arrTicks) {
  m_arrDepthTicks = std::move(arrTicks);
  update();
}

void CLogTrackView::SetCursorDepth(std::optional<double> dDepth) {
  m_dCursor = dDepth;
  update();
}

void CLogTrackView::RangeChanged() {
  m_bStale = true;
  update();
}

// Only marks the cache stale; Qt paints the widget again after a resize on its own.
void CLogTrackView::resizeEvent(QResizeEvent*) { m_bStale = true; }

QRect CLogTrackView::BodyRect() const {
  // The height is kept at least 1 so DepthAtY never divides by zero when the widget is shorter
  // than its header.
  return QRect(0, m_nHeaderHeight, width(), std::max(height() - m_nHeaderHeight, 1));
}

double CLogTrackView::DepthAtY(double dY) const {
  QRect rectBody = BodyRect();
  // With a body top of 69 and a height of 400, row 269 gives (269 - 69) / 400 = 0.5, the depth
  // halfway down the window.
  return m_window.DepthAt((dY - rectBody.top()) / rectBody.height());
}

double CLogTrackView::YOfDepth(double dDepth) const {
  QRect rectBody = BodyRect();
  return rectBody.top() + m_window.Fraction(dDepth) * rectBody.height();
}

const std::vector<CPlotSegment>& CLogTrackView::DrawnSegments(size_t nCurve) const {
  // Rebuilds every curve at once, not only nCurve, so one paint thins each curve once; the mutable
  // members let this const getter fill the cache.
  if (m_bStale) {
    // The body's pixel height is the number of rows the decimator thins to.
    int nRows = BodyRect().height();
    for (size_t n = 0; n < m_arrCurves.size(); ++n)
      m_arrDrawn[n] = CCurveDecimator::Segments(*m_arrCurves[n].pCurve, m_window.Top(), m_window.Bottom(), nRows);
    m_bStale = false;
  }
  return m_arrDrawn[nCurve];
}

// One tick per 45 pixels, at least 2: a 150-pixel track gets 3 and a 300-pixel track gets 6.
int CLogTrackView::MaxTicks() const { return std::max(2, width() / 45); }

void CLogTrackView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // Every pixel is filled here because the constructor set WA_OpaquePaintEvent.
  painter.fillRect(QRect(0, 0, width(), m_nHeaderHeight), kHeaderBack);
  for (size_t n = 0; n < m_arrCurves.size(); ++n) PaintHeader(painter, n);
  PaintBody(painter);
  painter.setPen(Qt::gray);
  painter.drawLine(0, m_nHeaderHeight, width(), m_nHeaderHeight);
  painter.drawLine(width() - 1, 0, width() - 1, height());
}

QRect CLogTrackView::HeaderRow(size_t nCurve) const {
  // Must match the row height in HeaderHeightFor so the rows fit the header height the plot view
  // sets.
  int nRowHeight = 2 * fontMetrics().height() + kPad;
  return QRect(0, kPad + static_cast<int>(nCurve) * nRowHeight, width(), nRowHeight);
}

std::vector<CLogTrackView::CScaleLabel> CLogTrackView::ScaleLabels(size_t nCurve) const {
  const CTrackScale& scale = m_arrScales[nCurve];
  QRect rectRow = HeaderRow(nCurve);
  QFontMetrics metrics = fontMetrics();
  int nLine = metrics.height();
  CTickSet ticks = scale.Ticks(MaxTicks());
  std::vector<std::pair<double, QString>> arrTicks;
  for (double dValue : ticks.arrValues)
    arrTicks.emplace_back(scale.Fraction(dValue) * (rectRow.width() - 1),
                          QString::fromStdString(CNiceTicks::Label(dValue, ticks.nDecimals)));
  // Sorted by x so the overlap test runs left to right; on a reversed scale, ascending values give
  // positions that run right to left.
  std::sort(arrTicks.begin(), arrTicks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CScaleLabel> arrLabels;
  int nFreeFrom = rectRow.left();
  int nGap = metrics.horizontalAdvance(QStringLiteral("  "));
  for (const auto& [dX, strLabel] : arrTicks) {
    int nWidth = metrics.horizontalAdvance(strLabel);
    // Centred on the tick, then clamped one pixel inside the row, so a tick at x = 0 with a
    // 20-pixel label starts at left + 1 and not at -10.
    int nLeft = std::clamp(static_cast<int>(std::lround(dX)) - nWidth / 2, rectRow.left() + 1,
                           rectRow.right() - nWidth - 1);
    // A label that starts before the previous label's end plus two spaces is dropped, not drawn
    // over it.
    if (nLeft < nFreeFrom) continue;
    // Labels sit on the row's second text line, just above the scale line drawn two lines below
    // the row's top.
    arrLabels.push_back({QRect(nLeft, rectRow.top() + nLine, nWidth, nLine - 2), strLabel});
    nFreeFrom = nLeft + nWidth + nGap;
  }
  return arrLabels;
}

void CLogTrackView::PaintHeader(QPainter& painter, size_t nCurve) const {
  const CTrackCurve& curve = m_arrCurves[nCurve];
  const CTrackScale& scale = m_arrScales[nCurve];
  QRect rectRow = HeaderRow(nCurve);
  QFontMetrics metrics = fontMetrics();
  int nLine = metrics.height();
  QString strUnit = QString::fromStdString(curve.pCurve->info.strUnits);
  QString strName = QString::fromStdString(curve.pCurve->info.strMnemonic) +
                    (strUnit.isEmpty() ? QString() : " (" + strUnit + ")") + (scale.IsLogarithmic() ? " log" : "");
  painter.setPen(curve.colour);
  painter.drawText(QRect(rectRow.left() + kPad, rectRow.top(), rectRow.width() - 2 * kPad, nLine), Qt::AlignCenter,
                   metrics.elidedText(strName, Qt::ElideRight, rectRow.width() - 2 * kPad));
  // The scale line with a mark at every tick and the labels that fit.
  int nBaseY = rectRow.top() + 2 * nLine;
  painter.drawLine(rectRow.left(), nBaseY, rectRow.right(), nBaseY);
  // Every tick gets a mark, even where ScaleLabels dropped its label.
  for (double dValue : scale.Ticks(MaxTicks()).arrValues) {
    int nX = static_cast<int>(std::lround(scale.Fraction(dValue) * (rectRow.width() - 1)));
    painter.drawLine(nX, nBaseY - 3, nX, nBaseY);
  }
  for (const CScaleLabel& label : ScaleLabels(nCurve)) painter.drawText(label.rect, Qt::AlignCenter, label.strText);
}

void CLogTrackView::PaintBody(QPainter& painter) const {
  QRect rectBody = BodyRect();
  painter.save();
  // The clip keeps grid lines, off-scale curve parts and the cursor line out of the header.
  painter.setClipRect(rectBody);
  painter.setPen(kGrid);
  for (double dDepth : m_arrDepthTicks) {
    int nY = static_cast<int>(std::lround(YOfDepth(dDepth)));
    painter.drawLine(rectBody.left(), nY, rectBody.right(), nY);
  }
  // Vertical grid lines follow the first curve's ticks only; the other curves in the track share
  // that grid.
  if (!m_arrScales.empty()) {
    const CTrackScale& scale = m_arrScales.front();
    for (double dValue : scale.Ticks(MaxTicks()).arrValues) {
      int nX = static_cast<int>(std::lround(scale.Fraction(dValue) * (rectBody.width() - 1)));
      painter.drawLine(nX, rectBody.top(), nX, rectBody.bottom());
    }
  }
  double dWidth = rectBody.width() - 1;
  for (size_t n = 0; n < m_arrCurves.size(); ++n) {
    painter.setPen(QPen(m_arrCurves[n].colour, 1.0));
    const CTrackScale& scale = m_arrScales[n];
    QPolygonF polygon;
    for (const CPlotSegment& segment : DrawnSegments(n)) {
      polygon.clear();
      polygon.reserve(static_cast<qsizetype>(segment.size()));
      for (const CPlotPoint& point : segment) {
        double dFraction = scale.Fraction(point.dValue);
        if (std::isnan(dFraction)) continue;  // at or below 0 on a logarithmic scale
        // The clamp to -1..2 keeps x within one track width beyond either edge for values far off
        // the scale; the clip hides that part, while the line's slope toward it still shows.
        polygon.append(QPointF(std::clamp(dFraction, -1.0, 2.0) * dWidth, YOfDepth(point.dDepth)));
      }
      // A single remaining point is drawn as a dot so that an isolated sample stays visible.
      if (polygon.size() == 1) painter.drawPoint(polygon.front());
      else painter.drawPolyline(polygon);
    }
  }
  if (m_dCursor) {
    painter.setPen(QPen(kCursor, 1.0, Qt::DashLine));
    // The cursor is drawn after the curves so it lies over them.
    int nY = static_cast<int>(std::lround(YOfDepth(*m_dCursor)));
    painter.drawLine(rectBody.left(), nY, rectBody.right(), nY);
  }
  painter.restore();
}
