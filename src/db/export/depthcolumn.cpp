#include "db/export/depthcolumn.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "db/export/exportnumber.h"

namespace {

// The value rounded to nDecimals decimals, as the double of that decimal text.
double RoundedTo(double dValue, int nDecimals) {
  std::string strText = ExportFixedText(dValue, nDecimals);
  double dRounded = dValue;
  std::from_chars(strText.data(), strText.data() + strText.size(), dRounded);
  return dRounded;
}

// The decimal step of the rows, or 0 when a row is off the grid that STRT and the step draw.
// A row may miss its grid point by half a unit of the last printed decimal (it still prints on
// the grid), or by a millionth of a step when the column prints so many decimals that the
// drift of adding a step a million times shows.
double EvenStep(const std::vector<double>& arrDepth, int nDecimals) {
  if (arrDepth.size() < 2) return 0.0;
  double dCount = static_cast<double>(arrDepth.size() - 1);
  double dStep = RoundedTo((arrDepth.back() - arrDepth.front()) / dCount, nDecimals);
  if (dStep <= 0.0) return 0.0;
  double dSlack = std::max(0.5 * std::pow(10.0, -nDecimals), dStep * 1e-6);
  for (size_t i = 1; i < arrDepth.size(); ++i)
    if (std::fabs(arrDepth[i] - (arrDepth.front() + dStep * static_cast<double>(i))) > dSlack) return 0.0;
  return dStep;
}

}  // namespace

CDepthColumn CDepthColumn::Of(const std::vector<double>& arrDepth) {
  CDepthColumn column;
  for (double dDepth : arrDepth) column.m_nDecimals = std::max(column.m_nDecimals, ExportDecimals(dDepth));
  column.m_dStep = EvenStep(arrDepth, column.m_nDecimals);
  return column;
}

std::string CDepthColumn::Text(double dDepth) const { return ExportFixedText(dDepth, m_nDecimals); }
