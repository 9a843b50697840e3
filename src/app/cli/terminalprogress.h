// The progress of a running pass on a terminal: quorvel-cli sync and pass print one line per page
// to standard error when it is a terminal ("progress: 15/9-F-11: log L-1: 30000 rows, index
// 3000.5 of 6000 m"), one whole line each rather than a line redrawn in place, so a terminal that
// scrolls back shows how the pass went. Nothing when standard error is a file or a pipe: a log
// reader gets the pass's report and no page lines. Main thread.
#pragma once

#include <string>

#include "transfer/updatepass.h"

// The progress hook for a pass into database well strUWI; empty (no hook) when standard error is
// not a terminal.
CUpdatePass::FProgress TerminalProgress(const std::string& strUWI);
