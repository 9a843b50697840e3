// CLogPlotView: the log tracks of the Stored Data window locked to one depth axis: the depth
// column, the tracks side by side at equal widths (scrolled sideways when they do not fit, so
// ticking many curves never squeezes the window's lists), and a scroll bar along depth. The
// mouse wheel zooms about the cursor, Shift+wheel and dragging pan, the scroll bar scrolls;
// moving the mouse sets the cursor depth that the read-out reports. Owns the depth window and
// the track widgets; borrows the curves handed to it (they must outlive the next SetTracks).
// UI thread only.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "ui/viewer/depthwindow.h"
#include "ui/viewer/logtrackview.h"

class CDepthAxisView;
class QHBoxLayout;
class QScrollArea;
class QScrollBar;

class CLogPlotView : public QWidget {
  Q_OBJECT

 public:
  explicit CLogPlotView(QWidget* pParent = nullptr);

  // New tracks, each a list of curves drawn together; the extent becomes the shallowest to the
  // deepest sample of them all and the whole of it is shown.
  void SetTracks(const std::vector<std::vector<CTrackCurve>>& arrTracks, const QString& strDepthUnit);
  const std::vector<CLogTrackView*>& Tracks() const { return m_arrTracks; }
  CDepthAxisView* Axis() const { return m_pAxis; }
  const CDepthWindow& Window() const { return m_window; }

  // Navigation, as the mouse and the range fields drive it. Show fails for a range that is not
  // top above bottom or misses the data.
  CStatus ShowRange(double dTop, double dBottom);
  void ShowAll();
  void ZoomAt(double dDepth, double dFactor);
  void Pan(double dDelta);

  // The cursor's depth (none when the mouse is off the tracks) and what the read-out says there:
  // the depth, then each curve's value and unit ("null" on a null sample, "-" without a sample).
  void SetCursorDepth(std::optional<double> dDepth);
  std::optional<double> CursorDepth() const { return m_dCursor; }
  QString ReadoutText() const;

 signals:
  void RangeChanged();
  void CursorMoved();

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;

 private:
  // After any change of the range: ticks, scroll bar, tracks.
  void Refresh();
  void OnScrolled(int nValue);
  // The depth at a row of one of the tracks or the depth column.
  double DepthAtRow(QWidget* pWidget, double dY) const;

  CDepthWindow m_window;
  CDepthAxisView* m_pAxis = nullptr;
  QScrollArea* m_pScroll = nullptr;
  QWidget* m_pStrip = nullptr;  // the tracks' row inside the scroll area
  QHBoxLayout* m_pStripLayout = nullptr;
  QScrollBar* m_pDepthBar = nullptr;
  std::vector<CLogTrackView*> m_arrTracks;
  QString m_strDepthUnit;
  std::optional<double> m_dCursor;
  std::optional<double> m_dDragFrom;  // depth under the mouse when a drag began
  bool m_bScrolling = false;          // the scroll bar is being set from the range
};
