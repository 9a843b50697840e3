// The store-query seam over today's store session, against the real test store: the store's Result
// value and message reach the importers, a negative Result is a failure with the store's reason.
#include <gtest/gtest.h>

#include "importtestrig.h"

namespace {

TEST(SessionStoreQueryTest, ResultValuesReachTheCaller) {
  CImportTestRig rig(EStoreData::Fixtures, EDriver::SQLite);
  ASSERT_TRUE(rig.IsReady()) << rig.Problem();
  const std::string strLog =
      "<logs><log uid='L-FEET' uidWell='W-FIX' uidWellbore='WB-FIX' ><logCurveInfo uid='GR'><mnemonic>GR</mnemonic>"
      "</logCurveInfo><logData><data/></logData></log></logs>";

  CResult<CQueryAnswer> plain = rig.Query().GetFromStore("log", strLog, EReturnElements::Requested);
  ASSERT_TRUE(plain.IsOk()) << plain.Status().ToString();
  EXPECT_EQ(plain.Value().nResult, 1);
  EXPECT_FALSE(plain.Value().IsPartial());
  EXPECT_EQ(plain.Value().document.SelectNodes("//logs/log/logData/data").Value().size(), 8u);

  rig.Store().SetControl("{\"rowCap\": 3}");
  CResult<CQueryAnswer> capped = rig.Query().GetFromStore("log", strLog, EReturnElements::Requested);
  ASSERT_TRUE(capped.IsOk()) << capped.Status().ToString();
  EXPECT_TRUE(capped.Value().IsPartial());
  EXPECT_NE(capped.Value().strMessage.find("3 of 8"), std::string::npos) << capped.Value().strMessage;

  CResult<CQueryAnswer> refused = rig.Query().GetFromStore("casing", "<casings><casing/></casings>", EReturnElements::All);
  ASSERT_FALSE(refused.IsOk());
  EXPECT_EQ(refused.Status().Context(), "GetFromStore casing");
  EXPECT_NE(refused.Status().Message().find("The store answered -401: WMLtypeIn not supported"), std::string::npos)
      << refused.Status().Message();
}

}  // namespace
