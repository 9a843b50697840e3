// The database commands of quorvel-cli: dsn (the data sources, marking those the Connect Database
// dialog offers), dbwells DSN (UWI and name of every well, sorted by name) and export (a well's
// stored curves as a LAS 2.0 or CSV file). Each returns the exit code.
#pragma once

class CCliContext;

int RunDsnCommand(CCliContext& context);
int RunDbWellsCommand(CCliContext& context);
// export UWI --dsn DSN (--las FILE | --csv FILE) [--curve MNEMONIC]... [--force]: every curve of
// the well (or the named ones) merged on depth into FILE, written atomically at the path as given
// (it is the operator's own). An existing FILE is kept, and the export fails, unless --force.
int RunExportCommand(CCliContext& context);
