// Curve entries of the update selection ("mnemonic uid") as the importers take them.
#include <gtest/gtest.h>

#include "witsml/import/importselection.h"

namespace {

TEST(ImportSelectionTest, CurveEntriesSplitAtTheFirstBlank) {
  struct CCase {
    const char* pszEntry;
    const char* pszMnemonic;
    const char* pszUid;
    bool bHasUid;
  };
  const CCase arrCases[] = {
      {"GR uid-1", "GR", "uid-1", true},
      {"Max - Min TQ lci-15", "Max", "- Min TQ lci-15", true},  // the first blank decides, as ever
      {" GR  uid-1 ", "", "GR  uid-1", true},
      {"GR", "GR", "", false},
      {"", "", "", false},
  };
  for (const CCase& c : arrCases) {
    CCurveRef curve = CImportSelection::SplitCurveEntry(c.pszEntry);
    EXPECT_EQ(curve.strMnemonic, c.pszMnemonic) << "\"" << c.pszEntry << "\"";
    EXPECT_EQ(curve.strUid, c.pszUid) << "\"" << c.pszEntry << "\"";
    EXPECT_EQ(curve.bHasUid, c.bHasUid) << "\"" << c.pszEntry << "\"";
  }
}

}  // namespace
