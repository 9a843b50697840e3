/*
 * Turns survey stations into section and plan points, aiming the section at the last complete
 * station's closure; incomplete stations are skipped in both.
 */
#include "ui/viewer/trajectoryprojection.h"

#include <cmath>
#include <numbers>

CTrajectoryViews CTrajectoryProjection::Project(const std::vector<CSurveyStation>& arrStations) {
  CTrajectoryViews views;
  const CSurveyStation* pDeepest = nullptr;
  for (const CSurveyStation& station : arrStations)
    if (!std::isnan(station.dNorth) && !std::isnan(station.dEast) && !std::isnan(station.dTVD)) pDeepest = &station;
  double dRadians = 0.0;
  if (pDeepest != nullptr && (pDeepest->dNorth != 0.0 || pDeepest->dEast != 0.0)) {
    dRadians = std::atan2(pDeepest->dEast, pDeepest->dNorth);
    // Folds atan2's -180..180 into 0..360: west, -90, becomes 270.
    views.dSectionAzimuth = std::fmod(dRadians * 180.0 / std::numbers::pi + 360.0, 360.0);
  }
  for (const CSurveyStation& station : arrStations) {
    if (std::isnan(station.dNorth) || std::isnan(station.dEast) || std::isnan(station.dTVD)) continue;
    // With north 3 and east 4, along its own closure, dAlong is 5.
    double dAlong = station.dNorth * std::cos(dRadians) + station.dEast * std::sin(dRadians);
    views.arrSection.push_back({dAlong, station.dTVD});
    views.arrPlan.push_back({station.dEast, station.dNorth});
  }
  return views;
}
