// CEtpScaledIndex: a store's depth index as it travels, an integer that is the index in the index
// unit times 10^scale, to and from the decimal text the SOAP answers carry. Going through the text
// is the point: 2292600 at scale 3 becomes "2292.600", which the same number rule as the SOAP path
// reads into the very double "2292.6" gives, so both paths write the same depths. Stateless; any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CEtpScaledIndex {
 public:
  // Scales beyond this are no depth a store means; they are refused rather than guessed at.
  static constexpr int32_t kMaxScale = 18;

  // "2292.600" for (2292600, 3), "-0.5" for (-5, 1), "1200" for (12, -2); nullopt for a scale out
  // of range.
  static std::optional<std::string> Text(int64_t nIndex, int32_t nScale);
  // The index in its unit, read from Text by the store-number rule; nullopt as Text.
  static std::optional<double> InUnit(int64_t nIndex, int32_t nScale);
  // The scaled integer of a decimal text ("2292.6", scale 3 -> 2292600), worked out on the digits;
  // nullopt for no decimal number, digits the scale cannot carry, or an integer out of range.
  static std::optional<int64_t> FromText(std::string_view strText, int32_t nScale);
};
