/*
 * Implements the check command. Given one well UWI and --dsn, it opens the database, chooses the
 * curves, reads each stored curve and runs the quality check on it with a gap threshold counted in
 * steps. When --well, --wellbore and --log all name a store log, it also connects to the store
 * once, reads that log's curve ranges, and compares each stored curve's depth span with its range.
 * A store that cannot be reached only drops that comparison. Each curve prints its own report; the
 * exit code is 1 when a curve breaks a rule or when opening or reading fails.
 */
#include "checkcommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliargs.h"
#include "clicontext.h"
#include "clidatabase.h"
#include "clistore.h"
#include "common/textutil.h"
#include "db/dynadatabase.h"
#include "db/export/depthcolumn.h"
#include "db/stored/curvecheck.h"
#include "db/stored/storedwellreader.h"
#include "transfer/depthunit.h"
#include "transfer/sessionstorequery.h"
#include "transfer/storecurveranges.h"

namespace {

// This is the upper bound accepted for --gap-steps.
constexpr int kMostGapSteps = 1000;

int Fail(const CStatus& status) {
  // Control characters in the message are escaped before they reach the terminal.
  std::fprintf(stderr, "quorvel-cli check: %s\n", EscapeControls(status.ToString()).c_str());
  return 1;
}

std::string OneDecimal(double dValue) {
  char szText[64];
  std::snprintf(szText, sizeof szText, "%.1f", dValue);
  return szText;
}

// The curves to check: the named ones in the order named, else every curve of the well.
CResult<std::vector<std::string>> ChosenCurves(const CStoredWellReader& reader, const std::string& strUWI,
                                               const std::vector<std::string>& arrNamed) {
  CResult<bool> known = reader.HasWell(strUWI);
  if (!known.IsOk()) return known.Status();
  if (!known.Value()) return CStatus::Error("LV_WELL", "no such well " + strUWI);
  CResult<std::vector<CStoredCurveInfo>> listed = reader.ListCurves(strUWI);
  if (!listed.IsOk()) return listed.Status();
  std::vector<std::string> arrCurves;
  // With no --curve, the curves are taken in the order the reader lists them.
  if (arrNamed.empty())
    for (const CStoredCurveInfo& info : listed.Value()) arrCurves.push_back(info.strMnemonic);
  for (const std::string& strWanted : arrNamed) {
    const CStoredCurveInfo* pFound = nullptr;
    for (const CStoredCurveInfo& info : listed.Value())
      if (EqualsNoCase(info.strMnemonic, strWanted)) pFound = &info;
    if (pFound == nullptr) return CStatus::Error("LV_DIGITAL_CURVE", "well " + strUWI + " has no curve " + strWanted);
    arrCurves.push_back(pFound->strMnemonic);
  }
  // This is reached only when nothing was named and the well lists no curves, since a named curve
  // that is missing returns earlier.
  if (arrCurves.empty()) return CStatus::Error("LV_DIGITAL_CURVE", "well " + strUWI + " has no curves");
  return arrCurves;
}

// "GR (API): 40 samples, 12.5% null, 1000.0000 to 1005.9436 m, median step 0.1524", the gaps
// indented beneath, the store's range when it was read, then "ok" or the broken rules.
void PrintQuality(const CStoredCurve& curve, const CCurveQuality& quality, const std::string& strStoreLine,
                  std::vector<std::string> arrFailures) {
  CDepthColumn column = CDepthColumn::Of(curve.arrDepth);
  const std::string& strUnit = curve.info.strDepthUnits;
  std::string strLine = EscapeControls(quality.strMnemonic) + " (" + EscapeControls(curve.info.strUnits) + "): " +
                        std::to_string(quality.nSamples) + " samples";
  // An empty curve prints only its sample count, with no null share, range or step.
  if (quality.nSamples > 0) {
    strLine += ", " + OneDecimal(100.0 * quality.NullShare()) + "% null, " + column.Text(quality.dTop) + " to " +
               column.Text(quality.dBottom) + " " + EscapeControls(strUnit) + ", median step " +
               column.Text(quality.dMedianStep);
  }
  std::printf("%s\n", strLine.c_str());
  for (const CCurveGap& gap : quality.arrGaps)
    std::printf("  gap %s to %s (%s steps)\n", column.Text(gap.dFrom).c_str(), column.Text(gap.dTo).c_str(),
                OneDecimal(gap.dSteps).c_str());
  if (!strStoreLine.empty()) std::printf("  %s\n", strStoreLine.c_str());
  // At this point arrFailures already includes any store-range failure that StoreRangeLine
  // appended.
  if (arrFailures.empty()) std::printf("  ok\n");
  for (const std::string& strFailure : arrFailures) std::printf("  FAIL: %s\n", strFailure.c_str());
}

// The store's curve ranges of the log the options name; empty, said on standard error, when the
// store is not reached or has no such log: the stored data are checked all the same.
std::optional<std::vector<CStoreCurveRange>> StoreRanges(CCliContext& context, const CCliArgs& args) {
  CCliStore store(context);
  // A bad server field is reported as a warning and only drops the store comparison; the stored
  // data are still checked.
  if (!store.ServerField().IsOk()) {
    std::fprintf(stderr, "quorvel-cli check: %s; the store's ranges are left out\n",
                 EscapeControls(store.ServerField().ToString()).c_str());
    return std::nullopt;
  }
  // Any nonzero return from ConnectOrSay counts as not reached.
  if (store.ConnectOrSay() != 0) {
    std::fprintf(stderr, "quorvel-cli check: the store was not reached; the store's ranges are left out\n");
    return std::nullopt;
  }
  CSessionStoreQuery query(store.Session());
  CResult<std::vector<CStoreCurveRange>> ranges =
      CStoreCurveRanges::Read(query, args.Value("--well"), args.Value("--wellbore"), args.Value("--log"));
  if (!ranges.IsOk()) {
    std::fprintf(stderr, "quorvel-cli check: %s; the store's ranges are left out\n",
                 EscapeControls(ranges.Status().ToString()).c_str());
    return std::nullopt;
  }
  return ranges.Value();
}

// "store: 1000.0000 to 2005.0000 m, stored ends 3.0000 m short", and a broken rule when the
// stored samples reach past the store's range (data that cannot be this log's).
std::string StoreRangeLine(const CStoredCurve& curve, const CCurveQuality& quality,
                           const std::vector<CStoreCurveRange>& arrRanges, std::vector<std::string>& arrFailures) {
  const CStoreCurveRange* pRange = nullptr;
  for (const CStoreCurveRange& range : arrRanges)
    if (EqualsNoCase(range.strMnemonic, quality.strMnemonic)) pRange = &range;
  if (pRange == nullptr) return "store: the log has no curve " + EscapeControls(quality.strMnemonic);
  // If either end is missing, nothing is compared: the line says so and the curve does not fail.
  if (!pRange->dMin || !pRange->dMax)
    return "store: no index range" + (pRange->strProblem.empty() ? "" : " (" + EscapeControls(pRange->strProblem) + ")");
  // The store's range in the unit the database keeps the curve's depths in.
  const std::string& strUnit = curve.info.strDepthUnits;
  // An empty depth unit is taken as metres; with a factor of 0.3048, for example, a store maximum
  // of 609.6 m becomes 2000.
  std::optional<double> dFactor = CDepthUnit::MetresPerUnit(strUnit.empty() ? "m" : strUnit);
  if (!dFactor) return "store: the stored depth unit " + EscapeControls(strUnit) + " is no length";
  CDepthColumn column = CDepthColumn::Of(curve.arrDepth);
  double dMin = *pRange->dMin / *dFactor, dMax = *pRange->dMax / *dFactor;
  std::string strLine = "store: " + column.Text(dMin) + " to " + column.Text(dMax) + " " + EscapeControls(strUnit);
  if (quality.nSamples == 0) return strLine;
  // Depths come back from metres and text: a hair of rounding is no difference.
  const double dTolerance = 1e-6 * std::max({1.0, std::fabs(dMin), std::fabs(dMax)});
  if (quality.dBottom < dMax - dTolerance) strLine += ", stored ends " + column.Text(dMax - quality.dBottom) + " short";
  if (quality.dTop > dMin + dTolerance) strLine += ", stored begins " + column.Text(quality.dTop - dMin) + " below";
  // Starting late or ending short only annotates the line; only samples beyond either end count as
  // a broken rule.
  if (quality.dTop < dMin - dTolerance || quality.dBottom > dMax + dTolerance)
    arrFailures.push_back("stored samples lie outside the store's range");
  return strLine;
}

}  // namespace

