// CImportSelection: the frozen selection an update pass imports, as identities (uids and
// mnemonics), never as item texts: the store well, the ticked wellbore, trajectories, log and
// curves. Plain value, filled by the front end from its update selection.
#pragma once

#include <string>
#include <vector>

// One ticked curve of the log.
struct CCurveRef {
  std::string strMnemonic;
  std::string strUid;
  // False for an entry that named no uid: its curve row is made, but it is never asked for data.
  bool bHasUid = true;
};

struct CImportSelection {
  std::string strWellUid;
  std::string strWellboreUid;
  std::string strRigUid;                       // empty when no rig is ticked
  std::vector<std::string> arrTrajectoryUids;  // in tick order
  std::string strLogUid;
  std::vector<CCurveRef> arrCurves;            // in tick order
};
