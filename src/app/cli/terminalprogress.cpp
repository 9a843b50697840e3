/*
 * Builds a hook that prints each pass update to standard error with control characters escaped,
 * flushing every line.
 */
#include "terminalprogress.h"

#include <unistd.h>

#include <cstdio>

#include "common/textutil.h"

CUpdatePass::FProgress TerminalProgress(const std::string& strUWI) {
  if (::isatty(STDERR_FILENO) == 0) return {};
  return [strUWI](const CPassProgress& progress) {
    std::fprintf(stderr, "progress: %s: %s\n", EscapeControls(strUWI).c_str(), EscapeControls(progress.Text()).c_str());
    std::fflush(stderr);
  };
}
