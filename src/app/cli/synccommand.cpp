// quorvel-cli sync (--well UID --uwi UWI --dsn DSN (--selection FILE.wst | --wellbore UID ...) |
// --job FILE...) [--interval MINUTES | --interval-seconds N] [--once]: the window's update cycle
// without a window, on the same engine (a CWellFollower per followed well; sync brings the
// rounds). Each followed well is made ready as Start does it (listed, ticked by its
// selection file, frozen with the marks of the settings file, "BHA" written), then every round
// runs one pass per well, one after another, and waits the interval. A pass says what the window's
// transfer log says: its line and its details (indented beneath it) on standard output, its
// warnings ("warning: ...") and failures on standard error, and all of it in the same transfer
// log file as the window's. Entries of a selection file that match nothing are warned of every
// round, so a curve renamed in the store never stops receiving data without a word. The marks advance in the
// settings file through the same importers as in the window, so either can take a well over.
//
// It is meant to run for days: a store or database that is down fails that well's pass (or its
// preparation) for this round and the next round tries again; a database connection that no
// longer answers is opened again before the pass. TERM and INT end it between passes or between
// two steps of a pass, never inside a database write. A lock per store well and settings file
// keeps a second process off a well this one follows (CWellLock says why it is per store well).
//
// With a live-data endpoint (the settings file's "ETP Endpoint", or the job's own), each ready
// well's ticked log streams on a thread of its own (CLogStreamFeed) into a database connection of
// its own, while the rounds' passes leave the log out; its batches are printed folded and written
// to the transfer log between passes and during the waits. A session the store refuses is said
// and the log is polled by the passes again. TERM and INT stop the streams too; what they wrote
// stays.
#include "synccommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clicontext.h"
#include "followargs.h"
#include "clidatabase.h"
#include "clistore.h"
#include "common/textutil.h"
#include "transfer/followstart.h"
#include "transfer/welllock.h"
#include "db/dynadatabase.h"
#include "dde/companionlink.h"
#include "transfer/followoptions.h"
#include "transfer/transferlog.h"
#include "stopsignal.h"
#include "syncjob.h"
#include "terminalprogress.h"
#include "transfer/updatepass.h"
#include "transfer/sessionstorequery.h"
#include "transfer/etptokensource.h"
#include "transfer/logstreamplan.h"
#include "transfer/logstreamfeed.h"
#include "transfer/wellfollower.h"

namespace {

constexpr int kDefaultMinutes = 5;  // the window's default interval
constexpr int kMaxIntervalSeconds = 24 * 3600;
// After the store refuses the user ID or password, the next try waits at least this long, twice
// as long after each further refusal, up to the cap: a wrong password retried every round could
// get the store account locked.
constexpr long long kFirstRefusalWaitMs = 60 * 1000;
constexpr long long kMaxRefusalWaitMs = 3600 * 1000;

// A statement every database of the program answers cheaply and without rows: it finds out whether
// a connection that was open still reaches the server (a restarted server, a dropped link).
constexpr char kProbeSQL[] = "SELECT UWI FROM LV_WELL WHERE 1=0";

struct CSyncOptions {
  std::vector<CFollowOptions> arrFollows;
  long long nIntervalMs = kDefaultMinutes * 60000LL;
  bool bOnce = false;
};

bool ParseCount(const std::string& strText, long long nLow, long long nHigh, long long& nValue) {
  if (strText.empty() || strText.size() > 9 || strText.find_first_not_of("0123456789") != std::string::npos)
    return false;
  nValue = std::stoll(strText);
  return nValue >= nLow && nValue <= nHigh;
}

// The options, or the reason they cannot be used.
CResult<CSyncOptions> ParseOptions(const std::vector<std::string>& arrArgs) {
  CResult<CCliArgs> parsed = CCliArgs::Parse(arrArgs, {QUORVEL_FOLLOW_OPTION_SPECS,
                                                       {"--job", ECliOption::Repeated},
                                                       {"--interval", ECliOption::Value},
                                                       {"--interval-seconds", ECliOption::Value},
                                                       {"--once", ECliOption::Flag}});
  if (!parsed.IsOk()) return parsed.Status();
  const CCliArgs& args = parsed.Value();
  CSyncOptions options;
  options.bOnce = args.Has("--once");
  for (const std::string& strJob : args.Values("--job")) {
    CResult<CFollowOptions> job = LoadSyncJob(strJob);
    if (!job.IsOk()) return job.Status();
    options.arrFollows.push_back(std::move(job).Value());
  }
  if (args.Has("--interval") && args.Has("--interval-seconds")) return CStatus::Error("", "give one interval");
  // Minutes as the window takes them (1 to 1000); seconds for tests and operators who must follow
  // a fast well, down to 0 (one round straight after the other).
  long long nValue = 0;
  if (args.Has("--interval")) {
    if (!ParseCount(args.Value("--interval"), 1, 1000, nValue))
      return CStatus::Error("", "--interval takes 1 to 1000 minutes");
    options.nIntervalMs = nValue * 60000;
  } else if (args.Has("--interval-seconds")) {
    if (!ParseCount(args.Value("--interval-seconds"), 0, kMaxIntervalSeconds, nValue))
      return CStatus::Error("", "--interval-seconds takes 0 to " + std::to_string(kMaxIntervalSeconds));
    options.nIntervalMs = nValue * 1000;
  }
  if (HasFollowOptions(args)) {
    if (!options.arrFollows.empty()) return CStatus::Error("", "give --job files or one well's options, not both");
    CFollowOptions single = FollowOptionsOf(args);
    if (std::string strProblem = single.Problem(); !strProblem.empty()) return CStatus::Error("", strProblem);
    options.arrFollows.push_back(std::move(single));
  }
  if (options.arrFollows.empty()) return CStatus::Error("", "no well to follow");
  return options;
}

// "2026-12-14T01:52:31Z": every line of a run that lasts days says when it happened.
std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&t, &utc);
  char szTime[32];
  std::strftime(szTime, sizeof szTime, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return szTime;
}

