// CNiceTicks: where an axis puts its ticks and what their labels say. Ticks sit on rounded
// values ("nice numbers": 1, 2 or 5 times a power of ten) so a reader can interpolate between
// them; a logarithmic axis ticks its decades, and 2 and 5 within them when it spans few decades.
// Labels carry as many decimals as the step needs and no more. Plain functions; any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CTickSet {
  std::vector<double> arrValues;  // ascending, inside the range asked for
  int nDecimals = 0;              // for the labels of a linear axis; -1: each label as short as it can be
};

class CNiceTicks {
 public:
  // The smallest step of 1, 2 or 5 times a power of ten that cuts dSpan into at most nMaxTicks
  // pieces; 0 for a span that is not a positive finite number.
  static double NiceStep(double dSpan, int nMaxTicks);
  // Ticks of a linear axis from dMin to dMax (either order), at most nMaxTicks + 1 of them.
  static CTickSet Linear(double dMin, double dMax, int nMaxTicks);
  // Ticks at every multiple of dStep (a nice step) from dMin to dMax (either order).
  static CTickSet AtStep(double dMin, double dMax, double dStep);
  // Ticks of a logarithmic axis (both ends above 0): the decades, and 2 and 5 times them while
  // that keeps to nMaxTicks. Empty when an end is not above 0.
  static CTickSet Logarithmic(double dMin, double dMax, int nMaxTicks);
  // The range widened to the nice step's multiples around it: what an automatic scale shows.
  // A range of one value is widened by one unit of its own size (or 1 around 0).
  static std::pair<double, double> RoundOut(double dMin, double dMax, int nMaxTicks);
  // The decades enclosing dMin..dMax (both above 0); a range within one decade takes that decade.
  static std::pair<double, double> DecadesAround(double dMin, double dMax);
  // A tick's label: nDecimals fixed decimals, or (nDecimals < 0) the shortest exact form;
  // never "-0".
  static std::string Label(double dValue, int nDecimals);
};
