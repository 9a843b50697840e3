/*
 * Turns a command's argument words into positionals and option values checked against the
 * command's option table, and prints usage and help for commands looked up by name in
 * CliCommands(). Parse walks the words once. An option that takes a value consumes the next word
 * whatever it looks like, so "--dsn --las" makes "--las" the DSN. CliUsageError and CliCommandHelp
 * print the same usage line.
 */
#include "cliargs.h"

#include <cstdio>
#include <cstring>

#include "clicommand.h"

CResult<CCliArgs> CCliArgs::Parse(const std::vector<std::string>& arrArgs, std::initializer_list<CCliOptionSpec> table,
                                  size_t nMinPositionals, size_t nMaxPositionals) {
  CCliArgs args;
  for (size_t i = 0; i < arrArgs.size(); ++i) {
    const std::string& strArg = arrArgs[i];
    // A word is an option only when it starts with "--". So "-x" and "" are positionals, while a
    // bare "--" is looked up in the table like any option.
    if (strArg.size() < 2 || strArg.compare(0, 2, "--") != 0) {
      args.m_arrPositionals.push_back(strArg);
      continue;
    }
    const CCliOptionSpec* pSpec = nullptr;
    for (const CCliOptionSpec& spec : table)
      if (strArg == spec.pszName) pSpec = &spec;
    if (pSpec == nullptr) return CStatus::Error("", "unknown option " + strArg);
    // The map entry is made before the checks below, so a flag ends up holding one empty value and
    // Has() reports it.
    std::vector<std::string>& arrValues = args.m_values[strArg];
    if (pSpec->eKind != ECliOption::Repeated && !arrValues.empty())
      return CStatus::Error("", strArg + " given twice");
    if (pSpec->eKind == ECliOption::Flag) {
      arrValues.emplace_back();
      continue;
    }
    if (i + 1 >= arrArgs.size()) return CStatus::Error("", strArg + " needs a value");
    arrValues.push_back(arrArgs[++i]);
  }
  size_t nPositionals = args.m_arrPositionals.size();
  if (nPositionals > nMaxPositionals)
    return CStatus::Error("", nMaxPositionals == 0 ? "unexpected argument " + args.m_arrPositionals[nMaxPositionals]
                                                   : "too many arguments");
  if (nPositionals < nMinPositionals) return CStatus::Error("", "missing arguments");
  return args;
}

std::string CCliArgs::Value(const std::string& strName) const {
  auto it = m_values.find(strName);
  // A flag's only value is empty, so Value gives "" for a flag too. For a repeated option it gives
  // the first value.
  return it == m_values.end() || it->second.empty() ? std::string() : it->second.front();
}

std::vector<std::string> CCliArgs::Values(const std::string& strName) const {
  auto it = m_values.find(strName);
  return it == m_values.end() ? std::vector<std::string>() : it->second;
}

namespace {

const CCliCommand* FindCommand(const char* pszCommand) {
  for (const CCliCommand& command : CliCommands())
    if (std::strcmp(command.pszName, pszCommand) == 0) return &command;
  return nullptr;
}

void PrintCommandUsage(std::FILE* pOut, const CCliCommand& command) {
  std::fprintf(pOut, "usage: quorvel-cli [GLOBAL OPTIONS] %s%s%s\n", command.pszName,
               *command.pszArguments ? " " : "", command.pszArguments);
}

}  // namespace

int CliUsageError(const char* pszCommand, const std::string& strReason) {
  std::fprintf(stderr, "quorvel-cli %s: %s\n", pszCommand, strReason.c_str());
  if (const CCliCommand* pCommand = FindCommand(pszCommand)) PrintCommandUsage(stderr, *pCommand);
  return 2;
}

int CliCommandHelp(const char* pszCommand) {
  const CCliCommand* pCommand = FindCommand(pszCommand);
  // An unknown command prints nothing and still yields the usage exit code.
  if (pCommand == nullptr) return 2;
  PrintCommandUsage(stdout, *pCommand);
  std::printf("  %s\n", pCommand->pszHelp);
  if (pCommand->pszDetails != nullptr) std::printf("%s", pCommand->pszDetails);
  std::printf("global options: see quorvel-cli --help\n");
  return 0;
}
