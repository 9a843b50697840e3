// The command table of quorvel-cli. A new command is one line here plus its own source file.
#include "clicommand.h"

#include "checkcommand.h"
#include "dbcommands.h"
#include "ddecommands.h"
#include "passcommand.h"
#include "storecommands.h"
#include "synccommand.h"

namespace {

// Extra help shared by the dbwells and pass entries. CliCommandHelp prints it after the one-line
// help with printf("%s"), as text and not as a format, so each line must end in its own line
// break.
constexpr char kDataSourceDetails[] =
    "  DSN is a data source name, or a whole line of quorvel-cli dsn as it prints it\n"
    "  (\"Lithovar Demo (SQLite3)\").\n";

// Export's extra help: the LAS and CSV layouts and the exit codes RunExportCommand returns, 1 from
// Fail after a database or export status and 2 from CliUsageError.
constexpr char kExportDetails[] =
    "  DSN is a data source name, or a whole line of quorvel-cli dsn as it prints it.\n"
    "  LAS 2.0: ~Version, ~Well (STRT/STOP/STEP, NULL and the well's header), ~Curve, ~ASCII; the\n"
    "  file's NULL stands in every cell without a sample. CSV: a header line DEPT,MNEMONIC...; such\n"
    "  cells are empty. Depths carry the decimals of the data, values up to 15 significant digits.\n"
    "exit codes: 0 written, 1 failed (no such well or curve, database or file error), 2 usage\n";

// Check's extra help, including the default gap threshold. The check entry has bNeedsStore false,
// so the command runs with no store named and the store comparison stays optional.
constexpr char kCheckDetails[] =
    "  DSN is a data source name, or a whole line of quorvel-cli dsn as it prints it.\n"
    "  Per curve: samples, share of null values, depth range, median step, and the gaps (listed):\n"
    "  stretches of more than N median steps (--gap-steps, default 5) between samples with values.\n"
    "  A curve breaks a rule when it has a gap, samples out of order, samples repeating a depth,\n"
    "  samples without a finite depth, no samples, or only null values.\n"
    "  With --well, --wellbore and --log (and the store as for the other store commands), each curve's\n"
    "  stored range is set beside the range the store's log header gives; stored samples reaching past\n"
    "  the store's range break a rule. A store that cannot be reached is said, and the check goes on.\n"
    "exit codes: 0 every curve passes, 1 a curve breaks a rule or the well cannot be read, 2 usage\n";

// Sync's extra help, the longest: the job file's INI keys with a sample value each, the
// environment variables that carry the secrets, and the exit codes 0 to 4.
constexpr char kSyncDetails[] =
    "  A job file (--job, repeatable) names one well, as INI text (keys and section ignore case):\n"
    "    [Job]\n"
    "    well=w-12              the store well's uid\n"
    "    uwi=15/9-F-11          the database well that receives its data\n"
    "    dsn=Lithovar Demo      the ODBC data source of that database\n"
    "    selection=w-12.wst     a file saved with Save Selection; relative to the job file's folder\n"
    "    etp endpoint=wss://... optional: this well's live-data endpoint instead of the settings file's\n"
    "  With a live-data endpoint (set-etp, or the job's), the ticked log's curves stream while sync\n"
    "  runs, on a database connection of their own; the passes keep bringing the well header,\n"
    "  wellbore, rig and trajectories. Batches are printed folded (a line per minute). A store that\n"
    "  refuses the session, or a time-indexed log, is said on standard error and the log is polled.\n"
    "  The endpoint logs in as the store user, or with a bearer token from QUORVEL_ETP_TOKEN (the\n"
    "  environment, or the environment file the service unit names). --once never streams.\n"
    "  Job files hold no passwords: QUORVEL_STORE_PASSWORD, QUORVEL_DB_USER, QUORVEL_DB_PASSWORD\n"
    "  (or a prompt), QUORVEL_ETP_TOKEN. One line per pass on standard output, failures and warnings\n"
    "  on standard error.\n"
    "  --interval takes 1 to 1000 minutes, --interval-seconds 0 to 86400; --once runs one round.\n"
    "exit codes: 0 every pass succeeded (--once), 1 a pass failed (--once) or the lock folder is\n"
    "  unusable, 2 bad options or an unreadable job, selection or password file, 3 a well is followed\n"
    "  by another process, 4 stopped by TERM or INT\n";

}  // namespace

