/*
 * Draws points as a titled line at one scale both ways, centred in the plot area, with a grid at
 * one step for both axes, tick labels, axis captions and, when points lie far enough apart, a dot
 * at each. SetPoints stores the points and repaints. No fit is stored: PlotRect follows the
 * widget's size and font, Fit derives centre and scale from it and the points, and PixelOf maps
 * through a fresh fit on each call, so a resize refits on the next paint. The down axis grows down
 * the screen or up by the flag given at construction.
 */
#include "ui/viewer/xyplotview.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/viewer/niceticks.h"

namespace {

const QColor kLine(0, 114, 178);
const QColor kGrid(225, 225, 225);
constexpr int kPad = 6;
constexpr double kDotRadius = 2.0;
// Ticks are at least this far apart (labels of five digits fit between them).
constexpr double kPixelsPerTick = 60.0;

}  // namespace

CXYPlotView::CXYPlotView(const QString& strTitle, const QString& strAcross, const QString& strDown, bool bDownGrows,
                         QWidget* pParent)
    : QWidget(pParent), m_strTitle(strTitle), m_strAcross(strAcross), m_strDown(strDown), m_bDownGrows(bDownGrows) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(minimumSizeHint());
}

void CXYPlotView::SetPoints(std::vector<CPlotPoint> arrPoints) {
  m_arrPoints = std::move(arrPoints);
  update();
}

QRect CXYPlotView::PlotRect() const {
  QFontMetrics metrics = fontMetrics();
  int nLine = metrics.height();
  // The left margin holds the rotated caption line, then tick labels as wide as a sign and five
  // digits.
  int nLeft = kPad + nLine + metrics.horizontalAdvance("-00000") + kPad;  // caption, then tick labels
  int nTop = kPad + nLine + kPad;                                          // title
  int nBottom = nLine * 2 + kPad * 2;                                      // tick labels, caption
  // At least 10 pixels each way, so Fit never divides by a zero or negative width or height.
  return QRect(nLeft, nTop, std::max(width() - nLeft - kPad * 2, 10), std::max(height() - nTop - nBottom, 10));
}

CXYPlotView::CFit CXYPlotView::Fit() const {
  CFit fit;
  // No points: the fit keeps its default members.
  if (m_arrPoints.empty()) return fit;
  double dMinX = m_arrPoints[0].dValue, dMaxX = dMinX, dMinY = m_arrPoints[0].dDepth, dMaxY = dMinY;
  for (const CPlotPoint& point : m_arrPoints) {
    dMinX = std::min(dMinX, point.dValue);
    dMaxX = std::max(dMaxX, point.dValue);
    dMinY = std::min(dMinY, point.dDepth);
    dMaxY = std::max(dMaxY, point.dDepth);
  }
  QRect rectPlot = PlotRect();
  fit.dMidX = (dMinX + dMaxX) / 2.0;
  fit.dMidY = (dMinY + dMaxY) / 2.0;
  // 5 % to spare around the data; a single point gets a few units around it.
  fit.dPerPixel = std::max({(dMaxX - dMinX) / rectPlot.width(), (dMaxY - dMinY) / rectPlot.height(),
                            10.0 / std::min(rectPlot.width(), rectPlot.height())}) * 1.1;
  return fit;
}

QPointF CXYPlotView::PixelOf(const CPlotPoint& point) const {
  CFit fit = Fit();
  QRectF rectPlot = PlotRect();
  double dX = rectPlot.center().x() + (point.dValue - fit.dMidX) / fit.dPerPixel;
  double dDown = (point.dDepth - fit.dMidY) / fit.dPerPixel;
  // With m_bDownGrows larger dDepth goes down the screen, as TVD does; otherwise up, as north
  // does.
  return QPointF(dX, rectPlot.center().y() + (m_bDownGrows ? dDown : -dDown));
}

bool CXYPlotView::MarksStations() const {
  // Dots only where neighbouring stations lie well apart on average.
  if (m_arrPoints.size() < 2) return true;
  double dLength = 0.0;
  for (size_t i = 1; i < m_arrPoints.size(); ++i) {
    QPointF delta = PixelOf(m_arrPoints[i]) - PixelOf(m_arrPoints[i - 1]);
    dLength += std::hypot(delta.x(), delta.y());
  }
  // The average gap must reach 8 px: five stations spanning 40 px average 10 px and get dots;
  // spanning 20 px, none.
  return dLength / static_cast<double>(m_arrPoints.size() - 1) >= 4.0 * kDotRadius;
}

