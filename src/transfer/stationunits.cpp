/*
 * Converts station values from a store's uom into the survey tables' units: lengths through the
 * depth-unit table, angles through a fixed degrees-per-unit list, and dogleg severity by splitting
 * "angle/length" and scaling both factors to 30 m.
 */
#include "transfer/stationunits.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "common/textutil.h"
#include "transfer/depthunit.h"

namespace {

// The per-length part of a dogleg severity unit: an optional count and a length unit ("30m",
// "100ft", "m"); metres of that length.
std::optional<double> PerLengthMetres(std::string_view strText) {
  double dCount = 1.0;
  size_t nDigits = 0;
  // Leading digits and dots form the optional count; with none the count stays 1, so "m" alone
  // means one metre.
  while (nDigits < strText.size() && (std::isdigit(static_cast<unsigned char>(strText[nDigits])) || strText[nDigits] == '.'))
    ++nDigits;
  if (nDigits > 0) {
    std::from_chars_result result = std::from_chars(strText.data(), strText.data() + nDigits, dCount);
    // A text like "1.2.3" stops parsing early and fails the end check; a zero count is refused
    // because Factor divides by these metres.
    if (result.ec != std::errc() || result.ptr != strText.data() + nDigits || !(dCount > 0)) return std::nullopt;
  }
  std::optional<double> dMetres = CDepthUnit::MetresPerUnit(strText.substr(nDigits));
  if (!dMetres) return std::nullopt;
  return dCount * *dMetres;
}

}  // namespace

const char* CStationUnits::TableUnit(EQuantity eQuantity) {
  switch (eQuantity) {
    case EQuantity::Length: return "m";
    case EQuantity::Angle: return "dega";
    case EQuantity::DoglegSeverity: return "dega/30m";
  }
  return "";
}

std::optional<double> CStationUnits::DegreesPerUnit(std::string_view strUom) {
  if (strUom == "dega" || strUom == "deg") return 1.0;
  if (strUom == "rad") return 180.0 / std::numbers::pi;
  // A milliradian is a thousandth of a radian: 180 / pi / 1000 = 0.18 / pi.
  if (strUom == "mrad") return 0.18 / std::numbers::pi;
  if (strUom == "gon" || strUom == "grad") return 0.9;
  return std::nullopt;
}

std::optional<double> CStationUnits::Factor(EQuantity eQuantity, std::string_view strUom) {
  strUom = TrimWhitespace(strUom);
  if (strUom.empty()) return 1.0;
  switch (eQuantity) {
    case EQuantity::Length: return CDepthUnit::MetresPerUnit(strUom);
    case EQuantity::Angle: return DegreesPerUnit(strUom);
    case EQuantity::DoglegSeverity: {
      size_t nSlash = strUom.find('/');
      if (nSlash == std::string_view::npos) return std::nullopt;
      std::optional<double> dDegrees = DegreesPerUnit(TrimWhitespace(strUom.substr(0, nSlash)));
      std::optional<double> dMetres = PerLengthMetres(TrimWhitespace(strUom.substr(nSlash + 1)));
      if (!dDegrees || !dMetres) return std::nullopt;
      // Degrees per angle unit times 30, over metres of the per-length part: "dega/30m" gives 1 *
      // 30 / 30 = 1 when m is one metre.
      return *dDegrees * 30.0 / *dMetres;
    }
  }
  return std::nullopt;
}
