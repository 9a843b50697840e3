/*
 * Builds the data selection tree for one well by querying the store through the borrowed session:
 * first one GetFromStore for the well's wellbores, then one per wellbore for rigs, one for
 * trajectories and one for logs, sent in that order. Query escapes and posts each query, records
 * any fault in the problem and failure lists, and returns the matching nodes of the answer, which
 * is loaded into a document the caller holds. ObjectItem and CurveText turn those nodes into tree
 * items. AddLog keeps only depth-indexed logs and leaves out the index curve. The nodes point into
 * that document, so each batch is used up before the next Query replaces it.
 */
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
// The depth index curve when a log does not name its own (indexCurve); the passes key every sample
// on the index, so it is never offered as a curve.
constexpr char kDepthCurveMnemonic[] = "dept";

// Values land inside the attribute quotes of a query that Query later escapes as a whole. So a uid
// such as a&b leaves here as a&amp;b, travels in QueryIn as a&amp;amp;b, and the store reads it
// back as a&b.
std::string Escaped(std::string_view strValue) { return XmlEscapeValue(strValue); }

bool IsElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

}  // namespace

std::string CDataTreeLister::BuildWellboreQuery(std::string_view strUidWell) {
  // The empty uid attribute and the empty name element mark the values asked back for each
  // wellbore of the well.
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
  // Asks for each log's indexType and indexCurve, which AddLog uses to keep or filter the log, and
  // for each curve's uid, mnemonic and description, which CurveText shows.
  return "<logs><log uidWell='" + Escaped(strUidWell) + "' uid='' uidWellbore='" + Escaped(strUidWellbore) +
         "'><indexType/><indexCurve/><logCurveInfo uid=''><mnemonic/><curveDescription/></logCurveInfo></log></logs>";
}

std::string CDataTreeLister::WellItemText(const CWellObj& well) { return well.name + " API#: " + well.numAPI; }

std::string CDataTreeLister::ItemText(pugi::xml_node element, std::string* pUid) {
  return std::string(element.name()) + "--" + GetAttributeText(element, pUid);
}

CDataTreeNode CDataTreeLister::ObjectItem(EDataKind eKind, pugi::xml_node element) {
  CDataTreeNode node;
  node.eKind = eKind;
  // ItemText both builds the shown text and fills strUid from the element's uid attribute.
  node.strText = ItemText(element, &node.strUid);
  node.strName = GetNodeText(FindChild(element, "name"));  // as sent, not trimmed
  return node;
}

std::string CDataTreeLister::CurveText(pugi::xml_node curveInfo, std::string* pUid) {
  std::string strText;
  // Children are read in document order, so the text follows the order the store sent the fields
  // in; non-element children add nothing.
  for (pugi::xml_node child = curveInfo.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    strText += GetNodeText(child);
    strText += EqualsNoCase(child.name(), "mnemonic") ? "--" : ":";
    strText += ' ';
    strText += GetAttributeText(child);
  }
  return strText + GetAttributeText(curveInfo, pUid);
}

std::vector<pugi::xml_node> CDataTreeLister::Query(const char* pszType, std::string strQuery,
                                                   const char* pszPath, CResponseDocument& document) {
  EscapeQuery(strQuery);
  CStoreAnswer answer =
      m_session.PostToStore(CSoapEnvelope::BuildGetFromStore(pszType, strQuery, EReturnElements::Requested));
  // A failed request adds nothing at its step; the listing goes on and says so at the end.
  if (!answer.IsUsable()) {
    // Every unusable answer becomes a problem, but only one that is not even OK is also kept as a
    // failure. Both lists are cleared together, so each failure has a matching problem.
    m_arrProblems.push_back(CStatus::Error(std::string("GetFromStore ") + pszType, answer.Explain()));
    if (!answer.IsOk()) m_arrFailures.push_back(std::move(answer));
    return {};
  }
  // A store that found nothing may leave XMLout empty beside its Result.
  if (m_session.Response().empty() && answer.ResultCode()) return {};
  // Reassigning the caller's document drops the previous answer, so nodes from an earlier Query
  // must be finished with before this runs again.
  document = m_session.LoadResponseDocument();
  if (!document.IsLoaded()) {
    m_arrProblems.push_back(CStatus::Error(std::string("GetFromStore ") + pszType,
                                           "The store's answer is not a result document: " + document.ParseError()));
    return {};
  }
  CResult<CNodeList> nodes = document.SelectNodes(pszPath);
  // A path that selects nothing usable yields no nodes and, unlike the faults above, records no
  // problem.
  if (!nodes.IsOk()) return {};
  return std::move(nodes).Value();
}

