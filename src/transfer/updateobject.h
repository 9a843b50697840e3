// CUpdateObject: a followed well, frozen: the store well, the ticked wellbore, rig, trajectories,
// log and curves, and how far they got (CFollowProgress: the marks and the lag). Filled by
// CheckSelection, its progress completed by CFollowStart; read by the pass, whose importers move
// the progress. Points at a store well it does not own (the window's well list, or the copy a
// frozen well keeps), so it is valid only as long as that. Plain value; one thread at a time: the
// window hands it to its pass thread for a pass and does not touch it until the pass has ended. A
// streamed log works on a copy of its progress.
#pragma once

#include <string>
#include <vector>

#include "transfer/followprogress.h"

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

  // Every field to its cleared value, the marks at 0.00 (log) and -1.00 (trajectories).
  void Clear();

  const CWellObj* m_pWell = nullptr;
  std::string m_strWellboreUid;
  std::string m_strRigUid;                     // the last ticked rig
  std::vector<std::string> m_arrTrajectoryUids;  // every ticked trajectory, in tree order
  std::vector<CCurveSelection> m_arrCurves;    // every ticked curve of a log of the first wellbore
  std::string m_strLogUid;                     // the last ticked log
  CFollowProgress m_progress;
};
