/*
 * Places the ticks of an axis and formats their labels. NiceStep picks a step of 1, 2 or 5 times a
 * power of ten, and AtStep and Linear put ticks at whole multiples of it. Logarithmic ticks the
 * decades, adding 2 and 5 when there is room. RoundOut and DecadesAround widen a data range to the
 * ends an automatic scale shows, and Label prints a tick value. Tolerances of 1e-9 absorb
 * floating-point error where a value sits on a boundary.
 */
#include "ui/viewer/niceticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double CNiceTicks::NiceStep(double dSpan, int nMaxTicks) {
  if (!(dSpan > 0.0) || !std::isfinite(dSpan)) return 0.0;
  // A span of 137 with 10 ticks gives raw 13.7 and power 10; 1 * 10 falls short and 2 * 10 reaches
  // it, so the step is 20.
  double dRaw = dSpan / std::max(nMaxTicks, 1);
  double dPower = std::pow(10.0, std::floor(std::log10(dRaw)));
  for (double dMultiple : {1.0, 2.0, 5.0, 10.0})
    // A hair of slack so that 0.3 / 3 picks 0.1 and not 0.2 for the rounding of 0.1 * 3.
    if (dMultiple * dPower >= dRaw * (1.0 - 1e-9)) return dMultiple * dPower;
  return 10.0 * dPower;
}

namespace {

int DecimalsOf(double dStep) {
  if (!(dStep > 0.0)) return 0;
  // The decimals the step needs: for a step of 0.05, floor(log10) is -2, so 2 decimals; a step of
  // 1 or more needs 0.
  return std::max(0, static_cast<int>(-std::floor(std::log10(dStep) + 1e-9)));
}

// n steps, computed so that a decimal step gives the decimal value (23 * 0.1 is 2.3000000000000003;
// 23 / 10 is 2.3).
double Multiple(double n, double dStep) {
  // Dividing by the whole reciprocal (10 for 0.1, 5 for 0.2, 20 for 0.05) is exact for decimal
  // steps where multiplying is not; nice steps below 1 all have such a reciprocal.
  if (dStep < 1.0) return n / std::round(1.0 / dStep);
  return n * dStep;
}

}  // namespace

CTickSet CNiceTicks::Linear(double dMin, double dMax, int nMaxTicks) {
  return AtStep(dMin, dMax, NiceStep(std::fabs(dMax - dMin), nMaxTicks));
}

CTickSet CNiceTicks::AtStep(double dMin, double dMax, double dStep) {
  CTickSet ticks;
  if (dMin > dMax) std::swap(dMin, dMax);
  if (!(dStep > 0.0) || !std::isfinite(dMin) || !std::isfinite(dMax)) return ticks;
  ticks.nDecimals = DecimalsOf(dStep);
  // Counting in whole steps keeps 0.1 + 0.2 noise out of the values.
  double dFirst = std::ceil(dMin / dStep - 1e-9);
  double dLast = std::floor(dMax / dStep + 1e-9);
  // ceil of a small negative quotient can give -0.0, so n == 0 is written as 0.0 to keep a signed
  // zero out of the values.
  for (double n = dFirst; n <= dLast; n += 1.0) ticks.arrValues.push_back(n == 0.0 ? 0.0 : Multiple(n, dStep));
  return ticks;
}

CTickSet CNiceTicks::Logarithmic(double dMin, double dMax, int nMaxTicks) {
  CTickSet ticks;
  // -1 tells Label to print each value in its shortest form, since log ticks span many magnitudes.
  ticks.nDecimals = -1;
  if (dMin > dMax) std::swap(dMin, dMax);
  // Returns no ticks when the low end is not above 0, where log10 has no value.
  if (!(dMin > 0.0) || !std::isfinite(dMax)) return ticks;
  int nLow = static_cast<int>(std::floor(std::log10(dMin) + 1e-9));
  int nHigh = static_cast<int>(std::ceil(std::log10(dMax) - 1e-9));
  // At least one decade, so a range inside a single decade still gets its bounding decades.
  int nDecades = std::max(nHigh - nLow, 1);
  // Every other decade (or fewer) when even the decades alone are too many.
  int nEvery = std::max(1, (nDecades + std::max(nMaxTicks, 1) - 1) / std::max(nMaxTicks, 1));
  // 2 and 5 are added only when three ticks per decade fit, e.g. 2 decades with 6 ticks.
  bool bSubTicks = nDecades * 3 <= nMaxTicks;
  for (int n = nLow; n <= nHigh; ++n) {
    double dDecade = std::pow(10.0, n);
    for (double dMultiple : {1.0, 2.0, 5.0}) {
      if (dMultiple != 1.0 && !bSubTicks) continue;
      if (dMultiple == 1.0 && (n - nLow) % nEvery != 0) continue;
      double dValue = dMultiple * dDecade;
      // A relative tolerance keeps a tick that equals an end up to rounding.
      if (dValue >= dMin * (1 - 1e-9) && dValue <= dMax * (1 + 1e-9)) ticks.arrValues.push_back(dValue);
    }
  }
  return ticks;
}

std::pair<double, double> CNiceTicks::RoundOut(double dMin, double dMax, int nMaxTicks) {
  if (dMin > dMax) std::swap(dMin, dMax);
  if (dMin == dMax) {
    // A single value of 250 is padded by 100 to 150..350, which then rounds out with a step of 50
    // when nMaxTicks is 4; a single value of 0 is padded by 1.
    double dPad = dMin == 0.0 ? 1.0 : std::pow(10.0, std::floor(std::log10(std::fabs(dMin))));
    dMin -= dPad;
    dMax += dPad;
  }
  double dStep = NiceStep(dMax - dMin, nMaxTicks);
  // A non-finite span makes NiceStep return 0, and the ends are then returned without rounding.
  if (dStep == 0.0) return {dMin, dMax};
  // Each end is moved outward to a multiple of the step: 3.2..47 with 4 ticks takes step 20 and
  // becomes 0..60.
  return {Multiple(std::floor(dMin / dStep + 1e-9), dStep), Multiple(std::ceil(dMax / dStep - 1e-9), dStep)};
}

std::pair<double, double> CNiceTicks::DecadesAround(double dMin, double dMax) {
  if (dMin > dMax) std::swap(dMin, dMax);
  double dLow = std::floor(std::log10(dMin) + 1e-9);
  double dHigh = std::ceil(std::log10(dMax) - 1e-9);
  // Both ends on the same power of ten, e.g. 100..100, would give one point; the range becomes
  // 100..1000.
  if (dHigh <= dLow) dHigh = dLow + 1.0;
  return {std::pow(10.0, dLow), std::pow(10.0, dHigh)};
}

std::string CNiceTicks::Label(double dValue, int nDecimals) {
  char szText[64];
  // %.6g keeps up to six significant digits and drops trailing zeros.
  if (nDecimals < 0) std::snprintf(szText, sizeof szText, "%.6g", dValue);
  else std::snprintf(szText, sizeof szText, "%.*f", nDecimals, dValue);
  std::string strText = szText;
  // "-0" and "-0.00" are 0 that rounding left a sign on.
  if (strText[0] == '-' && strText.find_first_not_of("-0.") == std::string::npos) strText.erase(0, 1);
  return strText;
}
