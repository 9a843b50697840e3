// CSelectionFile: the ticks of the data tree kept in a selection file (*.wst, section
// "WITS Settings"): the first wellbore's uid, the last ticked rig, trajectory and log, and the
// ticked curves of the ticked logs by the start of their item text ("GR--"). Saving takes uids from
// each item's identity and updates an existing file key by key; loading ticks the item of each kind
// whose uid is exactly the saved one (a curve: whose text up to its first "--" is the saved value),
// never an item whose text merely contains it ("LOG=L1" must not tick L10). Files of the companion
// application and of earlier versions hold the same uids and load the same way. A saved entry that
// matches nothing under the first wellbore comes back as a line the caller shows, so a renamed
// curve or a log gone from the store is never dropped silently. Failures to read or write the file
// come back as values. Plain value; the tree belongs to the caller. Any thread.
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
  // Reads strPath; fails with the reason when it cannot be read, and when it is not a selection
  // file (it names no wellbore, which every save writes).
  static CResult<CSelectionFile> Load(const std::string& strPath);
  // The path a save writes: strPath as chosen, with ".wst" added when its file name has no
  // extension of its own.
  static std::string WithExtension(const std::string& strPath);
  // Ticks wellItem's first wellbore and its children by the saved uids (see above); returns one
  // line per saved entry that matched nothing ("" entries are not saved and never reported).
  std::vector<std::string> ApplyTo(CDataTreeNode& wellItem) const;
  // A curve item's key in a file: its text up to and including the first "--" ("GR--"); "" when
  // the text has none.
  static std::string CurveKey(const CDataTreeNode& curve);
};
