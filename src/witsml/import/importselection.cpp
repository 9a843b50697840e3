/*
 * Splits a curve entry at its first blank into a trimmed mnemonic and uid: "GR uid7" gives GR and
 * uid7, while "GR" alone gives a mnemonic with bHasUid false.
 */
#include "witsml/import/importselection.h"

#include "common/textutil.h"

CCurveRef CImportSelection::SplitCurveEntry(const std::string& strEntry) {
  CCurveRef curve;
  size_t nBlank = strEntry.find(' ');
  if (nBlank == std::string::npos) {
    curve.strMnemonic = std::string(TrimWhitespace(strEntry));
    curve.bHasUid = false;
    return curve;
  }
  curve.strMnemonic = std::string(TrimWhitespace(std::string_view(strEntry).substr(0, nBlank)));
  curve.strUid = std::string(TrimWhitespace(std::string_view(strEntry).substr(nBlank + 1)));
  return curve;
}