void CDataTreeLister::AddLog(pugi::xml_node log, CDataTreeNode& wellbore) {
  CDataTreeNode item = ObjectItem(EDataKind::Log, log);
  // Trimmed so that a padded indexCurve still matches; an empty or missing one falls back to the
  // default index mnemonic.
  std::string strIndexCurve = std::string(TrimWhitespace(GetNodeText(FindChild(log, "indexCurve"))));
  if (strIndexCurve.empty()) strIndexCurve = kDepthCurveMnemonic;
  for (pugi::xml_node child = log.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    if (EqualsNoCase(child.name(), "indexType")) {
      // Any other index type drops the whole log, including curves already built from earlier
      // children; a log with no indexType child is kept.
      if (!EqualsNoCase(GetNodeText(child), kDepthIndexType)) return;
      continue;
    }
    if (EqualsNoCase(child.name(), "indexCurve")) continue;
    // Whatever else the log holds is read as a curve.
    CDataTreeNode curve;
    curve.eKind = EDataKind::Curve;
    curve.strText = CurveText(child, &curve.strUid);
    bool bDepthCurve = false;
    for (pugi::xml_node field = child.first_child(); field; field = field.next_sibling()) {
      if (!IsElement(field) || !EqualsNoCase(field.name(), "mnemonic")) continue;
      // strMnemonic keeps the first mnemonic as sent, untrimmed, while the index test trims each
      // one. With indexCurve empty, a curve whose mnemonic is " DEPT " matches the default and is
      // left out.
      if (curve.strMnemonic.empty()) curve.strMnemonic = GetNodeText(field);
      if (EqualsNoCase(TrimWhitespace(GetNodeText(field)), strIndexCurve)) bDepthCurve = true;
    }
    if (!bDepthCurve) item.AddChild(std::move(curve));
  }
  wellbore.arrChildren.push_back(std::move(item));
}

CDataTreeNode CDataTreeLister::ListWellData(const CWellObj& well) {
  // Both lists are cleared first so that they describe only this listing.
  m_arrFailures.clear();
  m_arrProblems.clear();
  CDataTreeNode root;
  root.eKind = EDataKind::Well;
  root.strText = WellItemText(well);
  root.strUid = well.uid;
  root.strName = well.name;
  CResponseDocument document;

  // Wellbores, remembered with their uids for the three requests each.
  std::vector<std::string> arrWellboreUids;
  // Uids are copied out as strings because the wellbore nodes live in document, which the next
  // Query overwrites.
  for (pugi::xml_node wellbore : Query("wellbore", BuildWellboreQuery(well.uid), "//wellbores/wellbore", document)) {
    arrWellboreUids.push_back(root.AddChild(ObjectItem(EDataKind::Wellbore, wellbore)).strUid);
  }

  // Under each wellbore its rigs first, then its trajectories, then its logs.
  for (size_t i = 0; i < arrWellboreUids.size(); ++i)
    for (pugi::xml_node rig : Query("rig", BuildRigQuery(well.uid, arrWellboreUids[i]), "rigs/rig", document))
      root.arrChildren[i].AddChild(ObjectItem(EDataKind::Rig, rig));
  // The root's only children are the wellbores, appended in the same order as arrWellboreUids. So
  // index i names the same wellbore in the rig, trajectory and log loops.
  for (size_t i = 0; i < arrWellboreUids.size(); ++i)
    for (pugi::xml_node trajectory : Query("trajectory", BuildTrajectoryQuery(well.uid, arrWellboreUids[i]),
                                           "trajectorys/trajectory", document))
      root.arrChildren[i].AddChild(ObjectItem(EDataKind::Trajectory, trajectory));
  for (size_t i = 0; i < arrWellboreUids.size(); ++i)
    for (pugi::xml_node log : Query("log", BuildLogQuery(well.uid, arrWellboreUids[i]), "logs/log", document))
      AddLog(log, root.arrChildren[i]);
  return root;
}
