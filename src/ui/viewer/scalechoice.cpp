/*
 * Reads and writes the Scale field's text and turns a choice into the scale a track draws with.
 * Parse lowercases the text and splits it on whitespace. It takes an optional leading "auto" or
 * "log", then either nothing or exactly two numbers. Text writes the choice back in that same
 * short form, and Resolve fits an automatic choice to a curve's values through CNiceTicks.
 */
#include "ui/viewer/scalechoice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "ui/viewer/niceticks.h"

namespace {

constexpr char kContext[] = "Scale";

std::string Lower(std::string strText) {
  for (char& c : strText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return strText;
}

}  // namespace

CResult<CScaleChoice> CScaleChoice::Parse(const std::string& strText) {
  std::istringstream stream(Lower(strText));
  std::vector<std::string> arrWords;
  for (std::string strWord; stream >> strWord;) arrWords.push_back(strWord);
  CScaleChoice choice;
  size_t nAt = 0;
  // "auto" is consumed here, but the check below rejects "auto" when numbers follow it.
  if (nAt < arrWords.size() && arrWords[nAt] == "auto") ++nAt;
  else if (nAt < arrWords.size() && arrWords[nAt] == "log") {
    choice.bLogarithmic = true;
    ++nAt;
  }
  // An empty text or "log" alone leaves no numbers and yields an automatic choice.
  size_t nNumbers = arrWords.size() - nAt;
  if (nNumbers == 0) return choice;
  // Any count other than two fails, and so does "auto" followed by two numbers: "auto 0 1" is an
  // error while "log 0.2 2000" passes.
  if (nNumbers != 2 || (nAt == 1 && !choice.bLogarithmic))
    return CStatus::Error(kContext, "\"" + strText + "\" is not auto, log, or a left and a right value");
  double arrEnds[2];
  for (int i = 0; i < 2; ++i) {
    const std::string& strWord = arrWords[nAt + static_cast<size_t>(i)];
    char* pszEnd = nullptr;
    arrEnds[i] = std::strtod(strWord.c_str(), &pszEnd);
    // The whole word must convert, so "10m" fails; spellings of infinity or NaN that strtod
    // accepts fail the finite check.
    if (pszEnd != strWord.c_str() + strWord.size() || !std::isfinite(arrEnds[i]))
      return CStatus::Error(kContext, "\"" + strWord + "\" is not a number");
  }
  if (arrEnds[0] == arrEnds[1]) return CStatus::Error(kContext, "the left and right values are the same");
  if (choice.bLogarithmic && (arrEnds[0] <= 0.0 || arrEnds[1] <= 0.0))
    return CStatus::Error(kContext, "a logarithmic scale needs values above 0");
  choice.bAutomatic = false;
  choice.dLeft = arrEnds[0];
  choice.dRight = arrEnds[1];
  return choice;
}

std::string CScaleChoice::Text() const {
  std::string strKind = bLogarithmic ? "log" : "auto";
  if (bAutomatic) return strKind;
  // The shortest form prints a typed 0.2 back as 0.2, so the field reads as the operator typed it.
  std::string strEnds = CNiceTicks::Label(dLeft, -1) + " " + CNiceTicks::Label(dRight, -1);
  return bLogarithmic ? "log " + strEnds : strEnds;
}

bool CScaleChoice::IsResistivityUnit(const std::string& strUnit) {
  std::string strBare;
  for (char c : Lower(strUnit))
    if (c != '.' && c != '-' && c != '_' && c != ' ') strBare += c;
  return strBare == "ohmm";
}

CScaleChoice CScaleChoice::ForUnit(const std::string& strUnit) {
  CScaleChoice choice;
  choice.bLogarithmic = IsResistivityUnit(strUnit);
  return choice;
}

CTrackScale CScaleChoice::Resolve(double dMin, double dMax, double dMinPositive, int nMaxTicks) const {
  // Fixed ends are kept in the order typed, so a left end above the right end gives a reversed
  // scale.
  if (!bAutomatic) return bLogarithmic ? CTrackScale::Logarithmic(dLeft, dRight) : CTrackScale::Linear(dLeft, dRight);
  if (bLogarithmic) {
    // Values at or below 0 have no place on it; a curve without any positive value gets 1 to 10.
    if (!(dMinPositive > 0.0)) return CTrackScale::Logarithmic(1.0, 10.0);
    // Values from 0.3 to 45 give the decades 0.1 to 100; values at or below 0 play no part.
    auto [dLow, dHigh] = CNiceTicks::DecadesAround(dMinPositive, std::max(dMax, dMinPositive));
    return CTrackScale::Logarithmic(dLow, dHigh);
  }
  // Infinite ends mean the curve had no usable value.
  if (!std::isfinite(dMin) || !std::isfinite(dMax)) return CTrackScale::Linear(0.0, 1.0);
  auto [dLow, dHigh] = CNiceTicks::RoundOut(dMin, dMax, nMaxTicks);
  return CTrackScale::Linear(dLow, dHigh);
}
