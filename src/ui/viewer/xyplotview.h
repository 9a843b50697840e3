// CXYPlotView: one drawing of a trajectory (the vertical section or the plan view) at one scale
// both ways, so that a metre across is as long as a metre down and bends look as they are. Axes
// carry rounded ticks and their captions with units. Stations are joined by a line; they are
// marked with small dots only while the dots stay apart, so a survey of many stations stays a
// clear line. Owns its points; UI thread only.
#pragma once

#include <QWidget>
#include <vector>

#include "ui/viewer/curvedecimator.h"

class CXYPlotView : public QWidget {
 public:
  // bDownGrows: values grow downwards (TVD); otherwise upwards (north).
  CXYPlotView(const QString& strTitle, const QString& strAcross, const QString& strDown, bool bDownGrows,
              QWidget* pParent = nullptr);

  void SetPoints(std::vector<CPlotPoint> arrPoints);
  const std::vector<CPlotPoint>& Points() const { return m_arrPoints; }
  QString Title() const { return m_strTitle; }
  // Where a point is drawn, and whether the stations get dots at this size.
  QPointF PixelOf(const CPlotPoint& point) const;
  bool MarksStations() const;
  QRect PlotRect() const;

  QSize sizeHint() const override { return QSize(360, 360); }
  QSize minimumSizeHint() const override { return QSize(220, 220); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // The data's middle and the units per pixel that fit all of it in the plot, equal both ways.
  struct CFit {
    double dMidX = 0.0, dMidY = 0.0, dPerPixel = 1.0;
  };
  CFit Fit() const;

  QString m_strTitle;
  QString m_strAcross;
  QString m_strDown;
  bool m_bDownGrows;
  std::vector<CPlotPoint> m_arrPoints;
};
