// CDataTreeLister: lists one store well's data as the data selection tree: the well, its
// wellbores, and under each wellbore its rigs, trajectories and depth-indexed logs with their
// curves. One request for the wellbores and three per wellbore, no caching. Items carry their
// identity in their text (node name + "--" + attribute summary), which ExtractUid reads back.
// Borrows the store session, which must outlive it. UI thread only; every request blocks.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

#include "witsml/datatreenode.h"

class CResponseDocument;
class CStoreSession;
class CWellObj;

class CDataTreeLister {
 public:
  explicit CDataTreeLister(CStoreSession& session) : m_session(session) {}

  // The well item and everything below it. Never fails as a whole: a request the store does not
  // answer has been reported by the session and adds no items at its step; an answer that is
  // not a document, or has no matching nodes, adds none either.
  CDataTreeNode ListWellData(const CWellObj& well);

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
  // ("GR-- Gamma Ray: uid:GR").
  static std::string CurveText(pugi::xml_node curveInfo);

 private:
  // Sends one GetFromStore request (returnElements=requested) and selects strPath in the answer;
  // every failure comes back as no nodes.
  std::vector<pugi::xml_node> Query(const char* pszType, std::string strQuery, const char* pszPath,
                                    CResponseDocument& document);
  // Adds the log's item to wellbore unless the log is not depth-indexed; curves of the depth
  // index ("DEPT") are left out.
  static void AddLog(pugi::xml_node log, CDataTreeNode& wellbore);

  CStoreSession& m_session;
};

// The value after the first "uid:" up to the next blank; "" when the text has no "uid:".
// uidWell and uidWellbore are never taken: their names do not continue with ":".
std::string ExtractUid(std::string_view strText);
