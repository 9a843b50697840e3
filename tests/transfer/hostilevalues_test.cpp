// Values from outside that a hostile or careless source may fill with markup, quotes, SQL, INI
// syntax and non-ASCII text: store uids and mnemonics travel through the query documents, the
// database statements and the settings file, and the operator's UWI through the statements. Each
// must land as exactly itself: the store finds the objects by those uids, the database keys its
// rows by those texts, every other row and table stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importtestrig.h"
#include "db/numbertext.h"
#include "transfer/logimporter.h"
#include "witsml/queryescape.h"

namespace {

struct CHostileCurve {
  std::string strUid;
  std::string strMnemonic;
};

const std::string kWellUid = "W-<&\"'>-\xC3\xB8";
const std::string kWellboreUid = "WB-\"; DROP TABLE LV_WELL; --";
const std::string kLogUid = "L-]\xE2\x80\x94[x]=;';";
const std::vector<CHostileCurve> kCurves = {
    {"GR'); DELETE FROM LV_DIGITAL_CURVE; --", "GR'); DELETE FROM LV_DIGITAL_CURVE; --"},
    {"rop-&amp;", "ROP <&> \"m/h\""},
    {"\xCE\xA9\xC2\xB5", "\xCE\xA9 \xC2\xB5 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9B\xA2"},
    {"x\\y%_*", "x\\y%_* ]["},
};

std::string DataDocuments(const std::string& strDir) {
  auto e = [](const std::string& s) { return XmlEscapeValue(s); };
  WriteWholeFile(strDir + "/well.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><wells xmlns=\"http://www.witsml.org/schemas/1series\" "
                 "version=\"1.4.1.1\"><well uid=\"" + e(kWellUid) + "\"><name>" + e(kWellUid) + "</name></well></wells>");
  WriteWholeFile(strDir + "/wellbore.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><wellbores xmlns=\"http://www.witsml.org/schemas/1series\" "
                 "version=\"1.4.1.1\"><wellbore uidWell=\"" + e(kWellUid) + "\" uid=\"" + e(kWellboreUid) +
                 "\"><nameWell>n</nameWell><name>" + e(kWellboreUid) + "</name></wellbore></wellbores>");
  std::string strInfos = "<logCurveInfo uid=\"DEPT\"><mnemonic>DEPT</mnemonic><unit>m</unit>"
                         "<minIndex uom=\"m\">100</minIndex><maxIndex uom=\"m\">102</maxIndex></logCurveInfo>";
  std::string strMnemonics = "DEPT", strUnits = "m";
  for (const CHostileCurve& curve : kCurves) {
    strInfos += "<logCurveInfo uid=\"" + e(curve.strUid) + "\"><mnemonic>" + e(curve.strMnemonic) +
                "</mnemonic><unit>u</unit><minIndex uom=\"m\">100</minIndex><maxIndex uom=\"m\">102</maxIndex>"
                "</logCurveInfo>";
    strMnemonics += "," + e(curve.strMnemonic);
    strUnits += ",u";
  }
  WriteWholeFile(strDir + "/log.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><logs xmlns=\"http://www.witsml.org/schemas/1series\" "
                 "version=\"1.4.1.1\"><log uidWell=\"" + e(kWellUid) + "\" uidWellbore=\"" + e(kWellboreUid) +
                 "\" uid=\"" + e(kLogUid) + "\"><nameWell>n</nameWell><nameWellbore>n</nameWellbore><name>" + e(kLogUid) +
                 "</name><indexType>measured depth</indexType><startIndex uom=\"m\">100</startIndex>"
                 "<endIndex uom=\"m\">102</endIndex><direction>increasing</direction><indexCurve>DEPT</indexCurve>" +
                 strInfos + "<logData><mnemonicList>" + strMnemonics + "</mnemonicList><unitList>" + strUnits +
                 "</unitList><data>100,1,2,3,4</data><data>101,11,12,13,14</data><data>102,21,22,23,24</data>"
                 "</logData></log></logs>");
  return strDir;
}

class HostileValueTest : public ::testing::TestWithParam<EDriver> {};

TEST_P(HostileValueTest, EveryValueLandsAsExactlyItself) {
  CTempDir data;
  std::string strDir = DataDocuments(data.Path().string());
  CImportTestRig rig(strDir, GetParam());
  ASSERT_TRUE(rig.IsReady()) << rig.Problem();
  // Another well's curve that any injected statement would touch.
  std::string strBystander = CImportTestRig::NewUWI("BYSTANDER");
  rig.Exec("INSERT INTO LV_DIGITAL_CURVE (UWI, ID, UNITS) VALUES ('" + strBystander + "', 'GR', 'gAPI')");

  CImportSelection selection;
  selection.strWellUid = kWellUid;
  selection.strWellboreUid = kWellboreUid;
  selection.strLogUid = kLogUid;
  for (const CHostileCurve& curve : kCurves) selection.arrCurves.push_back(CCurveRef{curve.strMnemonic, curve.strUid});
  std::string strUWI = CImportTestRig::NewUWI("U'; DROP TABLE LV_DIGITAL_CURVE; --\"\xC3\xA6");
  CFollowProgress progress = rig.FreezeProgress(selection);
  CLogImportReport report = CLogImporter(rig.Query(), rig.Database(), rig.Profile()).ImportLogCurves(selection, strUWI, progress);
  ASSERT_TRUE(report.status.IsOk()) << report.status.ToString();

  for (size_t k = 0; k < kCurves.size(); ++k) {
    SCOPED_TRACE(kCurves[k].strMnemonic);
    EXPECT_TRUE(report.arrCurves.at(k).status.IsOk()) << report.arrCurves.at(k).status.ToString();
    CStoredCurve curve = rig.ReadCurve(strUWI, kCurves[k].strMnemonic);
    ASSERT_TRUE(curve.bFound);
    double dBase = static_cast<double>(k + 1);
    std::vector<std::pair<double, double>> arrExpected = {{100, dBase}, {101, dBase + 10}, {102, dBase + 20}};
    EXPECT_EQ(curve.arrSamples, arrExpected);
  }
  EXPECT_EQ(CFollowProgress::Text(progress.LogMark()), "102.00");
  // The mark stands in the settings file under the well's own uid, read back as written.
  EXPECT_EQ(rig.Setting(kWellUid, "maxLog"), "102.00");
  EXPECT_TRUE(rig.ReadCurve(strBystander, "GR").bFound);
}

INSTANTIATE_TEST_SUITE_P(Drivers, HostileValueTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& row) { return DriverName(row.param); });

}  // namespace
