// CDataTreeLister: lists one store well's data as the data selection tree: the well, its
// wellbores, and under each wellbore its rigs, trajectories and depth-indexed logs with their
// curves. One request for the wellbores and three per wellbore, no caching. Items carry their
// identity as fields taken from the answer (kind by the request that found them, the uid
// attribute, a curve's mnemonic); their texts (node name + "--" + attribute summary) are for
// the eye and for selection files. Borrows the store session, which must outlive it. Runs on the
// thread that uses the session (the window's UI thread, never during a pass; quorvel-cli's main
// thread); every request blocks.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "witsml/datatreenode.h"
#include "witsml/storeanswer.h"

class CResponseDocument;
class CStoreSession;
class CWellObj;

class CDataTreeLister {
 public:
  explicit CDataTreeLister(CStoreSession& session) : m_session(session) {}

  // The well item and everything below it. Never fails as a whole: a request the store does not
  // answer adds no items at its step and is kept in Failures(); an answer that is not a
  // document, or has no matching nodes, adds none either.
  CDataTreeNode ListWellData(const CWellObj& well);
  // The requests of the last listing that got no answer, in the order they were sent.
  const std::vector<CStoreAnswer>& Failures() const { return m_arrFailures; }
  // Every step of the last listing that added nothing because of a fault: no answer, a refused
  // request, or an answer that is not a result document; in the order they happened.
  const std::vector<CStatus>& Problems() const { return m_arrProblems; }

  // The query documents, values XML-escaped, before EscapeQuery.
  static std::string BuildWellboreQuery(std::string_view strUidWell);
  static std::string BuildRigQuery(std::string_view strUidWell, std::string_view strUidWellbore);
  static std::string BuildTrajectoryQuery(std::string_view strUidWell, std::string_view strUidWellbore);
  static std::string BuildLogQuery(std::string_view strUidWell, std::string_view strUidWellbore);

  // name + " API#: " + numAPI.
  static std::string WellItemText(const CWellObj& well);
  // Node name + "--" + attribute summary; the uid attribute's value goes to pUid when given.
  static std::string ItemText(pugi::xml_node element, std::string* pUid = nullptr);
  // Each child of a logCurveInfo: its text, "--" after the mnemonic and ":" after any other,
  // a blank and its attribute summary; then the summary of the logCurveInfo itself
  // ("GR-- Gamma Ray: uid:GR"). The logCurveInfo's uid attribute goes to pUid when given.
  static std::string CurveText(pugi::xml_node curveInfo, std::string* pUid = nullptr);
  // A wellbore, rig, trajectory or log item: its text, uid and the text of its name child.
  static CDataTreeNode ObjectItem(EDataKind eKind, pugi::xml_node element);

 private:
  // Sends one GetFromStore request (returnElements=requested) and selects strPath in the answer;
  // every failure comes back as no nodes.
  std::vector<pugi::xml_node> Query(const char* pszType, std::string strQuery, const char* pszPath,
                                    CResponseDocument& document);
  // Adds the log's item to wellbore unless the log is not depth-indexed; the index curve (the
  // one indexCurve names, else "DEPT") is left out, as it can never receive samples.
  static void AddLog(pugi::xml_node log, CDataTreeNode& wellbore);

  CStoreSession& m_session;
  std::vector<CStoreAnswer> m_arrFailures;
  std::vector<CStatus> m_arrProblems;
};
