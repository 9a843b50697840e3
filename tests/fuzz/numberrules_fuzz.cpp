// Number texts from store documents, database columns, the settings file and the window's fields,
// and the comma-separated data rows of log answers: every rule reads any text without fault, and
// what a rule accepts is what its contract says.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/numberrules.h"
#include "fuzzcheck.h"
#include "transfer/logdataanswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::string_view strText(reinterpret_cast<const char*>(pData), nSize);

  if (std::optional<double> d = CNumberRules::FieldNumber(strText)) {
    FUZZ_CHECK(std::isfinite(*d));
    // What a field shows reads back as a field number (15 digits may round the largest values
    // past the double range, so those are left out).
    if (std::fabs(*d) < 1e300) FUZZ_CHECK(CNumberRules::FieldNumber(CNumberRules::FieldText(*d)).has_value());
  }
  (void)CNumberRules::FieldInteger(strText);
  for (bool bCommas : {false, true}) {
    if (std::optional<double> d = CNumberRules::StoreNumber(strText, bCommas)) FUZZ_CHECK(std::isfinite(*d));
    (void)CNumberRules::SettingNumber(strText, bCommas);
  }
  (void)CNumberRules::StoreInteger(strText);
  (void)CNumberRules::SettingInteger(strText);
  if (std::optional<double> d = CNumberRules::LeadingNumber(strText)) {
    for (int nDecimals : {-1, 0, 2, 4, 40}) {
      std::optional<std::string> strFixed = CNumberRules::FixedText(*d, nDecimals);
      if (strFixed) FUZZ_CHECK(strFixed->size() <= CNumberRules::kMaxFixedText);
    }
  }
  FUZZ_CHECK(CNumberRules::RemoveCommas(strText).find(',') == std::string::npos);

  // The row reader: the fields, joined by commas again, are the row.
  std::string strJoined;
  int nField = 0;
  for (std::optional<std::string_view> strField = GetCsvField(strText, 0); strField;
       strField = GetCsvField(strText, ++nField)) {
    if (nField > 0) strJoined += ',';
    strJoined += *strField;
    FUZZ_CHECK(strField->find(',') == std::string_view::npos);
    if (nField > static_cast<int>(strText.size())) break;
  }
  FUZZ_CHECK(strJoined == strText);
  FUZZ_CHECK(!GetCsvField(strText, -1).has_value());
  return 0;
}
