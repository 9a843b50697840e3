// The database commands of quorvel-cli: dsn (the data sources, marking those the Connect Database
// dialog offers) and dbwells DSN (UWI and name of every well, sorted by name). Each returns the
// exit code.
#pragma once

class CCliContext;

int RunDsnCommand(CCliContext& context);
int RunDbWellsCommand(CCliContext& context);
