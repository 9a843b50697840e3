// CDepthColumn: how both exports print a table's depths: every depth with the same number of
// decimals, the most that any depth carries (at least one, so a whole depth reads "499.0" and a
// column lines up), and the regular step between rows when there is one (LAS's STEP). Built from
// the depths once; holds no reference to them. Plain value.
#pragma once

#include <string>
#include <vector>

class CDepthColumn {
 public:
  // arrDepth ascending, as CCurveTable holds them.
  static CDepthColumn Of(const std::vector<double>& arrDepth);

  int Decimals() const { return m_nDecimals; }
  // One depth with the column's decimals.
  std::string Text(double dDepth) const;
  // The spacing of the rows as an exact decimal of the column's decimals (0.1524, not
  // 0.15240000000000009), or 0 when the rows are not evenly spaced or fewer than two.
  double Step() const { return m_dStep; }

 private:
  int m_nDecimals = 1;
  double m_dStep = 0.0;
};
