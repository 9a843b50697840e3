/*
 * Checks a follower's options, reads the selection file they may name, and freezes the followed
 * well. FreezeFollowedWell finds the store well by uid, ignoring case, and lists its data tree. It
 * ticks the tree by the file or by the options, then reads the well's marks from the settings file
 * and runs the window's selection rules on a copy of the well. Last, it loads the lag and each
 * trajectory's mark into the frozen selection's progress. LoadSelectionOf's result is what
 * FreezeFollowedWell takes as its selection file, and every failure comes back as messages with no
 * frozen well.
 */
#include "transfer/followoptions.h"

#include "common/profile.h"
#include "common/textutil.h"
#include "transfer/selectionrules.h"
#include "witsml/datatreelister.h"
#include "transfer/wellsettings.h"
#include "witsml/storesession.h"

namespace {

// Ticks the items the options name under the first wellbore, by kind and uid (curves by
// mnemonic, ignoring case). Fails naming what the store does not list there.
CStatus TickByOptions(const CFollowOptions& follow, CDataTreeNode& well) {
  // Only the first wellbore is looked at: with "wb1" listed first, asking for "wb2" fails even
  // when "wb2" is listed second.
  if (well.arrChildren.empty() || well.arrChildren.front().strUid != follow.strWellbore)
    return CStatus::Error("pass", "the well's first wellbore is not " + follow.strWellbore +
                                      " (only the first wellbore is followed)");
  CDataTreeNode& wellbore = well.arrChildren.front();
  wellbore.bTicked = true;
  // Ticks the first item of that kind whose uid matches exactly, with case counting, and hands it
  // back so a log's curves can be ticked under it; nullptr when there is none.
  auto tick = [&](EDataKind eKind, const std::string& strUid) -> CDataTreeNode* {
    for (CDataTreeNode& item : wellbore.arrChildren)
      if (item.eKind == eKind && item.strUid == strUid) {
        item.bTicked = true;
        return &item;
      }
    return nullptr;
  };
  // A rig is optional; an empty one ticks nothing.
  if (!follow.strRig.empty() && tick(EDataKind::Rig, follow.strRig) == nullptr)
    return CStatus::Error("pass", "no rig " + follow.strRig + " under wellbore " + follow.strWellbore);
  for (const std::string& strUid : follow.arrTrajectories)
    if (tick(EDataKind::Trajectory, strUid) == nullptr)
      return CStatus::Error("pass", "no trajectory " + strUid + " under wellbore " + follow.strWellbore);
  if (follow.strLog.empty()) return CStatus::Ok();
  CDataTreeNode* pLog = tick(EDataKind::Log, follow.strLog);
  if (pLog == nullptr)
    return CStatus::Error("pass", "no depth-indexed log " + follow.strLog + " under wellbore " + follow.strWellbore);
  // Every curve matching the mnemonic, ignoring case, is ticked, not just the first; a mnemonic
  // matching none fails the whole tick.
  for (const std::string& strMnemonic : follow.arrCurves) {
    bool bFound = false;
    for (CDataTreeNode& curve : pLog->arrChildren)
      if (EqualsNoCase(curve.strMnemonic, strMnemonic)) curve.bTicked = bFound = true;
    if (!bFound) return CStatus::Error("pass", "no curve " + strMnemonic + " in log " + follow.strLog);
  }
  return CStatus::Ok();
}

}  // namespace

std::string CFollowOptions::Problem() const {
  if (strWell.empty()) return "no store well (--well, or well= in a job file)";
  if (strUWI.empty()) return "no database well (--uwi, or uwi=)";
  if (strDSN.empty()) return "no data source (--dsn, or dsn=)";
  bool bByOptions = !strWellbore.empty();
  // Both set gives true == true and neither gives false == false, so each of these is refused.
  if (bByOptions == !strSelection.empty()) return "tick by a selection file or by --wellbore, exactly one of them";
  if (!arrCurves.empty() && strLog.empty()) return "--curve needs --log";
  return "";
}

CResult<std::optional<CSelectionFile>> LoadSelectionOf(const CFollowOptions& follow) {
  // No selection file is no error: the options tick instead.
  if (follow.strSelection.empty()) return std::optional<CSelectionFile>();
  CResult<CSelectionFile> loaded = CSelectionFile::Load(follow.strSelection);
  if (!loaded.IsOk()) return loaded.Status();
  return std::optional<CSelectionFile>(std::move(loaded).Value());
}

CFreezeOutcome FreezeFollowedWell(CStoreSession& session, const CFollowOptions& follow,
                                  const std::optional<CSelectionFile>& selectionFile, const CProfile& profile) {
  CFreezeOutcome outcome;
  auto frozen = std::make_unique<CFrozenWell>();
  bool bFound = false;
  // There is no break, so when several wells match ignoring case, the last one listed is the one
  // frozen.
  for (const CWellObj& well : session.Wells())
    if (EqualsNoCase(well.uid, follow.strWell)) {
      frozen->well = well;
      bFound = true;
    }
  if (!bFound) {
    outcome.arrMessages.push_back("The store has no well with uid " + follow.strWell + ".");
    return outcome;
  }
  CDataTreeLister lister(session);
  CDataTreeNode tree = lister.ListWellData(frozen->well);
  // Only the first listing problem is reported, since the loop returns on it.
  for (const CStatus& problem : lister.Problems()) {
    outcome.arrMessages.push_back("Listing failed: " + problem.ToString());
    return outcome;
  }

  // Ticks, then the window's rules with the marks the settings file keeps for the well.
  if (selectionFile) {
    // Unmatched entries become warnings and the freeze goes on.
    outcome.arrWarnings = selectionFile->ApplyTo(tree);
  } else if (CStatus status = TickByOptions(follow, tree); !status.IsOk()) {
    // Marks the failure as one of the options, not of the store or the settings.
    outcome.bUsage = true;
    outcome.arrMessages.push_back(status.Message());
    return outcome;
  }
  CResult<CWellSettings> marks = CWellSettings::Read(profile, frozen->well.uid);
  if (!marks.IsOk()) {
    outcome.arrMessages.push_back(marks.Status().ToString());
    return outcome;
  }
  // Works on the heap-held copy of the well, so the selection it builds in update points at that
  // copy.
  CSelectionCheck check = CSelectionRules::CheckSelection(&tree, &frozen->well, marks.Value().m_dMaxLog,
                                                          marks.Value().m_dMaxTraj, frozen->update);
  if (!check.bUsable) {
    outcome.arrMessages = check.arrMessages;  // the rules say why, a well without a uid among them
    return outcome;
  }
  // The rest of the well's progress: the lag and each trajectory's own mark.
  CFollowProgress& progress = frozen->update.m_progress;
  progress.SetLag(marks.Value().m_dLag);
  // Reads a mark for each trajectory uid the frozen selection holds.
  if (CStatus status = progress.LoadTrajectoryMarks(profile, frozen->update.m_arrTrajectoryUids); !status.IsOk()) {
    outcome.arrMessages.push_back(status.ToString());
    return outcome;
  }
  // Set only here, so every earlier return leaves pFrozen empty.
  outcome.pFrozen = std::move(frozen);
  return outcome;
}
