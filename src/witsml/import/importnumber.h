// Reading numbers from store texts: the whole text must be one decimal number (blanks around it
// allowed), so a date, a mnemonic or a unit is never taken for the number it begins with. C locale
// whatever the process's locale. Any thread.
#pragma once

#include <optional>
#include <string_view>

// The number a text holds, or nullopt when it is empty or not wholly a number. bRemoveCommas drops
// every "," first ("1,234.5", as the numeric columns take it).
std::optional<double> ParseWholeNumber(std::string_view strText, bool bRemoveCommas = false);
