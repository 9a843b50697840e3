#include "benchstoredata.h"

#include <cstdio>
#include <fstream>

namespace {

constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr char kNamespace[] = "xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";

// Indexes with two decimals: what the generated steps need, and what every store scale carries.
std::string Number(double d) {
  char sz[32];
  // The value is rounded to two decimals: for example, a step of 0.5 from 1000.0 prints 1000.00,
  // 1000.50, 1001.00.
  std::snprintf(sz, sizeof sz, "%.2f", d);
  return sz;
}

}  // namespace

void CBenchStoreData::AddWell(const std::string& strWell, const std::string& strWellbore, const std::string& strName) {
  m_arrWells.push_back(CWell{strWell, strWellbore, strName});
}

const CBenchStoreData::CWell* CBenchStoreData::WellOf(const std::string& strUid) const {
  for (const CWell& well : m_arrWells)
    if (well.strUid == strUid) return &well;
  // Returns nullptr when no well has that uid; when uids repeat, the first added well wins.
  return nullptr;
}

void CBenchStoreData::WriteLog(std::ostream& out, const CLog& log) const {
  const CWell* pWell = WellOf(log.strWell);
  // A log whose well was never added uses the well uid as the well name.
  const std::string strWellName = pWell != nullptr ? pWell->strName : log.strWell;
  const std::string strFirst = Number(log.dFirst);
  // The last index is derived, not stored: dFirst 1000.0, 500 rows and step 0.5 give 1000.0 + 499
  // * 0.5 = 1249.50. With nRows 0 it comes out one step before the first index.
  const std::string strLast = Number(log.dFirst + (log.nRows - 1) * log.dStep);
  out << "  <log uidWell=\"" << log.strWell << "\" uidWellbore=\"" << log.strWellbore << "\" uid=\"" << log.strUid
      << "\">\n    <nameWell>" << strWellName << "</nameWell><nameWellbore>" << strWellName
      << " main bore</nameWellbore><name>" << log.strUid << "</name>\n    <indexType>measured depth</indexType>"
      << "<startIndex uom=\"m\">" << strFirst << "</startIndex><endIndex uom=\"m\">" << strLast
      << "</endIndex>\n    <direction>increasing</direction><indexCurve>DEPT</indexCurve><nullValue>-999.25</nullValue>\n"
      << "    <logCurveInfo uid=\"DEPT\"><mnemonic>DEPT</mnemonic><unit>m</unit><minIndex uom=\"m\">" << strFirst
      << "</minIndex><maxIndex uom=\"m\">" << strLast << "</maxIndex><typeLogData>double</typeLogData></logCurveInfo>\n";
  std::string strMnemonics = "DEPT";
  std::string strUnits = "m";
  // Curve k gets mnemonic Ck, and the mnemonic and unit lists grow in the same loop, so the data
  // columns follow the logCurveInfo order.
  for (int k = 1; k <= log.nCurves; ++k) {
    out << "    <logCurveInfo uid=\"C" << k << "\"><mnemonic>C" << k << "</mnemonic><unit>gAPI</unit>"
        << "<nullValue>-999.25</nullValue><minIndex uom=\"m\">" << strFirst << "</minIndex><maxIndex uom=\"m\">"
        << strLast << "</maxIndex><typeLogData>double</typeLogData></logCurveInfo>\n";
    strMnemonics += ",C" + std::to_string(k);
    strUnits += ",gAPI";
  }
  out << "    <logData>\n      <mnemonicList>" << strMnemonics << "</mnemonicList>\n      <unitList>" << strUnits
      << "</unitList>\n";
  for (int i = 0; i < log.nRows; ++i) {
    out << "      <data>" << Number(log.dFirst + i * log.dStep);
    // Values repeat every 1,000 rows: for row 1003, curve 2, the value is 3 * 0.25 + 2 = 2.75.
    for (int k = 1; k <= log.nCurves; ++k) out << ',' << (i % 1000) * 0.25 + k;
    out << "</data>\n";
  }
  out << "    </logData>\n  </log>\n";
}

bool CBenchStoreData::Write(const std::string& strDir) const {
  // All three streams open up front; if the folder cannot be written they fail, their writes do
  // nothing, and Write returns false.
  std::ofstream wells(strDir + "/well.xml"), wellbores(strDir + "/wellbore.xml"), logs(strDir + "/log.xml");
  wells << kHead << "<wells " << kNamespace << ">\n";
  wellbores << kHead << "<wellbores " << kNamespace << ">\n";
  for (const CWell& well : m_arrWells) {
    wells << "  <well uid=\"" << well.strUid << "\"><name>" << well.strName << "</name><numAPI>" << well.strUid
          << "</numAPI><operator>Quorvel Bench</operator><statusWell>drilling</statusWell></well>\n";
    wellbores << "  <wellbore uidWell=\"" << well.strUid << "\" uid=\"" << well.strWellbore << "\"><nameWell>"
              << well.strName << "</nameWell><name>" << well.strName << " main bore</name></wellbore>\n";
  }
  wells << "</wells>\n";
  wellbores << "</wellbores>\n";
  logs << kHead << "<logs " << kNamespace << ">\n";
  for (const CLog& log : m_arrLogs) WriteLog(logs, log);
  logs << "</logs>\n";
  // Closing flushes the buffers first, so an error during the flush still shows in fail() below.
  wells.close();
  wellbores.close();
  logs.close();
  return !wells.fail() && !wellbores.fail() && !logs.fail();
}
