#include "witsml/datatreelister.h"

#include <utility>
#include <vector>

#include "common/textutil.h"
#include "witsml/queryescape.h"
#include "witsml/responsedocument.h"
#include "witsml/soapenvelope.h"
#include "witsml/storesession.h"
#include "witsml/wellobj.h"

namespace {

// The only index type whose logs the update passes can import.
constexpr char kDepthIndexType[] = "measured depth";
// The depth index curve; the passes key every sample on it, so it is never offered.
constexpr char kDepthCurveMnemonic[] = "dept";

std::string Escaped(std::string_view strValue) { return XmlEscapeValue(strValue); }

bool IsElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

}  // namespace

std::string CDataTreeLister::BuildWellboreQuery(std::string_view strUidWell) {
  return "<wellbores><wellbore uid='' uidWell='" + Escaped(strUidWell) +
         "' ><name/></wellbore></wellbores>";
}

std::string CDataTreeLister::BuildRigQuery(std::string_view strUidWell, std::string_view strUidWellbore) {
  return "<rigs><rig uid='' uidWell='" + Escaped(strUidWell) + "' uidWellbore='" + Escaped(strUidWellbore) +
         "'><name/><owner/></rig></rigs>";
}

std::string CDataTreeLister::BuildTrajectoryQuery(std::string_view strUidWell,
                                                  std::string_view strUidWellbore) {
  return "<trajectorys><trajectory uid='' uidWell='" + Escaped(strUidWell) + "' uidWellbore='" +
         Escaped(strUidWellbore) + "'></trajectory></trajectorys>";
}

std::string CDataTreeLister::BuildLogQuery(std::string_view strUidWell, std::string_view strUidWellbore) {
  return "<logs><log uidWell='" + Escaped(strUidWell) + "' uid='' uidWellbore='" + Escaped(strUidWellbore) +
         "'><indexType/><logCurveInfo uid=''><mnemonic/><curveDescription/></logCurveInfo></log></logs>";
}

std::string CDataTreeLister::WellItemText(const CWellObj& well) { return well.name + " API#: " + well.numAPI; }

std::string CDataTreeLister::ItemText(pugi::xml_node element, std::string* pUid) {
  return std::string(element.name()) + "--" + GetAttributeText(element, pUid);
}

std::string CDataTreeLister::CurveText(pugi::xml_node curveInfo) {
  std::string strText;
  for (pugi::xml_node child = curveInfo.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    strText += GetNodeText(child);
    strText += EqualsNoCase(child.name(), "mnemonic") ? "--" : ":";
    strText += ' ';
    strText += GetAttributeText(child);
  }
  return strText + GetAttributeText(curveInfo);
}

std::vector<pugi::xml_node> CDataTreeLister::Query(const char* pszType, std::string strQuery,
                                                   const char* pszPath, CResponseDocument& document) {
  EscapeQuery(strQuery);
  // A request that fails leaves an empty answer, which selects nothing.
  (void)m_session.PostToStore(CSoapEnvelope::BuildGetFromStore(pszType, strQuery, EReturnElements::Requested));
  document = m_session.LoadResponseDocument();
  CResult<CNodeList> nodes = document.SelectNodes(pszPath);
  if (!nodes.IsOk()) return {};
  return std::move(nodes).Value();
}

void CDataTreeLister::AddLog(pugi::xml_node log, CDataTreeNode& wellbore) {
  CDataTreeNode item{ItemText(log), false, {}};
  for (pugi::xml_node child = log.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    if (EqualsNoCase(child.name(), "indexType")) {
      if (!EqualsNoCase(GetNodeText(child), kDepthIndexType)) return;
      continue;
    }
    // Whatever else the log holds is read as a curve.
    bool bDepthCurve = false;
    for (pugi::xml_node field = child.first_child(); field; field = field.next_sibling())
      if (IsElement(field) && EqualsNoCase(field.name(), "mnemonic") &&
          EqualsNoCase(GetNodeText(field), kDepthCurveMnemonic))
        bDepthCurve = true;
    if (!bDepthCurve) item.AddChild(CurveText(child));
  }
  wellbore.arrChildren.push_back(std::move(item));
}

CDataTreeNode CDataTreeLister::ListWellData(const CWellObj& well) {
  CDataTreeNode root{WellItemText(well), false, {}};
  CResponseDocument document;

  // Wellbores, remembered with their uids for the three requests each.
  std::vector<std::string> arrWellboreUids;
  for (pugi::xml_node wellbore : Query("wellbore", BuildWellboreQuery(well.uid), "//wellbores/wellbore", document)) {
    std::string strUid;
    root.AddChild(ItemText(wellbore, &strUid));
    arrWellboreUids.push_back(std::move(strUid));
  }

  // Under each wellbore its rigs first, then its trajectories, then its logs.
  for (size_t i = 0; i < arrWellboreUids.size(); ++i)
    for (pugi::xml_node rig : Query("rig", BuildRigQuery(well.uid, arrWellboreUids[i]), "rigs/rig", document))
      root.arrChildren[i].AddChild(ItemText(rig));
  for (size_t i = 0; i < arrWellboreUids.size(); ++i)
    for (pugi::xml_node trajectory : Query("trajectory", BuildTrajectoryQuery(well.uid, arrWellboreUids[i]),
                                           "trajectorys/trajectory", document))
      root.arrChildren[i].AddChild(ItemText(trajectory));
  for (size_t i = 0; i < arrWellboreUids.size(); ++i)
    for (pugi::xml_node log : Query("log", BuildLogQuery(well.uid, arrWellboreUids[i]), "logs/log", document))
      AddLog(log, root.arrChildren[i]);
  return root;
}

std::string ExtractUid(std::string_view strText) {
  size_t nAt = strText.find("uid:");
  if (nAt == std::string_view::npos) return {};
  std::string_view strRest = strText.substr(nAt + 4);
  return std::string(strRest.substr(0, strRest.find(' ')));
}
