// CDepthUnit: how many metres one unit of a log's depth index is, for the units stores use for
// measured depth (uom symbols, case as written: "m", "ft", "ftUS", "in", "cm"...). The curve table
// keeps depths in metres, which is what the companion application reads. Stateless; any thread.
#pragma once

#include <optional>
#include <string_view>

class CDepthUnit {
 public:
  // Metres per unit; nullopt for a unit that is no length this program knows.
  static std::optional<double> MetresPerUnit(std::string_view strUom);
};