// Built on the first call as a function-local static and kept for the rest of the program, so the
// returned reference stays valid. FindCommand and the usage text walk it in this order.
const std::vector<CCliCommand>& CliCommands() {
  // Each entry fills the fields in declaration order: name, arguments, help, run function, then
  // the optional bNeedsStore and pszDetails. An entry that stops early keeps false and nullptr.
  // Six entries need a store: version, cap, wells, tree, pass and sync. A command word missing
  // here is unknown to FindCommand, so CliUsageError prints no usage line for it and
  // CliCommandHelp returns 2.
  static const std::vector<CCliCommand> kCommands = {
      {"version", "", "ask the store for its WITSML versions and check them", RunVersionCommand, true},
      {"cap", "", "list the store's capabilities", RunCapCommand, true},
      {"wells", "", "list the store's wells as the window's well tree shows them", RunWellsCommand, true},
      {"tree", "WELL_UID", "list one well's wellbores, rigs, trajectories, logs and curves as the window's data "
       "tree shows them", RunTreeCommand, true},
      {"set-store", "SERVER [CA-FILE]", "write the default store (and its CA bundle) to the settings file",
       RunSetStoreCommand},
      {"set-etp", "WSS-URL", "write the store's live-data endpoint to the settings file: sync streams the "
       "ticked log's curves from it (\"\" switches streaming off)", RunSetEtpCommand},
      {"dsn", "", "list the ODBC data sources, marking those the Connect Database dialog offers", RunDsnCommand},
      {"dbwells", "DSN", "list UWI and name of the database's wells (user: --db-user or QUORVEL_DB_USER, "
       "password: QUORVEL_DB_PASSWORD or a prompt)", RunDbWellsCommand, false, kDataSourceDetails},
      {"export", "UWI --dsn DSN (--las FILE | --csv FILE) [--curve MNEMONIC]... [--force]",
       "write the well's stored curves (all, or the named ones) merged on depth as LAS 2.0 or CSV; an "
       "existing FILE is replaced only with --force (database user and password as for dbwells)",
       RunExportCommand, false, kExportDetails},
      {"check", "UWI --dsn DSN [--curve MNEMONIC]... [--gap-steps N] [--well UID --wellbore UID --log UID]",
       "check the well's stored curves (all, or the named ones): samples, nulls, depth range, median step, "
       "gaps, order; exit 1 when a curve breaks a rule (database user and password as for dbwells)",
       RunCheckCommand, false, kCheckDetails},
      {"notify", "UWI", "send one refresh notice for the well to the companion application", RunNotifyCommand},
      {"pass", "--well UID --uwi UWI --dsn DSN (--selection FILE.wst | --wellbore UID [--rig UID] "
       "[--trajectory UID]... [--log UID --curve MNEMONIC...])",
       "run one update pass of the store well into the database well (database user: QUORVEL_DB_USER, "
       "password: QUORVEL_DB_PASSWORD or a prompt)", RunPassCommand, true, kDataSourceDetails},
      {"sync", "(--well UID --uwi UWI --dsn DSN --selection FILE.wst | --job FILE...) [--interval MINUTES | "
       "--interval-seconds N] [--once]",
       "follow wells unattended: a pass per well every interval (default 5 minutes) until TERM or INT "
       "(job file format and exit codes: sync --help)",
       RunSyncCommand, true, kSyncDetails},
  };
  // Every call returns the same const vector, unchanged after it is built.
  return kCommands;
}
