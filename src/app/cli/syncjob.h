// The job file of quorvel-cli sync --job FILE: one followed well, as INI text with one section
// [Job] and the keys
//   well=STORE_WELL_UID      the store well
//   uwi=UWI                  the database well that receives its data
//   dsn=DATA SOURCE          the ODBC data source of that database
//   selection=FILE.wst       the selection file (as Save Selection writes it); a relative path is
//                            taken from the job file's folder
//   etp endpoint=wss://...   optional: the store's live-data endpoint for this well's log, in place
//                            of the settings file's "ETP Endpoint" (the log then streams)
// Keys and the section name ignore case; values are trimmed. The store, the settings file and
// the passwords are the process's own (options and environment), never in the job file.
#pragma once

#include <string>

#include "common/status.h"
#include "transfer/followoptions.h"

// The job as follow options; fails naming the file and what is missing or unreadable.
CResult<CFollowOptions> LoadSyncJob(const std::string& strPath);
