// quorvel-cli sync: the update cycle without a window, for days at a time. See synccommand.cpp.
#pragma once

class CCliContext;

// Exit codes of quorvel-cli sync (the manual's "Running unattended" lists them too).
enum ESyncExit : int {
  kSyncOk = 0,           // --once: every pass of the round succeeded
  kSyncFailed = 1,       // --once: a pass failed or a well could not be made ready; or no lock folder
  kSyncUsage = 2,        // bad options, or a job or selection file that cannot be read
  kSyncWellTaken = 3,    // another process follows one of the wells
  kSyncStopped = 4,      // TERM or INT ended it (between passes, or between two steps of a pass)
};

int RunSyncCommand(CCliContext& context);
