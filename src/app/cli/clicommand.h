// CCliCommand: one line of quorvel-cli's command table (clicommands.cpp): the word that selects
// it, what it takes, one line of help, and the function that runs it. A command returns the
// process exit code (0 success). Static data; the program's one thread.
#pragma once

#include <vector>

class CCliContext;

struct CCliCommand {
  const char* pszName;
  const char* pszArguments;  // shown in the usage text, "" when none
  const char* pszHelp;
  int (*pRun)(CCliContext& context);
  // Talks to a store: refused, saying how to name one, when neither --server nor the settings
  // file gives one (the built-in default host is only a placeholder).
  bool bNeedsStore = false;
  // More help for "COMMAND --help" (formats, exit codes), "" lines ending in a line break; or none.
  const char* pszDetails = nullptr;
};

// Every command, in the order the usage text lists them.
const std::vector<CCliCommand>& CliCommands();