void CXYPlotView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  QFontMetrics metrics = fontMetrics();
  int nLine = metrics.height();
  QRect rectPlot = PlotRect();
  painter.setPen(palette().windowText().color());
  painter.drawText(QRect(0, kPad, width(), nLine), Qt::AlignCenter, m_strTitle);

  // Ticks: the value range the plot shows each way, at nice steps (the same step both ways,
  // the scale being one).
  CFit fit = Fit();
  // Half the value span shown each way around the centre, margin included, so ticks cover the
  // whole frame.
  double dHalfX = rectPlot.width() / 2.0 * fit.dPerPixel, dHalfY = rectPlot.height() / 2.0 * fit.dPerPixel;
  // Aims at one tick per 60 px, e.g. 132 units at 2.2 units per pixel, before NiceStep; both axes
  // share the step.
  double dStep = CNiceTicks::NiceStep(fit.dPerPixel * kPixelsPerTick, 1);
  CTickSet ticksX = CNiceTicks::AtStep(fit.dMidX - dHalfX, fit.dMidX + dHalfX, dStep);
  CTickSet ticksY = CNiceTicks::AtStep(fit.dMidY - dHalfY, fit.dMidY + dHalfY, dStep);
  for (double dX : ticksX.arrValues) {
    // Placed through PixelOf at the centre height, so grid lines share the points' mapping.
    int nX = static_cast<int>(std::lround(PixelOf({dX, fit.dMidY}).x()));
    painter.setPen(kGrid);
    painter.drawLine(nX, rectPlot.top(), nX, rectPlot.bottom());
    painter.setPen(palette().windowText().color());
    QString strLabel = QString::fromStdString(CNiceTicks::Label(dX, ticksX.nDecimals));
    int nWidth = metrics.horizontalAdvance(strLabel);
    painter.drawText(QRect(nX - nWidth / 2, rectPlot.bottom() + 2, nWidth, nLine), Qt::AlignCenter, strLabel);
  }
  for (double dY : ticksY.arrValues) {
    int nY = static_cast<int>(std::lround(PixelOf({fit.dMidX, dY}).y()));
    painter.setPen(kGrid);
    painter.drawLine(rectPlot.left(), nY, rectPlot.right(), nY);
    painter.setPen(palette().windowText().color());
    // Labels sit right-aligned between the caption column and the frame's left edge.
    painter.drawText(QRect(kPad + nLine, nY - nLine / 2, rectPlot.left() - kPad * 2 - nLine, nLine),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(CNiceTicks::Label(dY, ticksY.nDecimals)));
  }
  // Shrunk by one so the right and bottom lines fall inside rectPlot.
  painter.drawRect(rectPlot.adjusted(0, 0, -1, -1));
  painter.drawText(QRect(rectPlot.left(), height() - kPad - nLine, rectPlot.width(), nLine), Qt::AlignCenter,
                   m_strAcross);
  painter.save();
  // The origin moves to the right edge of the caption column at the frame's mid-height; after the
  // turn the down caption reads bottom to top, centred on the frame.
  painter.translate(kPad + nLine, rectPlot.center().y());
  painter.rotate(-90);
  painter.drawText(QRect(-rectPlot.height() / 2, -nLine, rectPlot.height(), nLine), Qt::AlignCenter, m_strDown);
  painter.restore();

  // Keeps the line and dots off the margins, the labels and the captions.
  painter.setClipRect(rectPlot);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPolygonF polygon;
  for (const CPlotPoint& point : m_arrPoints) polygon.append(PixelOf(point));
  painter.setPen(QPen(kLine, 1.5));
  painter.drawPolyline(polygon);
  if (MarksStations()) {
    // Filled dots without an outline: a light rim drawn over the neighbours would hide the line.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLine);
    for (const QPointF& pixel : polygon) painter.drawEllipse(pixel, kDotRadius, kDotRadius);
  }
}
