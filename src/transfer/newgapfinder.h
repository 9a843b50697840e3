// CNewGapFinder: finds the gaps that the samples a run writes open in each curve, so the pass that
// wrote them can say so at once ("new gap in GR from 2510.00 to 2530.50 m") instead of a
// geologist finding the hole days later. A gap is a stretch between two samples with values that
// lies more than a few row steps wide (the measure of the stored-data check, CCurveCheck): rows
// the store left out, or rows whose value is the curve's null value, as while a tool is off.
//
// A live well is followed a few rows per pass, so a tool that is off for an hour gives many passes
// of nulls and then values again: the finder keeps, per database well and curve, the depth of the
// last sample with a value and the row step seen last, across the passes of a run, and reports the
// gap in the pass whose values end it. Only a few numbers per curve are kept, whatever the length
// of a pass. Kept for one run of a followed well, never saved (a gap that began before the run
// started is left to the stored-data check). Plain value, owned by the followed well's progress.
// One thread.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/xybinary.h"

// A stretch without values that the samples just written opened: the depths (metres) of the
// samples with values on either side, and its width in row steps.
struct CNewGap {
  std::string strMnemonic;
  double dFrom = 0.0;
  double dTo = 0.0;
  double dSteps = 0.0;
};

class CNewGapFinder {
 public:
  // Wider than this many row steps is a gap: the stored-data check's default, so the pass and the
  // check agree.
  static constexpr int kGapSteps = 5;

  // Takes the samples written into curve strID of database well strUWI, in the order the store
  // sent them (along the log's direction: towards smaller depths when bDecreasing), dNull being
  // the value the store gives for no value; returns the gaps they open, in that order.
  std::vector<CNewGap> Take(const std::string& strUWI, const std::string& strID, const std::vector<CXYSample>& arrSamples,
                            double dNull, bool bDecreasing);

 private:
  struct CCurveState {
    std::optional<double> dLastValued;  // the last sample with a value
    double dStep = 0.0;                 // the row step last measured; 0 while unknown
  };
  // The median distance between neighbouring samples (nulls included: they are rows all the
  // same); 0 with fewer than two.
  static double MedianStep(const std::vector<CXYSample>& arrSamples);

  std::map<std::pair<std::string, std::string>, CCurveState> m_curves;
};
