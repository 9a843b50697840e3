// CExportFile: writes an export to the operator's own path in one step: the text goes to a
// temporary file in the same folder, is flushed to disk and then takes the final name, so a
// reader never sees half a file and a failed export leaves no trace. Without bOverwrite an
// existing file is kept and the write fails (the name is taken atomically, so a file that
// appears meanwhile is kept too); with it, an existing file is replaced. The new file gets the
// usual permissions (0666 less the umask). Plain functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

class CExportFile {
 public:
  static CStatus Write(const std::string& strPath, std::string_view strText, bool bOverwrite);
};
