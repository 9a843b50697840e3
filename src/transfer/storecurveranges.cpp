/*
 * Asks the store for one log's header, limited to the start index unit and each curve's mnemonic
 * and min and max index. Each logCurveInfo becomes a CStoreCurveRange with its bounds converted to
 * metres. Only the first returned log is read, and the curves keep the store's order.
 */
#include "transfer/storecurveranges.h"

#include "common/numberrules.h"
#include "common/textutil.h"
#include "transfer/depthunit.h"
#include "transfer/storequery.h"
#include "witsml/queryescape.h"
#include "witsml/responsedocument.h"

namespace {

// A bound in metres; strUom is the bound's own unit, else the log's, else metres as the import
// takes it.
std::optional<double> Metres(pugi::xml_node element, const std::string& strLogUom, std::string& strProblem) {
  // Commas are removed before parsing; a bound that is no number gives nullopt without setting
  // strProblem.
  std::optional<double> dValue = CNumberRules::StoreNumber(CNumberRules::RemoveCommas(TrimWhitespace(GetNodeText(element))), true);
  if (!dValue) return std::nullopt;
  std::string strUom(TrimWhitespace(FindLastAttribute(element, "uom").value()));
  if (strUom.empty()) strUom = strLogUom.empty() ? "m" : strLogUom;
  std::optional<double> dFactor = CDepthUnit::MetresPerUnit(strUom);
  // Both bounds write to the same strProblem, so when both fail, the max bound's text is the one
  // kept.
  if (!dFactor) {
    strProblem = "index unit " + strUom + " is no length";
    return std::nullopt;
  }
  return *dValue * *dFactor;
}

}  // namespace

CResult<std::vector<CStoreCurveRange>> CStoreCurveRanges::Read(CStoreQuery& store, const std::string& strWellUid,
                                                               const std::string& strWellboreUid,
                                                               const std::string& strLogUid) {
  // The empty uom attributes ask the store to return each unit; the uids are escaped because they
  // sit inside quoted attributes.
  std::string strQuery = "<logs><log uid='" + XmlEscapeValue(strLogUid) + "' uidWell='" + XmlEscapeValue(strWellUid) +
                         "' uidWellbore='" + XmlEscapeValue(strWellboreUid) +
                         "'><startIndex uom=''/><logCurveInfo><mnemonic/><minIndex uom=''/><maxIndex uom=''/>"
                         "</logCurveInfo></log></logs>";
  CResult<CQueryAnswer> answer = store.GetFromStore("log", strQuery, EReturnElements::Requested);
  if (!answer.IsOk()) return answer.Status();
  CResult<CNodeList> logs = answer.Value().document.SelectNodes("//logs/log");
  if (!logs.IsOk()) return logs.Status();
  // A successful answer with no log element is an error here, not an empty list of ranges.
  if (logs.Value().empty())
    return CStatus::Error("log " + strLogUid, "the store has no log " + strLogUid + " in well " + strWellUid +
                                                  ", wellbore " + strWellboreUid);
  pugi::xml_node log = logs.Value().front();
  // The log's unit comes from startIndex and serves every bound that carries no uom of its own.
  std::string strLogUom(TrimWhitespace(FindLastAttribute(FindChild(log, "startIndex"), "uom").value()));
  std::vector<CStoreCurveRange> arrRanges;
  for (pugi::xml_node info : FindChildren(log, "logCurveInfo")) {
    CStoreCurveRange range;
    range.strMnemonic = GetChildText(info, "mnemonic");
    // A missing minIndex or maxIndex leaves that bound absent with no problem text.
    if (pugi::xml_node min = FindChild(info, "minIndex")) range.dMin = Metres(min, strLogUom, range.strProblem);
    if (pugi::xml_node max = FindChild(info, "maxIndex")) range.dMax = Metres(max, strLogUom, range.strProblem);
    arrRanges.push_back(std::move(range));
  }
  return arrRanges;
}
