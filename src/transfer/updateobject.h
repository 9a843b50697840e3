// CUpdateObject: the frozen update selection the timed passes work on: the store well, the ticked
// wellbore, rig, trajectories, log and curves, and the two progress marks. Filled only by
// CheckSelection; read by the pass and the imports. Points into the main window's well list (not
// owned), so it is valid only until the next Connect. Plain value; UI thread only.
#pragma once

#include <string>
#include <vector>

#include "db/numbertext.h"

class CWellObj;

// One ticked curve, by identity: its mnemonic and the uid of its logCurveInfo.
struct CCurveSelection {
  std::string strMnemonic;
  std::string strUid;
  bool operator==(const CCurveSelection&) const = default;
};

class CUpdateObject {
 public:
  CUpdateObject() { Clear(); }

  // Every field to its cleared value, both marks with two decimals (0.00 and -1.00).
  void Clear();

  const CWellObj* m_pWell = nullptr;
  std::string m_strWellboreUid;
  std::string m_strRigUid;                     // the last ticked rig
  std::vector<std::string> m_arrTrajectoryUids;  // every ticked trajectory, in tree order
  std::vector<CCurveSelection> m_arrCurves;    // every ticked curve of a log of the first wellbore
  std::string m_strLogUid;                     // the last ticked log
  CNumberText m_maxLog;   // log index high-water mark
  CNumberText m_maxTraj;  // trajectory depth high-water mark
};