void SayOut(const std::string& strLine) {
  std::printf("%s %s\n", Now().c_str(), EscapeControls(strLine).c_str());
  std::fflush(stdout);  // a log reader (journald, a pipe) sees each pass as it ends
}

void SayErr(const std::string& strLine) {
  std::fprintf(stderr, "%s %s\n", Now().c_str(), EscapeControls(strLine).c_str());
}

void SayWarning(const std::string& strLine) { SayErr("warning: " + strLine); }

// The window's transfer log file, kept by the same rules; a file that cannot be written is said
// once on standard error, and the passes go on.
class CSyncTransferLog {
 public:
  void Add(const std::vector<std::string>& arrLines) {
    CStatus written = m_log.Append(arrLines);
    if (written.IsOk()) {
      m_bFailed = false;
      return;
    }
    if (!m_bFailed) SayWarning("the transfer log file is not written: " + written.ToString());
    m_bFailed = true;
  }
  void AddEvent(const std::string& strText) {
    Add({CTransferLog::FormatEvent(strText, std::chrono::system_clock::now())});
  }

 private:
  CTransferLog m_log{CTransferLog::DefaultDirectory()};
  bool m_bFailed = false;
};

// One pass's report as the window's log shows it: warnings and failures first (on standard
// error), so whoever reads the pass line finds them written already, then the line and its details.
void SayPass(const CPassReport& report, const std::string& strWell) {
  std::vector<CPassReportLine> arrEntries = report.Entries();
  for (const CPassReportLine& entry : arrEntries) {
    if (entry.eKind == CPassReportLine::EKind::Warning) SayWarning(report.strUWI + ": " + entry.strText);
    if (entry.eKind == CPassReportLine::EKind::Failure) SayErr(report.strUWI + ": " + entry.strText);
  }
  SayOut(strWell + " " + report.SummaryLine());
  for (const CPassReportLine& entry : arrEntries)
    if (entry.eKind == CPassReportLine::EKind::Detail) std::printf("    %s\n", entry.strText.c_str());
  std::fflush(stdout);
}

