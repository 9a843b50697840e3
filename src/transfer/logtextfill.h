// Fill: the log texts of the common text table with their "%1", "%2" and "%3" filled in, the
// same way for the log import and the log writer. Plain functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/textutil.h"

inline std::string Fill(std::string strText, std::string_view strFirst, std::string_view strSecond = {}) {
  ReplaceAll(strText, "%1", strFirst);
  ReplaceAll(strText, "%2", strSecond);
  return strText;
}

inline std::string Fill3(std::string strText, std::string_view strFirst, std::string_view strSecond,
                         std::string_view strThird) {
  ReplaceAll(strText, "%3", strThird);
  return Fill(std::move(strText), strFirst, strSecond);
}
