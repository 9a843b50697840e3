#include "transfer/depthunit.h"

#include "common/textutil.h"

std::optional<double> CDepthUnit::MetresPerUnit(std::string_view strUom) {
  struct CEntry {
    const char* pszUom;
    double dMetres;
  };
  // Symbols as the unit dictionary writes them, plus the spelt-out names converted data carries.
  static const CEntry s_arrUnits[] = {
      {"m", 1.0},          {"metre", 1.0},         {"meter", 1.0},     {"metres", 1.0},  {"meters", 1.0},
      {"km", 1000.0},      {"dm", 0.1},            {"cm", 0.01},       {"mm", 0.001},
      {"ft", 0.3048},      {"foot", 0.3048},       {"feet", 0.3048},   {"ftUS", 1200.0 / 3937.0},
      {"in", 0.0254},      {"yd", 0.9144},
  };
  std::string_view strTrimmed = TrimWhitespace(strUom);
  for (const CEntry& entry : s_arrUnits)
    if (strTrimmed == entry.pszUom) return entry.dMetres;
  // Spelt-out names come in any case; symbols do not ("M" is no metre).
  for (const CEntry& entry : s_arrUnits)
    if (std::string_view(entry.pszUom).size() > 2 && EqualsNoCase(strTrimmed, entry.pszUom) &&
        std::string_view(entry.pszUom) != "ftUS")
      return entry.dMetres;
  return std::nullopt;
}