// One followed well and what the rounds keep for it.
struct CFollowedWell {
  CFollowOptions follow;
  std::optional<CSelectionFile> selectionFile;
  std::unique_ptr<CFrozenWell> pFrozen;       // once made ready; the follower's selection points at its well
  std::shared_ptr<CDynaDatabase> pDatabase;   // open (shared with the wells of its source), or null until the next try
  std::vector<std::string> arrSelectionWarnings;  // the selection file's entries that match nothing
  std::unique_ptr<CDynaDatabase> pStreamDatabase;  // the log stream's own connection; outlives the follower's stream
  // The claim, the frozen selection with its marks, the passes and the log's stream. The stream
  // stays after the store refused it (not streaming), so the refusal is said once and the passes
  // poll the log.
  std::unique_ptr<CWellFollower> pFollower;
  bool bStreamSettled = false;  // started, refused, or nothing to stream: not tried again

  std::string Name() const { return follow.strWell + " -> " + follow.strUWI; }
};

// Lists, ticks and freezes the well as Start does and writes its "BHA" key; false (said on
// standard error) when it cannot be done this round.
bool MakeReady(CFollowedWell& followed, CStoreSession& session, const CProfile& profile) {
  CFreezeOutcome freeze = FreezeFollowedWell(session, followed.follow, followed.selectionFile, profile);
  followed.arrSelectionWarnings = freeze.arrWarnings;
  if (!freeze.pFrozen) {
    for (const std::string& strMessage : freeze.arrMessages) SayErr(followed.Name() + ": not ready: " + strMessage);
    return false;
  }
  followed.pFrozen = std::move(freeze.pFrozen);
  // Start writes the Data Lag Depth the window shows for the well, which is the key's own value
  // (20 when missing), as the frozen progress holds it.
  const CUpdateObject& update = followed.pFrozen->update;
  for (const std::string& strProblem : followed.pFollower->Begin(update, update.m_progress.Lag()))
    SayErr(followed.Name() + ": " + strProblem);
  return true;
}

// The wait before the round after the nth refusal in a row (n >= 1).
long long RefusalWaitMs(long long nIntervalMs, int nRefusals) {
  long long nWait = std::max(nIntervalMs, kFirstRefusalWaitMs);
  for (int n = 1; n < nRefusals && nWait < kMaxRefusalWaitMs; ++n) nWait *= 2;
  return std::min(nWait, kMaxRefusalWaitMs);
}

