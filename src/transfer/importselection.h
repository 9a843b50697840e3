// CImportSelection: the frozen selection an update pass imports, as identities (uids and
// mnemonics), never as item texts: the store well, the ticked wellbore, trajectories, log and
// curves. Plain value, filled by the front end from its update selection.
#pragma once

#include <map>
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
  // Mnemonic -> the store's text for "no value" in that curve (its own, else the log's), once read
  // from the log header (CLogImporter::ReadNullValues): a writer that never sees the header itself
  // (the streamed log) makes the curve row with it, so a log first streamed and later polled keeps
  // the store's null value. Missing or empty: not read, or the store states none (-999.25).
  std::map<std::string, std::string> mapNullValues;
};
