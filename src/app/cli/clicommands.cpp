// The command table of quorvel-cli. A new command is one line here plus its own source file.
#include "clicommand.h"

#include "dbcommands.h"
#include "ddecommands.h"
#include "passcommand.h"
#include "storecommands.h"
#include "synccommand.h"

const std::vector<CCliCommand>& CliCommands() {
  static const std::vector<CCliCommand> kCommands = {
      {"version", "", "ask the store for its WITSML versions and check them", RunVersionCommand, true},
      {"cap", "", "list the store's capabilities", RunCapCommand, true},
      {"wells", "", "list the store's wells as the window's well tree shows them", RunWellsCommand, true},
      {"tree", "WELL_UID", "list one well's wellbores, rigs, trajectories, logs and curves as the window's data "
       "tree shows them", RunTreeCommand, true},
      {"set-store", "SERVER [CA-FILE]", "write the default store (and its CA bundle) to the settings file",
       RunSetStoreCommand},
      {"dsn", "", "list the ODBC data sources, marking those the Connect Database dialog offers", RunDsnCommand},
      {"dbwells", "DSN", "list UWI and name of the database's wells (user: --user or QUORVEL_DB_USER, "
       "password: QUORVEL_DB_PASSWORD or a prompt)", RunDbWellsCommand},
      {"export", "UWI --dsn DSN (--las FILE | --csv FILE) [--curve MNEMONIC]... [--force]",
       "write the well's stored curves (all, or the named ones) merged on depth as LAS 2.0 or CSV; an "
       "existing FILE is replaced only with --force (database user and password as for dbwells)",
       RunExportCommand},
      {"notify", "UWI", "send one refresh notice for the well to the companion application", RunNotifyCommand},
      {"pass", "--well UID --uwi UWI --dsn DSN (--selection FILE.wst | --wellbore UID [--rig UID] "
       "[--trajectory UID]... [--log UID --curve MNEMONIC...])",
       "run one update pass of the store well into the database well (database user: QUORVEL_DB_USER, "
       "password: QUORVEL_DB_PASSWORD or a prompt)", RunPassCommand, true},
      {"sync", "(--well UID --uwi UWI --dsn DSN --selection FILE.wst | --job FILE...) [--interval MINUTES | "
       "--interval-seconds N] [--once]",
       "follow wells unattended: a pass per well every interval (default 5 minutes) until TERM or INT; "
       "exit codes 0 ok (--once), 1 failed (--once), 2 usage, 3 well followed elsewhere, 4 stopped by a signal",
       RunSyncCommand, true},
  };
  return kCommands;
}
