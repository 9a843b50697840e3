// CSelectionRules: the rules that turn the ticks of the data selection tree into the update
// selection: only the first wellbore counts, the last ticked rig and log win, every ticked
// trajectory and curve is collected, and a ticked curve needs a ticked log. Items are told
// apart by the kind and uid they carry, never by their texts. A store well is followed by its uid
// alone: its name and API number are optional in the store (most wells outside the US have no API
// number) and nothing of the transfer needs them. The window, quorvel-cli and the tests hand in
// the tree as CDataTreeNode; what is wrong with a selection comes back as the messages the
// operator is to see, in order. Stateless; any thread.
#pragma once

#include <string>
#include <vector>

class CUpdateObject;
class CWellObj;
struct CDataTreeNode;

// Why a selection may not be used: the messages to show, in order (none only when there is no
// well at all, which the callers have said already).
struct CSelectionCheck {
  bool bUsable = false;
  std::vector<std::string> arrMessages;
};

class CSelectionRules {
 public:
  // Why well cannot be followed (it has no uid: the store would take an empty uid for every
  // well's); "" when it can.
  static std::string WhyNotFollowable(const CWellObj& well);

  // Rebuilds update from the tree under pWellItem (the top-level item; null when the tree is
  // empty) for pWell with the two marks. Not usable, without a message, when there is no well;
  // with WhyNotFollowable's message, and update untouched, when the well cannot be followed;
  // otherwise "Wellbore required" and then "Log parent object required for cuve data" where they
  // apply, and update stays filled whatever the result.
  static CSelectionCheck CheckSelection(const CDataTreeNode* pWellItem, const CWellObj* pWell,
                                        double dMaxLogFetched, double dMaxSurveyFetched, CUpdateObject& update);
};
