// CStationUnits: the units the survey tables keep, and the factor that brings a station value from
// the unit a store gives it in (its uom) into them: lengths (md, tvd, displacements, vertical
// section) in metres like the curve depths, inclination and azimuth in degrees, dogleg severity in
// degrees per 30 m. Stateless; any thread.
#pragma once

#include <optional>
#include <string_view>

class CStationUnits {
 public:
  enum class EQuantity { Length, Angle, DoglegSeverity };

  // What one table unit is called, for messages ("m", "dega", "dega/30m").
  static const char* TableUnit(EQuantity eQuantity);
  // The factor that turns a value in strUom into the table's unit; an empty uom is the table's
  // unit (factor 1). Nullopt for a unit that is no such quantity this program knows.
  static std::optional<double> Factor(EQuantity eQuantity, std::string_view strUom);

 private:
  static std::optional<double> DegreesPerUnit(std::string_view strUom);
};
