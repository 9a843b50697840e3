#include "checkcommand.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cliargs.h"
#include "clicontext.h"
#include "clidatabase.h"
#include "common/textutil.h"
#include "db/dynadatabase.h"
#include "db/export/depthcolumn.h"
#include "db/stored/curvecheck.h"
#include "db/stored/storedwellreader.h"

namespace {

constexpr int kMostGapSteps = 1000;

int Fail(const CStatus& status) {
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
  if (arrNamed.empty())
    for (const CStoredCurveInfo& info : listed.Value()) arrCurves.push_back(info.strMnemonic);
  for (const std::string& strWanted : arrNamed) {
    const CStoredCurveInfo* pFound = nullptr;
    for (const CStoredCurveInfo& info : listed.Value())
      if (EqualsNoCase(info.strMnemonic, strWanted)) pFound = &info;
    if (pFound == nullptr) return CStatus::Error("LV_DIGITAL_CURVE", "well " + strUWI + " has no curve " + strWanted);
    arrCurves.push_back(pFound->strMnemonic);
  }
  if (arrCurves.empty()) return CStatus::Error("LV_DIGITAL_CURVE", "well " + strUWI + " has no curves");
  return arrCurves;
}

// "GR (API): 40 samples, 12.5% null, 1000.0000 to 1005.9436 m, median step 0.1524", the gaps
// indented beneath, then "ok" or the broken rules.
void PrintQuality(const CStoredCurve& curve, const CCurveQuality& quality) {
  CDepthColumn column = CDepthColumn::Of(curve.arrDepth);
  const std::string& strUnit = curve.info.strDepthUnits;
  std::string strLine = EscapeControls(quality.strMnemonic) + " (" + EscapeControls(curve.info.strUnits) + "): " +
                        std::to_string(quality.nSamples) + " samples";
  if (quality.nSamples > 0) {
    strLine += ", " + OneDecimal(100.0 * quality.NullShare()) + "% null, " + column.Text(quality.dTop) + " to " +
               column.Text(quality.dBottom) + " " + EscapeControls(strUnit) + ", median step " +
               column.Text(quality.dMedianStep);
  }
  std::printf("%s\n", strLine.c_str());
  for (const CCurveGap& gap : quality.arrGaps)
    std::printf("  gap %s to %s (%s steps)\n", column.Text(gap.dFrom).c_str(), column.Text(gap.dTo).c_str(),
                OneDecimal(gap.dSteps).c_str());
  std::vector<std::string> arrFailures = quality.Failures();
  if (arrFailures.empty()) std::printf("  ok\n");
  for (const std::string& strFailure : arrFailures) std::printf("  FAIL: %s\n", strFailure.c_str());
}

}  // namespace

int RunCheckCommand(CCliContext& context) {
  CResult<CCliArgs> parsed = CCliArgs::Parse(
      context.m_arrArgs,
      {{"--dsn", ECliOption::Value}, {"--curve", ECliOption::Repeated}, {"--gap-steps", ECliOption::Value}}, 1, 1);
  if (!parsed.IsOk()) return CliUsageError("check", parsed.Status().Message());
  const CCliArgs& args = parsed.Value();
  if (!args.Has("--dsn")) return CliUsageError("check", "--dsn is required");
  int nGapSteps = CCurveCheck::kDefaultGapSteps;
  if (args.Has("--gap-steps")) {
    std::string strSteps = args.Value("--gap-steps");
    auto result = std::from_chars(strSteps.data(), strSteps.data() + strSteps.size(), nGapSteps);
    if (result.ec != std::errc() || result.ptr != strSteps.data() + strSteps.size() || nGapSteps < 1 ||
        nGapSteps > kMostGapSteps)
      return CliUsageError("check", "--gap-steps takes a whole number from 1 to " + std::to_string(kMostGapSteps));
  }
  const std::string& strUWI = args.Positionals().front();

  CResult<std::unique_ptr<CDynaDatabase>> database =
      OpenCliDatabase(context.m_profile, args.Value("--dsn"), CCliDatabaseLogin::Read(context));
  if (!database.IsOk()) return Fail(database.Status());
  CStoredWellReader reader(*database.Value());
  CResult<std::vector<std::string>> curves = ChosenCurves(reader, strUWI, args.Values("--curve"));
  if (!curves.IsOk()) return Fail(curves.Status());

  size_t nFailed = 0;
  for (const std::string& strCurve : curves.Value()) {
    CResult<CStoredCurve> curve = reader.ReadCurve(strUWI, strCurve);
    if (!curve.IsOk()) return Fail(curve.Status());
    CCurveQuality quality = CCurveCheck::Check(curve.Value(), nGapSteps);
    PrintQuality(curve.Value(), quality);
    if (!quality.Failures().empty()) ++nFailed;
  }
  if (nFailed == 0) return 0;
  std::fprintf(stderr, "quorvel-cli check: %zu of %zu curves of %s break a rule\n", nFailed, curves.Value().size(),
               EscapeControls(strUWI).c_str());
  return 1;
}
