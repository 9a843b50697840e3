// CDepthAxisView: the depth column left of the log tracks: "Depth" and its unit in the header,
// a label at every depth tick, right-aligned and never cut (the column is as wide as the widest
// label the extent can need). Borrows the depth window; UI thread only.
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "ui/viewer/niceticks.h"

class CDepthWindow;

class CDepthAxisView : public QWidget {
 public:
  CDepthAxisView(const CDepthWindow& window, QWidget* pParent = nullptr);

  void SetUnit(const QString& strUnit);
  void SetHeaderHeight(int nHeight);
  void SetTicks(CTickSet ticks);
  void SetCursorDepth(std::optional<double> dDepth);
  // The labels shown, top to bottom (what the operator reads).
  QStringList Labels() const;
  QRect BodyRect() const { return QRect(0, m_nHeaderHeight, width(), std::max(height() - m_nHeaderHeight, 1)); }
  double DepthAtY(double dY) const;
  QSize sizeHint() const override { return QSize(minimumWidth(), 400); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // Widens the column to the widest label it may have to show.
  void FitWidth();

  const CDepthWindow& m_window;
  QString m_strUnit;
  int m_nHeaderHeight = 0;
  CTickSet m_ticks;
  std::optional<double> m_dCursor;
};
