// The well steps of a pass against the real test store and both test databases: the well row
// follows the store well's header and the rig's owner, a spud date that is absent leaves the column
// as it was, no ticked rig consults nothing, and a missing database well stops the pass.
#include <gtest/gtest.h>

#include <string>

#include "importtestrig.h"
#include "db/wellset.h"
#include "transfer/wellimporter.h"
#include "witsml/storeanswers.h"

namespace {

struct CWellRow {
  std::string strCountry, strState, strOperator, strStatus, strLocation, strAgent;
  bool bSpudNull = true;
  CDbTimestamp spud;
};

class WellStepsTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    m_pRig = std::make_unique<CImportTestRig>(EStoreData::Demo, GetParam());
    ASSERT_TRUE(m_pRig->IsReady()) << m_pRig->Problem();
    m_pImporter = std::make_unique<CWellImporter>(m_pRig->Query(), m_pRig->Database());
  }
  // A well row as the database held it before the pass.
  void AddWellRow(const std::string& strUWI) {
    CWellSet set;
    set.m_pDatabase = &m_pRig->Database();
    set.FilterByUWI(strUWI);
    ASSERT_TRUE(set.Open().IsOk());
    ASSERT_TRUE(set.AddNew().IsOk());
    set.m_strUWI = strUWI;
    set.m_strCountry = "old country";
    set.m_strAgent = "old agent";
    set.m_tsSpudDate = kOldSpud;
    set.SetFieldNull(&set.m_tsSpudDate, false);
    CStatus status = set.Update();
    ASSERT_TRUE(status.IsOk()) << status.ToString();
  }
  CWellRow ReadWellRow(const std::string& strUWI) {
    CWellSet set;
    set.m_pDatabase = &m_pRig->Database();
    set.FilterByUWI(strUWI);
    EXPECT_TRUE(set.Open().IsOk());
    EXPECT_FALSE(set.IsEOF());
    return {set.m_strCountry, set.m_strProvinceState, set.m_strOperator, set.m_strWellStatus, set.m_strSurfaceLocation,
            set.m_strAgent, set.IsFieldNull(&set.m_tsSpudDate), set.m_tsSpudDate};
  }
  CWellObj StoreWell(const std::string& strUid) {
    std::vector<CWellObj> arrWells = ParseWells(m_pRig->FetchWhole("well", "<wells><well uid='" + strUid + "'/></wells>"));
    EXPECT_EQ(arrWells.size(), 1u);
    return arrWells.empty() ? CWellObj() : arrWells[0];
  }

  static constexpr CDbTimestamp kOldSpud{1999, 12, 31, 23, 59, 58, 0};
  std::unique_ptr<CImportTestRig> m_pRig;
  std::unique_ptr<CWellImporter> m_pImporter;
};

struct CWellCase {
  const char* pszName;
  const char* pszWell;
  const char* pszWellbore;
  const char* pszRig;  // "" when no rig is ticked
  const char* pszAgent;
  CDbTimestamp spud;   // kOldSpud: the column stays as it was
  bool bHeaderCopied;
};

TEST_P(WellStepsTest, WellRowFollowsTheStoreWellAndTheRigOwner) {
  const CWellCase arrCases[] = {
      // Only the rig's own owner counts, not those of its pumps and pits.
      {"Energistics", "w-12", "B-01", "xr31", "Deep Drilling Co.", {2001, 5, 31, 8, 15, 0, 0}, true},
      // No dTimSpud: the spud date stays as the database had it.
      {"VolveNoSpud", "5e023a7f-1b34-4948-81ca-286bba72793b", "dbffce7a-74d8-4443-8b7e-b937e5fede95", "2TLII33",
       "Maersk Co Ltd", kOldSpud, true},
      // No rig ticked: the header fields are not copied; the rig answer (asked with an empty uid) has no rig.
      {"TeapotNoRig", "490251090200", "62-TpX-11", "", "old agent", kOldSpud, false},
  };
  for (const CWellCase& c : arrCases) {
    SCOPED_TRACE(c.pszName);
    std::string strUWI = CImportTestRig::NewUWI("WELL");
    AddWellRow(strUWI);
    CImportSelection selection;
    selection.strWellUid = c.pszWell;
    selection.strWellboreUid = c.pszWellbore;
    selection.strRigUid = c.pszRig;
    CWellObj well = StoreWell(c.pszWell);

    CWellStepReport lookup = m_pImporter->LookUpWell(selection, well, strUWI);
    EXPECT_FALSE(lookup.bStopPass);
    EXPECT_TRUE(lookup.status.IsOk()) << lookup.status.ToString();
    CWellStepReport wellbore = m_pImporter->ImportWellbore(selection, strUWI);
    EXPECT_TRUE(wellbore.status.IsOk()) << wellbore.status.ToString();
    CWellStepReport rig = m_pImporter->ImportRig(selection, strUWI);
    EXPECT_TRUE(rig.status.IsOk()) << rig.status.ToString();

    CWellRow row = ReadWellRow(strUWI);
    EXPECT_EQ(row.strAgent, c.pszAgent);
    EXPECT_FALSE(row.bSpudNull);
    EXPECT_EQ(row.spud, c.spud);
    if (c.bHeaderCopied) {
      EXPECT_EQ(row.strCountry, well.country);
      EXPECT_EQ(row.strState, well.state);
      EXPECT_EQ(row.strOperator, well.operator_);
      EXPECT_EQ(row.strStatus, well.statusWell);
      EXPECT_EQ(row.strLocation, well.wellLocation);
    } else {
      EXPECT_EQ(row.strCountry, "old country");
    }
  }
}

// With or without a rig: rows under a UWI the well table does not hold would belong to no well.
TEST_P(WellStepsTest, MissingDatabaseWellStopsThePassWithOrWithoutARig) {
  CImportSelection selection;
  selection.strWellUid = "w-12";
  selection.strWellboreUid = "B-01";
  selection.strRigUid = "xr31";
  CWellStepReport report = m_pImporter->LookUpWell(selection, StoreWell("w-12"), "NO-SUCH-UWI");
  EXPECT_TRUE(report.bStopPass);
  EXPECT_EQ(report.arrLines, std::vector<std::string>{"Well NO-SUCH-UWI not found"});
  selection.strRigUid.clear();
  report = m_pImporter->LookUpWell(selection, StoreWell("w-12"), "NO-SUCH-UWI");
  EXPECT_TRUE(report.bStopPass);
  EXPECT_EQ(report.arrLines, std::vector<std::string>{"Well NO-SUCH-UWI not found"});
}

INSTANTIATE_TEST_SUITE_P(Drivers, WellStepsTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& param) { return DriverName(param.param); });

}  // namespace
