// The number texts of both exports, in the C locale whatever the process's locale is.
//
// A double holds any decimal of up to 15 significant digits exactly enough to give it back, but
// arithmetic on stored values (a depth converted from feet: 35.5 * 0.3048) leaves noise in the
// 16th and 17th digit that the shortest round-trip text would print (10.820400000000001). So a
// number is written with at most 15 significant digits, trailing zeros dropped: the decimal the
// store sent, or the decimal the conversion meant. Plain functions.
#pragma once

#include <string>

// The value to 15 significant digits, trailing zeros dropped ("0.1", "2345.5", "1e-07").
std::string ExportNumberText(double dValue);
// The fewest decimals that give the value back to within a millionth of a millionth of itself
// (1900.2756000000002 carries 4, 499 none, 1e-07 carries 7, 1/3 twelve; at most 20).
int ExportDecimals(double dValue);
// The value with exactly nDecimals decimals (rounded), as a column of depths prints them.
std::string ExportFixedText(double dValue, int nDecimals);
