// ExportNumberText: a double as the shortest decimal text that reads back as exactly the same
// double ("0.1", "2345.5", "1e-07"), in the C locale whatever the process's locale is. Both
// exports write their numbers through it, so a file read back gives the stored doubles.
#pragma once

#include <string>

std::string ExportNumberText(double dValue);