// The passwords (and the live-data endpoint's bearer token) come from an environment file (the
// service unit names it): other users must not be able to read it. "" when it may be used, else
// why not.
std::string PasswordFileProblem() {
  const char* pszFile = std::getenv("QUORVEL_ENV_FILE");
  if (pszFile == nullptr || *pszFile == '\0') return "";
  struct stat st {};
  if (::stat(pszFile, &st) != 0) return "";  // the unit read it; a file gone since holds nothing
  if (st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) return "";
  char szMode[8];
  std::snprintf(szMode, sizeof szMode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return std::string("The file ") + pszFile + " holds passwords or tokens but " +
         (st.st_uid != ::geteuid() ? "belongs to another user" : std::string("other users may read it (mode ") + szMode + ")") +
         "; make it yours alone (chmod 600 " + pszFile + ") and start again.";
}

int StoppedExit() {
  SayErr(std::string("stopped by ") + (CStopSignal::Signal() == SIGINT ? "INT" : "TERM"));
  return kSyncStopped;
}

// What every round of a run works with.
struct CSyncRound {
  CCliContext& context;
  CCliStore& store;
  CSessionStoreQuery& query;
  const CUpdatePass::FNotifier& notify;
  const CCliDatabaseLogin& login;
  CSyncTransferLog& transferLog;
  std::string strEvery;     // the interval as the Started line gives it
  bool bStreams = false;    // logs may stream (not with --once)
  bool bConnected = false;
  int nRefusals = 0;        // the store's refusals of the login in a row
  std::string strNotReady;  // why a well that is not ready gets no pass this round
  // The open connection of each data source: the wells written into one database share it, so
  // fifty wells cost one connection (one server session), not fifty.
  std::map<std::string, std::shared_ptr<CDynaDatabase>> mapDatabases;
};

// An open connection that answers, opened (again) where needed; false (said) when the database
// cannot be reached this round.
bool EnsureDatabase(CFollowedWell& followed, CSyncRound& round) {
  std::shared_ptr<CDynaDatabase>& shared = round.mapDatabases[followed.follow.strDSN];
  if (shared) followed.pDatabase = shared;  // another well may have opened it again
  if (followed.pDatabase) {
    CStatus probe = followed.pDatabase->ExecuteSQL(kProbeSQL);
    // A probe that fails on a connection the driver still calls alive failed for another reason
    // (a database without the table, rights); the pass runs and reports what it meets.
    if (probe.IsOk() || !followed.pDatabase->MayBeDead()) return true;
    SayErr(followed.Name() + ": the database connection no longer answers, opening it again: " + probe.ToString());
    followed.pDatabase.reset();
    shared.reset();
  }
  CResult<std::unique_ptr<CDynaDatabase>> opened = OpenCliDatabase(round.context.m_profile, followed.follow.strDSN, round.login);
  if (!opened.IsOk()) {
    SayErr(followed.Name() + ": database not reached, next round tries again: " + opened.Status().ToString());
    return false;
  }
  shared = std::shared_ptr<CDynaDatabase>(std::move(opened).Value());
  followed.pDatabase = shared;
  return true;
}

// The wells of the options with their selection files, each claimed for this process; 0, or the
// exit code (said on standard error) when one cannot be followed.
int ClaimWells(CCliContext& context, std::vector<CFollowOptions>& arrFollows,
               std::vector<std::unique_ptr<CFollowedWell>>& arrWells) {
  for (CFollowOptions& follow : arrFollows) {
    auto pWell = std::make_unique<CFollowedWell>();
    pWell->follow = std::move(follow);
    CResult<std::optional<CSelectionFile>> selectionFile = LoadSelectionOf(pWell->follow);
    if (!selectionFile.IsOk()) {
      std::fprintf(stderr, "%s\n", EscapeControls(selectionFile.Status().ToString()).c_str());
      return kSyncUsage;
    }
    pWell->selectionFile = std::move(selectionFile).Value();
    // The marks are kept once per store well in the settings file: one follower per store well.
    for (const std::unique_ptr<CFollowedWell>& pEarlier : arrWells)
      if (EqualsNoCase(pEarlier->follow.strWell, pWell->follow.strWell)) {
        std::fprintf(stderr, "Store well %s is named by two jobs; its marks in the settings file can follow one "
                     "database well only.\n", EscapeControls(pWell->follow.strWell).c_str());
        return kSyncUsage;
      }
    pWell->pFollower = std::make_unique<CWellFollower>(context.m_profile);
    CFollowStart::CClaimOutcome claim = pWell->pFollower->Claim(pWell->follow.strWell, pWell->follow.strUWI);
    if (claim.eClaim != CFollowStart::EClaim::Held) {
      std::fprintf(stderr, "%s\n", EscapeControls(claim.strMessage).c_str());
      return claim.eClaim == CFollowStart::EClaim::Busy ? kSyncWellTaken : kSyncFailed;
    }
    arrWells.push_back(std::move(pWell));
  }
  return 0;
}

// Every well not yet ready is made ready, as Start freezes before its first pass. The wells are
// listed once; the frozen selections keep copies of theirs. False when a stop was asked for.
bool MakeWellsReady(CSyncRound& round, std::vector<std::unique_ptr<CFollowedWell>>& arrWells) {
  round.strNotReady = "the well is not ready; the next round tries again";
  for (std::unique_ptr<CFollowedWell>& pWell : arrWells) {
    if (CStopSignal::Requested()) return false;
    if (pWell->pFrozen) continue;
    if (!round.bConnected) {
      round.bConnected = round.store.ConnectOrSay() == 0;
      round.nRefusals = round.store.LoginRefused() ? round.nRefusals + 1 : 0;
    }
    if (!round.bConnected) {
      round.strNotReady = round.nRefusals > 0 ? "the store refused the user ID or password"
                                              : "the store was not reached; the next round tries again";
      break;
    }
    if (MakeReady(*pWell, round.store.Session(), round.context.m_profile))
      round.transferLog.AddEvent(CFollowStart::StartedLine(pWell->pFrozen->well, pWell->follow.strUWI, round.strEvery));
  }
  return true;
}

// One pass of a ready well, or its line saying why none ran. False when a stop was asked for.
bool RunWellPass(CSyncRound& round, CFollowedWell& followed, bool& bRoundFailed) {
  // Said every round, not only at the start: a log read days later still shows it.
  for (const std::string& strWarning : followed.arrSelectionWarnings) {
    SayWarning(followed.Name() + ": " + strWarning);
    round.transferLog.AddEvent("warning: " +
                               CTransferLog::WellText(followed.pFrozen ? followed.pFrozen->well.name : "",
                                                      followed.follow.strWell) +
                               ": " + strWarning);
  }
  // A pass that cannot run still gets its line, so a log shows every round of every well.
  auto notRun = [&](const std::string& strWhy) {
    SayOut(followed.follow.strWell + " " + followed.follow.strUWI + ": pass not run, " + strWhy);
    bRoundFailed = true;
    return true;
  };
  if (!followed.pFrozen) return notRun(round.strNotReady);
  if (!EnsureDatabase(followed, round))
    return notRun("the database was not reached; the next round tries again");
  CPassReport report = followed.pFollower->RunPass({round.query, *followed.pDatabase, round.notify,
                                                     [] { return CStopSignal::Requested(); },
                                                     TerminalProgress(followed.follow.strUWI), {}});
  SayPass(report, followed.follow.strWell);
  round.transferLog.Add(CTransferLog::FormatPass(report, std::chrono::system_clock::now(),
                                                 followed.pFrozen->well.name, followed.pFrozen->well.uid));
  bRoundFailed = bRoundFailed || report.HasFailures();
  return !report.bStoppedOnRequest;
}

// A stream's lines as the passes' are said: on the terminal (warnings on standard error) and in
// the transfer log; its throttled notice to the companion.
void SayStreamNews(CSyncRound& round, CFollowedWell& followed, const CLogStreamFeed::CNews& news) {
  for (const CLogStreamFeed::CLine& line : news.arrLines) {
    if (line.bWarning) SayWarning(line.strText);
    else SayOut(line.strText);
    round.transferLog.AddEvent(line.bWarning ? "warning: " + line.strText : line.strText);
  }
  if (news.bNotify) round.notify(followed.follow.strUWI);
}

// What every stream did since the last look. bFinal: the streams have stopped; their open
// folded lines are written too.
void TakeStreamNews(CSyncRound& round, std::vector<std::unique_ptr<CFollowedWell>>& arrWells, bool bFinal = false) {
  for (std::unique_ptr<CFollowedWell>& pWell : arrWells)
    if (pWell->pFollower->Stream() != nullptr)
      SayStreamNews(round, *pWell,
                    bFinal ? pWell->pFollower->StopStream()
                           : pWell->pFollower->TakeStreamNews(std::chrono::system_clock::now(),
                                                              std::chrono::steady_clock::now()));
}

// Starts the log's stream of a ready well when the settings (or its job) name an endpoint; a
// refused token or a database that cannot be opened is said (the latter is tried again next round).
void StartStream(CSyncRound& round, CFollowedWell& followed) {
  if (followed.bStreamSettled || !followed.pFrozen) return;
  CResult<CLogStreamPlan> plan =
      CLogStreamPlan::Make(round.context.m_profile, round.context.StoreSettings(), round.store.Session().UserID(),
                           round.store.Session().Password(), CEtpTokenSource::FromEnvironment(),
                           followed.follow.strEtpEndpoint);
  CWellFollower::CStreamStart started = followed.pFollower->StartStream(
      plan, round.query,
      [&]() -> CResult<CDynaDatabase*> {
        // Its own connection: the passes write the same database on theirs, one statement at a time each.
        if (!followed.pStreamDatabase) {
          CResult<std::unique_ptr<CDynaDatabase>> opened =
              OpenCliDatabase(round.context.m_profile, followed.follow.strDSN, round.login);
          if (!opened.IsOk()) return opened.Status().Within("the database was not reached for it");
          followed.pStreamDatabase = std::move(opened).Value();
        }
        return followed.pStreamDatabase.get();
      },
      true);
  followed.bStreamSettled = started.eStart != CWellFollower::EStreamStart::PolledForNow;
  if (started.strLine.empty()) return;
  SayWarning(started.strLine);
  round.transferLog.AddEvent("warning: " + started.strLine);
}

// Waits nMilliseconds, saying what the streams do meanwhile; false when a stop was asked for.
bool WaitWithStreams(CSyncRound& round, std::vector<std::unique_ptr<CFollowedWell>>& arrWells, long long nMilliseconds) {
  constexpr long long kLookMs = 250;  // how soon a batch is printed and its notice sent
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
  for (;;) {
    TakeStreamNews(round, arrWells);
    long long nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now()).count();
    if (nLeft <= 0) return true;
    if (!CStopSignal::Sleep(std::min(nLeft, kLookMs))) return false;
  }
}

