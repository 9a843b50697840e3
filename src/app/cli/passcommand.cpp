// quorvel-cli pass --well WELL_UID --uwi UWI --dsn DSN (--selection FILE.wst | --wellbore UID
// [--rig UID] [--trajectory UID]... [--log UID --curve MNEMONIC...]): lists the well's data as the
// window does, ticks what the selection file or the options name, freezes it by the window's
// selection rules with the marks of the settings file, runs exactly one pass against the store
// and the database, prints the pass's report and exits 1 when anything failed (2: bad usage). It
// takes the store well's lock as sync and the window do, for the whole pass: a pass beside a
// running follower would move the marks under it (3: another process follows the well). Entries
// of the selection file that match nothing are warned of on standard error.
#include "passcommand.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "clicontext.h"
#include "common/textutil.h"
#include "followargs.h"
#include "clidatabase.h"
#include "clistore.h"
#include "synccommand.h"
#include "terminalprogress.h"
#include "db/dynadatabase.h"
#include "dde/companionlink.h"
#include "transfer/followoptions.h"
#include "transfer/followstart.h"
#include "transfer/welllock.h"
#include "transfer/updatepass.h"
#include "transfer/sessionstorequery.h"

int RunPassCommand(CCliContext& context) {
  CResult<CCliArgs> args = CCliArgs::Parse(context.m_arrArgs, {QUORVEL_FOLLOW_OPTION_SPECS});
  if (!args.IsOk()) return CliUsageError("pass", args.Status().Message());
  std::optional<CFollowOptions> follow = FollowOptionsOf(args.Value());
  if (std::string strProblem = follow->Problem(); !strProblem.empty()) return CliUsageError("pass", strProblem);
  CResult<std::optional<CSelectionFile>> selectionFile = LoadSelectionOf(*follow);
  if (!selectionFile.IsOk()) return CliFail(selectionFile.Status().Message());
  CWellLock lock;
  CFollowStart::CClaimOutcome claim = CFollowStart(context.m_profile, lock).Claim(follow->strWell, follow->strUWI);
  if (claim.eClaim != CFollowStart::EClaim::Held) {
    std::fprintf(stderr, "%s\n", claim.strMessage.c_str());
    return claim.eClaim == CFollowStart::EClaim::Busy ? kSyncWellTaken : kSyncFailed;
  }

  // The store well and its data, as the window lists them, frozen as Start freezes them.
  CCliStore store(context);
  if (int nResult = store.ConnectOrSay(); nResult != 0) return nResult;
  CFreezeOutcome freeze = FreezeFollowedWell(store.Session(), *follow, selectionFile.Value(), context.m_profile);
  for (const std::string& strWarning : freeze.arrWarnings) std::fprintf(stderr, "warning: %s\n", strWarning.c_str());
  if (!freeze.pFrozen) {
    for (const std::string& strMessage : freeze.arrMessages) std::fprintf(stderr, "%s\n", EscapeControls(strMessage).c_str());
    return freeze.bUsage ? 2 : 1;
  }
  CFrozenWell& frozen = *freeze.pFrozen;

  // The database, as the Connect Database dialog opens it.
  CResult<std::unique_ptr<CDynaDatabase>> database =
      OpenCliDatabase(context.m_profile, follow->strDSN, CCliDatabaseLogin::Read(context));
  if (!database.IsOk()) return CliFail(database.Status().ToString());

  // The companion is told under a name of this process; the window program may hold its own.
  CCompanionLink link("QUORVEL-CLI-" + std::to_string(::getpid()));
  CStatus linkStatus = link.InitDdeClient();
  if (!linkStatus.IsOk()) std::fprintf(stderr, "No refresh notice can be sent: %s\n", EscapeControls(linkStatus.ToString()).c_str());
  CUpdatePass::FNotifier notify = [&](const std::string& strUWI) {
    return linkStatus.IsOk() && link.NotifyCompanion(strUWI);
  };

  CSessionStoreQuery query(store.Session());
  CUpdatePass pass(query, *database.Value(), context.m_profile, notify);
  pass.SetProgress(TerminalProgress(follow->strUWI));
  CPassReport report = pass.Run(frozen.update, follow->strUWI);
  std::printf("Pass for store well %s into database well %s\n", EscapeControls(frozen.well.uid).c_str(),
              EscapeControls(follow->strUWI).c_str());
  for (const std::string& strLine : report.Lines()) std::printf("  %s\n", EscapeControls(strLine).c_str());
  const CFollowProgress& progress = frozen.update.m_progress;
  std::printf("  marks: maxTraj %s, maxLog %s\n", CFollowProgress::Text(progress.TrajectoryMark()).c_str(),
              CFollowProgress::Text(progress.LogMark()).c_str());
  return report.HasFailures() ? 1 : 0;
}