int RunCheckCommand(CCliContext& context) {
  CResult<CCliArgs> parsed = CCliArgs::Parse(
      context.m_arrArgs,
      {{"--dsn", ECliOption::Value}, {"--curve", ECliOption::Repeated}, {"--gap-steps", ECliOption::Value},
       {"--well", ECliOption::Value}, {"--wellbore", ECliOption::Value}, {"--log", ECliOption::Value}},
      1, 1);
  if (!parsed.IsOk()) return CliUsageError("check", parsed.Status().Message());
  const CCliArgs& args = parsed.Value();
  if (!args.Has("--dsn")) return CliUsageError("check", "--dsn is required");
  int nGapSteps = CCurveCheck::kDefaultGapSteps;
  if (args.Has("--gap-steps")) {
    std::string strSteps = args.Value("--gap-steps");
    // from_chars must consume the whole text, so "12x", an empty value and an overflow are all
    // refused, as is any value outside 1 to kMostGapSteps.
    auto result = std::from_chars(strSteps.data(), strSteps.data() + strSteps.size(), nGapSteps);
    if (result.ec != std::errc() || result.ptr != strSteps.data() + strSteps.size() || nGapSteps < 1 ||
        nGapSteps > kMostGapSteps)
      return CliUsageError("check", "--gap-steps takes a whole number from 1 to " + std::to_string(kMostGapSteps));
  }
  // Any one of the three store options turns the comparison on, and then all three are required.
  const bool bStoreLog = args.Has("--well") || args.Has("--wellbore") || args.Has("--log");
  if (bStoreLog && !(args.Has("--well") && args.Has("--wellbore") && args.Has("--log")))
    return CliUsageError("check", "--well, --wellbore and --log name the store's log together");
  const std::string& strUWI = args.Positionals().front();

  CResult<std::unique_ptr<CDynaDatabase>> database =
      OpenCliDatabase(context.m_profile, args.Value("--dsn"), CCliDatabaseLogin::Read(context));
  if (!database.IsOk()) return Fail(database.Status());
  // The curves are chosen before the store is contacted, so an unknown well or curve fails without
  // a connection attempt.
  CStoredWellReader reader(*database.Value());
  CResult<std::vector<std::string>> curves = ChosenCurves(reader, strUWI, args.Values("--curve"));
  if (!curves.IsOk()) return Fail(curves.Status());

  std::optional<std::vector<CStoreCurveRange>> storeRanges;
  // storeRanges stays empty when the options are absent or the store gave no ranges; either way no
  // store line is printed.
  if (bStoreLog) storeRanges = StoreRanges(context, args);

  size_t nFailed = 0;
  for (const std::string& strCurve : curves.Value()) {
    CResult<CStoredCurve> curve = reader.ReadCurve(strUWI, strCurve);
    // A read failure stops the whole command, even after earlier curves have printed.
    if (!curve.IsOk()) return Fail(curve.Status());
    CCurveQuality quality = CCurveCheck::Check(curve.Value(), nGapSteps);
    std::vector<std::string> arrFailures = quality.Failures();
    std::string strStoreLine = storeRanges ? StoreRangeLine(curve.Value(), quality, *storeRanges, arrFailures) : "";
    PrintQuality(curve.Value(), quality, strStoreLine, arrFailures);
    // A curve counts once, however many rules it breaks.
    if (!arrFailures.empty()) ++nFailed;
  }
  if (nFailed == 0) return 0;
  // The summary goes to standard error, while the per-curve reports went to standard output.
  std::fprintf(stderr, "quorvel-cli check: %zu of %zu curves of %s break a rule\n", nFailed, curves.Value().size(),
               EscapeControls(strUWI).c_str());
  return 1;
}
