/*
 * Draws the depth column beside the log tracks and maps its rows to depths through the borrowed
 * CDepthWindow. The setters store their value and repaint; the unit and the ticks also refit the
 * width, since both change the widest text. paintEvent maps each tick through the window's
 * Fraction onto the body below the header.
 */
#include "ui/viewer/depthaxisview.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/viewer/depthwindow.h"

namespace {
constexpr int kPad = 4;
}

CDepthAxisView::CDepthAxisView(const CDepthWindow& window, QWidget* pParent) : QWidget(pParent), m_window(window) {
  // Mouse moves arrive without a pressed button too, so the plot view's event filter sees hover
  // moves over the column.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  FitWidth();
}

void CDepthAxisView::SetUnit(const QString& strUnit) {
  m_strUnit = strUnit;
  FitWidth();
  update();
}

void CDepthAxisView::SetHeaderHeight(int nHeight) {
  m_nHeaderHeight = nHeight;
  update();
}

void CDepthAxisView::SetTicks(CTickSet ticks) {
  m_ticks = std::move(ticks);
  FitWidth();
  update();
}

void CDepthAxisView::SetCursorDepth(std::optional<double> dDepth) {
  m_dCursor = dDepth;
  update();
}

QStringList CDepthAxisView::Labels() const {
  QStringList listLabels;
  for (double dDepth : m_ticks.arrValues)
    listLabels.append(QString::fromStdString(CNiceTicks::Label(dDepth, m_ticks.nDecimals)));
  return listLabels;
}

double CDepthAxisView::DepthAtY(double dY) const {
  QRect rectBody = BodyRect();
  return m_window.DepthAt((dY - rectBody.top()) / rectBody.height());
}

void CDepthAxisView::FitWidth() {
  // The deepest depth of the extent at the finest decimals a zoom reaches, with a minus sign to
  // spare: the column does not change width while zooming.
  QFontMetrics metrics = fontMetrics();
  double dWidest = std::max(std::fabs(m_window.ExtentTop()), std::fabs(m_window.ExtentBottom()));
  // At least two decimals, however few the current ticks use.
  int nDecimals = std::max(m_ticks.nDecimals, 2);
  int nWidth = metrics.horizontalAdvance(QString::fromStdString("-" + CNiceTicks::Label(dWidest, nDecimals)));
  for (const QString& strLabel : Labels()) nWidth = std::max(nWidth, metrics.horizontalAdvance(strLabel));
  nWidth = std::max({nWidth, metrics.horizontalAdvance("Depth"), metrics.horizontalAdvance("(" + m_strUnit + ")")});
  // The padding leaves kPad on either side plus the four pixels the tick marks take at the right
  // edge.
  setFixedWidth(nWidth + 2 * kPad + 4);
}

void CDepthAxisView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  QFontMetrics metrics = fontMetrics();
  int nLine = metrics.height();
  QRect rectHeader(0, 0, width(), m_nHeaderHeight);
  painter.setPen(palette().windowText().color());
  // The header's two lowest text rows, ending kPad above its bottom: "Depth" on the upper one, the
  // unit in brackets below it.
  painter.drawText(QRect(0, rectHeader.bottom() - 2 * nLine - kPad, width(), nLine), Qt::AlignCenter, "Depth");
  if (!m_strUnit.isEmpty())
    painter.drawText(QRect(0, rectHeader.bottom() - nLine - kPad, width(), nLine), Qt::AlignCenter,
                     "(" + m_strUnit + ")");
  QRect rectBody = BodyRect();
  // Clipping keeps tick marks and labels out of the header.
  painter.setClipRect(rectBody);
  QStringList listLabels = Labels();
  for (int i = 0; i < listLabels.size(); ++i) {
    double dY = rectBody.top() + m_window.Fraction(m_ticks.arrValues[static_cast<size_t>(i)]) * rectBody.height();
    int nY = static_cast<int>(std::lround(dY));
    painter.drawLine(width() - 4, nY, width() - 1, nY);
    // A label at the very top or bottom moves inside rather than lose half its height.
    int nTextTop = std::clamp(nY - nLine / 2, rectBody.top(), rectBody.bottom() - nLine + 1);
    // Example: with a 14-pixel line and the body's top at 60, a tick at row 62 would put the text
    // top at 55; the clamp moves it to 60.
    painter.drawText(QRect(kPad, nTextTop, width() - 2 * kPad - 2, nLine), Qt::AlignRight | Qt::AlignVCenter,
                     listLabels[i]);
  }
  // Clipping is switched off so the header rule and the right border run over the whole widget.
  painter.setClipping(false);
  painter.setPen(Qt::gray);
  painter.drawLine(0, m_nHeaderHeight, width(), m_nHeaderHeight);
  painter.drawLine(width() - 1, 0, width() - 1, height());
}
