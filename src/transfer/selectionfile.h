// CSelectionFile: the ticks of the data tree kept in a selection file (*.wst, section
// "WITS Settings"): the first wellbore's uid, the last ticked rig, trajectory and log, and the
// ticked curves of the ticked logs by the start of their item text ("GR--"). Saving takes uids from
// each item's identity and updates an existing file key by key; loading ticks the items whose
// texts contain the saved values, as files written by earlier versions expect. Failures to read or
// write the file come back as values. Plain value; the tree belongs to the caller. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"

struct CDataTreeNode;

class CSelectionFile {
 public:
  static constexpr char kSection[] = "WITS Settings";

  std::string m_strWellbore;  // "WB"
  std::string m_strRig;       // "RIG"
  std::string m_strTrajectory;  // "TRAJ"
  std::string m_strLog;       // "LOG"
  std::vector<std::string> m_arrCurves;  // "CURVE1" … "CURVE" + "LOGCNT"

  // What the ticks under the first wellbore of wellItem say; nullopt-like empty wellbore when the
  // first wellbore is missing or not ticked (then nothing is to be saved).
  static CSelectionFile FromTree(const CDataTreeNode& wellItem);
  // Writes the keys this selection has into strPath (other keys of the file stay). Fails with the
  // reason when the file cannot be written, and when there is nothing to save.
  CStatus Save(const std::string& strPath) const;
  // Reads strPath; fails with the reason when it cannot be read.
  static CResult<CSelectionFile> Load(const std::string& strPath);
  // The path a save writes: strPath as chosen, with ".wst" added when its file name has no
  // extension of its own.
  static std::string WithExtension(const std::string& strPath);
  // Ticks wellItem's first wellbore and its children by containment of the saved values.
  void ApplyTo(CDataTreeNode& wellItem) const;
};