// Stops every stream (what they wrote stays) and says their last lines.
void StopStreams(CSyncRound& round, std::vector<std::unique_ptr<CFollowedWell>>& arrWells) {
  TakeStreamNews(round, arrWells, true);
}

// The wait before the next round: the interval, or longer after the store refused the login.
long long NextWaitMs(const CSyncRound& round, long long nIntervalMs) {
  if (round.nRefusals == 0) return nIntervalMs;
  long long nWaitMs = RefusalWaitMs(nIntervalMs, round.nRefusals);
  SayErr("The store refused the user ID or password " + std::to_string(round.nRefusals) +
         (round.nRefusals == 1 ? " time" : " times") + " in a row; the next try in " + std::to_string(nWaitMs / 1000) +
         " s (each refusal doubles the wait, up to " + std::to_string(kMaxRefusalWaitMs / 1000) +
         " s, so the store account is not locked).");
  return nWaitMs;
}

}  // namespace

int RunSyncCommand(CCliContext& context) {
  CResult<CSyncOptions> parsed = ParseOptions(context.m_arrArgs);
  if (!parsed.IsOk()) return CliUsageError("sync", parsed.Status().ToString());
  CSyncOptions& options = parsed.Value();
  if (std::string strProblem = PasswordFileProblem(); !strProblem.empty()) {
    std::fprintf(stderr, "%s\n", strProblem.c_str());
    return kSyncUsage;
  }
  std::vector<std::unique_ptr<CFollowedWell>> arrWells;
  if (int nExit = ClaimWells(context, options.arrFollows, arrWells); nExit != 0) return nExit;

  // Passwords first (a prompt has handlers of its own), then the stop signals.
  CCliDatabaseLogin login = CCliDatabaseLogin::Read(context);
  CCliStore store(context);
  if (!store.ServerField().IsOk()) {
    std::fprintf(stderr, "%s\n", EscapeControls(store.ServerField().ToString()).c_str());
    return kSyncUsage;
  }
  if (!CStopSignal::Install()) {
    std::fprintf(stderr, "sync: the stop signals cannot be watched\n");
    return kSyncFailed;
  }
  // A settings write waiting for another writer's lock gives way to a stop too.
  CProfile::SetStopCheck([] { return CStopSignal::Requested(); });

  // The companion is told under a name of this process; the window program may hold its own.
  CCompanionLink link("QUORVEL-SYNC-" + std::to_string(::getpid()));
  CStatus linkStatus = link.InitDdeClient();
  if (!linkStatus.IsOk()) SayErr("No refresh notice can be sent: " + linkStatus.ToString());
  CUpdatePass::FNotifier notify = [&](const std::string& strUWI) {
    return linkStatus.IsOk() && link.NotifyCompanion(strUWI);
  };
  CSessionStoreQuery query(store.Session());
  CSyncTransferLog transferLog;
  CSyncRound round{context, store, query, notify, login, transferLog,
                   options.nIntervalMs > 0 && options.nIntervalMs % 60000 == 0
                       ? std::to_string(options.nIntervalMs / 60000) + " min"
                       : std::to_string(options.nIntervalMs / 1000) + " s",
                   !options.bOnce, false, 0, "", {}};
  auto stopped = [&] {
    StopStreams(round, arrWells);
    transferLog.AddEvent("Stopped");
    return StoppedExit();
  };
  for (;;) {
    if (!MakeWellsReady(round, arrWells)) return stopped();
    bool bRoundFailed = false;
    for (std::unique_ptr<CFollowedWell>& pWell : arrWells) {
      if (round.bStreams) StartStream(round, *pWell);
      if (CStopSignal::Requested() || !RunWellPass(round, *pWell, bRoundFailed)) return stopped();
      TakeStreamNews(round, arrWells);
    }
    if (CStopSignal::Requested()) return stopped();
    if (options.bOnce) return bRoundFailed ? kSyncFailed : kSyncOk;
    if (!WaitWithStreams(round, arrWells, NextWaitMs(round, options.nIntervalMs))) return stopped();
  }
}
