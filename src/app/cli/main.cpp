// quorvel-cli: the store client (and, as they join the command table, the other layers) on the
// terminal, for operators checking a setup and for scripts.
//   quorvel-cli [--server S] [--user U] [--db-user U] [--ca-bundle F] [--ini PATH] COMMAND [ARGS...]
// Passwords never come from the command line: environment or a prompt without echo.
#include <sys/prctl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cliargs.h"
#include "clicommand.h"
#include "clicontext.h"
#include "common/settingsfilelocation.h"

namespace {

void PrintUsage(std::FILE* pOut) {
  std::fprintf(pOut,
               "usage: quorvel-cli [--server S] [--user U] [--db-user U] [--ca-bundle F] [--ini PATH] COMMAND [ARGS]\n"
               "       quorvel-cli COMMAND --help\n"
               "  --server S      store: host, host:port or https:// URL (default: the settings file's)\n"
               "  --user U        store user id; the password comes from QUORVEL_STORE_PASSWORD or a prompt\n"
               "  --db-user U     database user id (default: QUORVEL_DB_USER, else lithovar); the password\n"
               "                  comes from QUORVEL_DB_PASSWORD or a prompt\n"
               "  --ca-bundle F   PEM file of extra trusted certificate authorities\n"
               "  --ini PATH      settings file (default: QUORVEL_INI, else LITHOVAR32.INI beside the program,\n"
               "                  else in $XDG_CONFIG_HOME/quorvel when the program's folder is not writable)\n"
               "commands:\n");
  for (const CCliCommand& command : CliCommands()) {
    std::string strLine = std::string(command.pszName) +
                          (*command.pszArguments ? std::string(" ") + command.pszArguments : "");
    std::fprintf(pOut, "  %-28s %s\n", strLine.c_str(), command.pszHelp);
  }
}

struct COption {
  const char* pszName;
  std::string CCliContext::*pField;
};

const COption kOptions[] = {
    {"--server", &CCliContext::m_strServer},
    {"--user", &CCliContext::m_strUser},
    {"--db-user", &CCliContext::m_strDbUser},
    {"--ca-bundle", &CCliContext::m_strCaBundle},
    {"--ini", &CCliContext::m_strIniPath},
};

}  // namespace

int main(int argc, char** argv) {
  // Commands hold the store and database passwords: no core dump of the process, and no other
  // process of the user may read its memory.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  CCliContext context;
  const CCliCommand* pCommand = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string strArg = argv[i];
    if (strArg == "--help" || strArg == "-h") {
      if (pCommand != nullptr) return CliCommandHelp(pCommand->pszName);
      PrintUsage(stdout);
      return 0;
    }
    if (strArg.rfind("--", 0) == 0) {
      const COption* pOption = nullptr;
      for (const COption& option : kOptions)
        if (strArg == option.pszName) pOption = &option;
      // After the command word, options the program does not know are the command's own.
      if (pOption == nullptr && pCommand != nullptr) {
        context.m_arrArgs.push_back(strArg);
        continue;
      }
      if (pOption == nullptr || i + 1 >= argc) {
        std::fprintf(stderr, pOption ? "quorvel-cli: %s needs a value\n" : "quorvel-cli: unknown option %s\n",
                     strArg.c_str());
        PrintUsage(stderr);
        return 2;
      }
      context.*(pOption->pField) = argv[++i];
      continue;
    }
    if (pCommand == nullptr) {
      for (const CCliCommand& command : CliCommands())
        if (strArg == command.pszName) pCommand = &command;
      if (pCommand == nullptr) {
        std::fprintf(stderr, "quorvel-cli: unknown command %s\n", strArg.c_str());
        PrintUsage(stderr);
        return 2;
      }
      continue;
    }
    context.m_arrArgs.push_back(strArg);
  }
  if (pCommand == nullptr) {
    PrintUsage(stderr);
    return 2;
  }
  if (*pCommand->pszArguments == '\0' && !context.m_arrArgs.empty())
    return CliUsageError(pCommand->pszName, "takes no arguments");
  context.m_strIniPath = CSettingsFileLocation::Choose(
      context.m_strIniPath, CCliContext::ProgramFolder() + "/" + CSettingsFileLocation::kFileName).Path();
  context.m_profile.SetPath(context.m_strIniPath);
  if (pCommand->bNeedsStore && !context.HasStore()) return 2;
  return pCommand->pRun(context);
}
