#include "transfer/newgapfinder.h"

#include <algorithm>
#include <cmath>

namespace {

bool HasValue(const CXYSample& sample, double dNull) {
  if (!std::isfinite(sample.m_dY) || !std::isfinite(sample.m_dX)) return false;
  // Null values come back from text, so a hair of rounding must not make one a value.
  return std::fabs(sample.m_dY - dNull) > 1e-9 * std::max(1.0, std::fabs(dNull));
}

}  // namespace

double CNewGapFinder::MedianStep(const std::vector<CXYSample>& arrSamples) {
  std::vector<double> arrRises;
  arrRises.reserve(arrSamples.empty() ? 0 : arrSamples.size() - 1);
  for (size_t n = 1; n < arrSamples.size(); ++n) {
    double dRise = std::fabs(arrSamples[n].m_dX - arrSamples[n - 1].m_dX);
    if (std::isfinite(dRise) && dRise > 0.0) arrRises.push_back(dRise);
  }
  if (arrRises.empty()) return 0.0;
  // The lower middle of an even count: a gap within a short answer must not become the step.
  auto middle = arrRises.begin() + static_cast<std::ptrdiff_t>((arrRises.size() - 1) / 2);
  std::nth_element(arrRises.begin(), middle, arrRises.end());
  return *middle;
}

std::vector<CNewGap> CNewGapFinder::Take(const std::string& strUWI, const std::string& strID,
                                         const std::vector<CXYSample>& arrSamples, double dNull,
                                         bool bDecreasing) {
  std::vector<CNewGap> arrGaps;
  CCurveState& state = m_curves[{strUWI, strID}];
  // A short answer hardly tells the step (two of its three rises may straddle a gap): the step
  // measured before stands unless there is none yet.
  if (arrSamples.size() >= 4 || state.dStep == 0.0) {
    if (double dStep = MedianStep(arrSamples); dStep > 0.0) state.dStep = dStep;
  }
  for (const CXYSample& sample : arrSamples) {
    if (!HasValue(sample, dNull)) continue;
    if (state.dLastValued) {
      // Passes ask again from a lag behind the mark: rows at or behind the last value were seen.
      double dAhead = bDecreasing ? *state.dLastValued - sample.m_dX : sample.m_dX - *state.dLastValued;
      if (dAhead <= 0.0) continue;
    }
    if (state.dLastValued && state.dStep > 0.0) {
      double dWidth = std::fabs(sample.m_dX - *state.dLastValued);
      if (dWidth > kGapSteps * state.dStep)
        arrGaps.push_back({strID, *state.dLastValued, sample.m_dX, dWidth / state.dStep});
    }
    state.dLastValued = sample.m_dX;
  }
  return arrGaps;
}
