// CTrajectoryProjection: the two drawings of a directional survey: the vertical section
// (horizontal displacement along the section azimuth across, TVD down) and the plan view (east
// across, north up). The section azimuth is the direction of the deepest station's closure (from
// the well head to the bottom hole), so the section shows the well's full reach; a survey that
// never leaves the vertical uses north. Stations without north, east or TVD (NULL columns) are
// left out. Plain functions; any thread.
#pragma once

#include <vector>

#include "db/stored/storedsurvey.h"
#include "ui/viewer/curvedecimator.h"

struct CTrajectoryViews {
  double dSectionAzimuth = 0.0;  // degrees from north, clockwise
  std::vector<CPlotPoint> arrSection;  // dValue: displacement along the azimuth, dDepth: TVD
  std::vector<CPlotPoint> arrPlan;     // dValue: east, dDepth: north
};

class CTrajectoryProjection {
 public:
  static CTrajectoryViews Project(const std::vector<CSurveyStation>& arrStations);
};
