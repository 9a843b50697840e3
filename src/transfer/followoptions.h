// CFollowOptions: what an unattended follower (quorvel-cli pass and sync, from options or a job
// file) follows: the store well, the database well and data source, and what to tick, by a
// selection file or item by item. FreezeFollowedWell does what the
// window does between Connect and a pass: it lists the well's data, ticks it and freezes it by the
// window's selection rules with the marks the settings file keeps for the well. Plain values; the
// store session and the settings file belong to the caller. The program's one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "transfer/selectionfile.h"
#include "transfer/updateobject.h"
#include "witsml/wellobj.h"

class CProfile;
class CStoreSession;

struct CFollowOptions {
  std::string strWell;  // store well uid
  std::string strUWI;   // database well
  std::string strDSN;
  std::string strSelection;  // a selection file (*.wst), or "" when the options tick
  std::string strWellbore, strRig, strLog;
  std::vector<std::string> arrTrajectories, arrCurves;
  // The store's live-data endpoint for this well's log (a job file's "etp endpoint"); "" takes the
  // settings file's "ETP Endpoint".
  std::string strEtpEndpoint;

  // Why these options cannot be followed (a missing well, UWI or data source; neither or both
  // ways of ticking; curves without a log); "" when they can.
  std::string Problem() const;
};

// A store well and its frozen selection. The selection points at the copy of the well held here,
// so it stays valid whatever happens to the session's well list; held by pointer for that reason.
struct CFrozenWell {
  CWellObj well;
  CUpdateObject update;

  CFrozenWell() = default;
  CFrozenWell(const CFrozenWell&) = delete;
  CFrozenWell& operator=(const CFrozenWell&) = delete;
};

struct CFreezeOutcome {
  std::unique_ptr<CFrozenWell> pFrozen;  // set when the selection may be used
  bool bUsage = false;                   // the options name what the store does not list
  std::vector<std::string> arrMessages;  // why not, as the operator reads it
  // Entries of the selection file that match nothing the store lists (a renamed curve, a log
  // gone): the selection goes on without them, and the caller warns of each, every round.
  std::vector<std::string> arrWarnings;
};

// The selection file the options name, read; nullopt when the options tick. Fails with the reason.
CResult<std::optional<CSelectionFile>> LoadSelectionOf(const CFollowOptions& follow);

// Lists the store well's data on the connected session, ticks it by selectionFile (or by the
// options' ticks when they name none) and freezes it with the well's progress from the settings
// file (its marks, each trajectory's mark and the lag). The selection file's entries that match
// nothing come back as warnings, whether or not the selection can be used.
CFreezeOutcome FreezeFollowedWell(CStoreSession& session, const CFollowOptions& follow,
                                  const std::optional<CSelectionFile>& selectionFile, const CProfile& profile);
