// CScaleChoice: the scale the operator chose for one curve: automatic (the values drawn, rounded
// out to nice numbers) or fixed left and right values, each linear or logarithmic. It reads and
// writes the short text of the curve panel's Scale field ("auto", "log", "0 150", "log 0.2 2000",
// "0.45 -0.15" for a reversed scale). Resistivity-type curves (unit ohm.m and its spellings)
// start logarithmic. Plain value; any thread.
#pragma once

#include <string>

#include "common/status.h"
#include "ui/viewer/trackscale.h"

class CScaleChoice {
 public:
  bool bAutomatic = true;
  bool bLogarithmic = false;
  double dLeft = 0.0;  // fixed scales only
  double dRight = 0.0;

  // The text as the operator typed it; an error saying what is wrong (not a number, equal ends,
  // a logarithmic end at or below 0). An empty text is "auto".
  static CResult<CScaleChoice> Parse(const std::string& strText);
  std::string Text() const;
  // The scale a curve of this unit starts with.
  static CScaleChoice ForUnit(const std::string& strUnit);
  // Whether the unit is a resistivity's (ohm.m, ohmm, ohm-m, ohm_m in any case).
  static bool IsResistivityUnit(const std::string& strUnit);
  // The scale to draw with, given the smallest and largest value drawn (and the smallest above 0,
  // for a logarithmic scale; 0 when there is none). nMaxTicks sets how finely an automatic
  // scale rounds.
  CTrackScale Resolve(double dMin, double dMax, double dMinPositive, int nMaxTicks) const;

  bool operator==(const CScaleChoice&) const = default;
};
