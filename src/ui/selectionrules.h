// CSelectionRules: the rules that turn the ticks of the data selection tree into the update
// selection: only the first wellbore counts, the last ticked rig and log win, every ticked
// trajectory and curve is collected, and a ticked curve needs a ticked log. The window and tests
// hand in the tree as CDataTreeNode; the messages go through the service they hand in. Stateless;
// UI thread only.
#pragma once

class CMessageService;
class CUpdateObject;
class CWellObj;
struct CDataTreeNode;

class CSelectionRules {
 public:
  // Rebuilds update from the tree under pWellItem (the top-level item; null when the tree is
  // empty) for pWell with the two marks. Returns false without a message when there is no well or
  // it lacks a name or API number; otherwise shows "Wellbore required" and then "Log parent object
  // required for cuve data" where they apply and returns false after either. update stays filled
  // whatever the result.
  static bool CheckSelection(const CDataTreeNode* pWellItem, const CWellObj* pWell, double dMaxLogFetched,
                             double dMaxSurveyFetched, CUpdateObject& update, CMessageService& messages);
};
