// CLogTrackView: one log track of the Stored Data window: a header naming each curve it holds
// (mnemonic, unit, scale with rounded ticks, one row per curve) over a body where the curves are
// drawn down the depth range of the shared CDepthWindow, with grid lines and the cursor's depth.
// Curves share a track by being handed to it together (crossovers); each keeps its own scale.
// Large curves are thinned per pixel row (CCurveDecimator) and the thinned lines are kept until
// the range or the height changes, so moving the cursor redraws without thinning again.
// Borrows the depth window and the curves (the Stored Data window owns both); UI thread only.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QWidget>
#include <optional>
#include <vector>

#include "db/stored/storedcurve.h"
#include "ui/viewer/curvedecimator.h"
#include "ui/viewer/scalechoice.h"

class CDepthWindow;

struct CTrackCurve {
  const CStoredCurve* pCurve = nullptr;  // borrowed
  QColor colour;
  CScaleChoice choice;
  double dStep = 0.0;  // the curve's median step; the read-out looks this far for a sample
};

class CLogTrackView : public QWidget {
 public:
  CLogTrackView(const CDepthWindow& window, std::vector<CTrackCurve> arrCurves, QWidget* pParent = nullptr);

  // The height of a header holding nCurves curve rows in a font of these metrics.
  static int HeaderHeightFor(int nCurves, const QFontMetrics& metrics);
  // Every track and the depth axis get the same header height, so their depths line up.
  void SetHeaderHeight(int nHeight);
  void SetDepthTicks(std::vector<double> arrTicks);
  void SetCursorDepth(std::optional<double> dDepth);
  // The range or the size changed: thin again at the next paint.
  void RangeChanged();

  const std::vector<CTrackCurve>& Curves() const { return m_arrCurves; }
  // What the track draws for its nth curve: the thinned lines of the range shown, and its scale.
  const std::vector<CPlotSegment>& DrawnSegments(size_t nCurve) const;
  const CTrackScale& Scale(size_t nCurve) const { return m_arrScales[nCurve]; }
  // The scale labels of the nth curve's header row where they are drawn: a label is left out
  // where it would touch the one before it, so narrow tracks never run labels together.
  struct CScaleLabel {
    QRect rect;
    QString strText;
  };
  std::vector<CScaleLabel> ScaleLabels(size_t nCurve) const;
  // The rectangle the curves are drawn in, and depths to its rows and back.
  QRect BodyRect() const;
  double DepthAtY(double dY) const;
  double YOfDepth(double dDepth) const;

  QSize sizeHint() const override { return QSize(kPreferredWidth, 400); }
  QSize minimumSizeHint() const override { return QSize(kMinWidth, 200); }

  static constexpr int kMinWidth = 150;
  static constexpr int kMaxWidth = 300;
  static constexpr int kPreferredWidth = 200;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  // The most ticks a scale gets across this track's width.
  int MaxTicks() const;
  QRect HeaderRow(size_t nCurve) const;
  void PaintHeader(QPainter& painter, size_t nCurve) const;
  void PaintBody(QPainter& painter) const;

  const CDepthWindow& m_window;
  std::vector<CTrackCurve> m_arrCurves;
  std::vector<CTrackScale> m_arrScales;  // resolved once: automatic scales cover the whole curve
  std::vector<double> m_arrDepthTicks;
  std::optional<double> m_dCursor;
  int m_nHeaderHeight = 0;
  mutable std::vector<std::vector<CPlotSegment>> m_arrDrawn;  // per curve; empty when stale
  mutable bool m_bStale = true;
};
