// A log data answer as any store may send it, read for a fixed set of curves: every row found has
// a number for its index and one value slot per curve asked for.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzzcheck.h"
#include "transfer/logdataanswer.h"
#include "witsml/responsedocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::string_view strText(reinterpret_cast<const char*>(pData), nSize);
  CResponseDocument document = CResponseDocument::Load(strText);
  static const std::vector<CCurveRef> arrCurves = {
      {"DEPT", "DEPT", true}, {"GR", "GR", true}, {"ROP", "ROP", true}, {"Vdepth", "Vdepth", true}, {"NONE", "", false}};
  CResult<CLogDataAnswer> answer = CLogDataAnswer::Read(document, arrCurves);
  if (!answer.IsOk()) return 0;
  const CLogDataAnswer& rows = answer.Value();
  FUZZ_CHECK(rows.CurveFound().size() == arrCurves.size());
  FUZZ_CHECK(rows.SkippedRows() >= 0 && rows.SkippedValues() >= 0);
  for (const CLogRow& row : rows.Rows()) {
    FUZZ_CHECK(std::isfinite(row.dIndex));
    FUZZ_CHECK(row.arrValues.size() == arrCurves.size());
    for (const std::optional<double>& value : row.arrValues)
      if (value) FUZZ_CHECK(std::isfinite(*value));
  }
  return 0;
}
