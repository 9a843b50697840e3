/*
 * Sends one refresh notice for a UWI to the companion application and says on the terminal whether
 * it went. The link is first opened as a client, then the notice is sent, then the outcome of its
 * request item is checked. Each step that fails prints its reason on standard error and exits 1; 0
 * only when all three succeed.
 */
#include "ddecommands.h"

#include <unistd.h>

#include <iostream>
#include <string>

#include "cliargs.h"
#include "clicontext.h"
#include "dde/companionlink.h"

int RunNotifyCommand(CCliContext& context) {
  // Exactly one positional argument (minimum and maximum both 1) and no options, so m_arrArgs[0]
  // below always exists.
  CResult<CCliArgs> args = CCliArgs::Parse(context.m_arrArgs, {}, 1, 1);
  if (!args.IsOk()) return CliUsageError("notify", args.Status().Message());
  const std::string& strUWI = context.m_arrArgs[0];
  // The window program may be running and holds "QUORVEL"; this check runs beside it under a
  // name of its own.
  CCompanionLink link("QUORVEL-CLI-" + std::to_string(::getpid()));
  if (CStatus status = link.InitDdeClient(); !status.IsOk()) {
    std::cerr << status.ToString() << "\n";
    return 1;
  }
  if (!link.NotifyCompanion(strUWI)) {
    std::cerr << "No notice sent: " << CCompanionLink::kCompanionService << "|" << CCompanionLink::kRefreshTopic
              << " did not take the conversation (" << link.Client().Instance()->LastErrorText() << ")\n";
    return 1;
  }
  // The conversation can be taken and the request item still not be sent; RequestStatus carries
  // that second failure.
  if (!link.RequestStatus().IsOk()) {
    std::cerr << "No notice sent: the request item \"" << CCompanionLink::kUwiItemPrefix << "\" + UWI cannot be sent ("
              << link.RequestStatus().Message() << ")\n";
    return 1;
  }
  std::cout << "Notice sent to " << CCompanionLink::kCompanionService << "|" << CCompanionLink::kRefreshTopic
            << ": UWI " << strUWI << "\n";
  return 0;
}
