/*
 * Runs the database-side commands dsn, dbwells and export. dbwells and export parse their
 * arguments, open the named ODBC source with the shared login, and read or write the stored wells;
 * dsn only lists the data sources. Usage errors go through CliUsageError with exit 2. Failures
 * from the driver, the reader or the exporter go through Fail with exit 1.
 */
#include "dbcommands.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cliargs.h"
#include "clicontext.h"
#include "clidatabase.h"
#include "common/textutil.h"
#include "db/datasource.h"
#include "db/datasourceentry.h"
#include "db/dynadatabase.h"
#include "db/export/curveexporter.h"
#include "db/stored/storedwellreader.h"

namespace {

int Fail(const CStatus& status) {
  std::fprintf(stderr, "%s\n", EscapeControls(status.ToString()).c_str());
  return 1;
}

}  // namespace

int RunDsnCommand(CCliContext&) {
  CDataSource source;
  std::string strEntry;
  CResult<bool> more = source.GetFirstDataSource(strEntry);
  for (; more.IsOk() && more.Value(); more = source.GetNextDataSource(strEntry))
    std::printf("%s %s\n", CDataSourceEntry::IsOffered(strEntry) ? "*" : " ", EscapeControls(strEntry).c_str());
  // A listing that fails partway leaves the entries already printed on standard output, then exits
  // 1 without the footer.
  if (!more.IsOk()) return Fail(more.Status());
  std::printf("(* offered by the Connect Database dialog)\n");
  return 0;
}

int RunDbWellsCommand(CCliContext& context) {
  // No options and exactly one positional, the DSN.
  CResult<CCliArgs> args = CCliArgs::Parse(context.m_arrArgs, {}, 1, 1);
  if (!args.IsOk()) return CliUsageError("dbwells", args.Status().Message());
  // The login is a temporary, so its destructor clears the password as soon as this statement
  // ends.
  CResult<std::unique_ptr<CDynaDatabase>> database = OpenCliDatabase(context.m_profile, args.Value().Positionals().front(), CCliDatabaseLogin::Read(context));
  if (!database.IsOk()) return Fail(database.Status());

  CResult<std::vector<CStoredWellEntry>> wells = CStoredWellReader(*database.Value()).ListWells();
  if (!wells.IsOk()) return Fail(wells.Status());
  for (const CStoredWellEntry& well : wells.Value())
    std::printf("%s\t%s\n", EscapeControls(well.strUWI).c_str(), EscapeControls(well.strName).c_str());
  return 0;
}

int RunExportCommand(CCliContext& context) {
  CResult<CCliArgs> parsed = CCliArgs::Parse(context.m_arrArgs,
                                             {{"--dsn", ECliOption::Value},
                                              {"--las", ECliOption::Value},
                                              {"--csv", ECliOption::Value},
                                              {"--curve", ECliOption::Repeated},
                                              {"--force", ECliOption::Flag}},
                                             1, 1);
  if (!parsed.IsOk()) return CliUsageError("export", parsed.Status().Message());
  const CCliArgs& args = parsed.Value();
  if (!args.Has("--dsn")) return CliUsageError("export", "--dsn is required");
  // Equal answers mean both or neither were given, so exactly one format is accepted.
  if (args.Has("--las") == args.Has("--csv")) return CliUsageError("export", "give --las FILE or --csv FILE");
  const std::string& strUWI = args.Positionals().front();
  std::string strDSN = args.Value("--dsn");
  EExportFormat eFormat = args.Has("--las") ? EExportFormat::Las : EExportFormat::Csv;
  std::string strPath = args.Value(args.Has("--las") ? "--las" : "--csv");
  // With no --curve the list is empty, which the help text describes as all curves.
  std::vector<std::string> arrCurves = args.Values("--curve");
  bool bOverwrite = args.Has("--force");
  // Checked before the database opens, so an empty name such as --las "" fails without a password
  // prompt.
  if (strPath.empty()) return CliUsageError("export", "the file name is empty");
  CResult<std::unique_ptr<CDynaDatabase>> database = OpenCliDatabase(context.m_profile, strDSN, CCliDatabaseLogin::Read(context));
  if (!database.IsOk()) return Fail(database.Status());
  CStoredWellReader reader(*database.Value());
  CStatus status = CCurveExporter(reader).Export(strUWI, arrCurves, eFormat, strPath, bOverwrite);
  if (!status.IsOk()) return Fail(status);
  // The written path is printed only on success, as one line a script can read.
  std::printf("%s\n", strPath.c_str());
  return 0;
}
