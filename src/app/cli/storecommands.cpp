/*
 * Runs the store commands and the store settings commands of quorvel-cli. version, cap, wells and
 * tree ask the store through a CCliStore built from the context; set-store and set-etp write
 * entries of the settings file held by the context's profile. Each returns its exit code: 0 on
 * success, CliFail's or 1 on a failure, and 2 for a value set-store or set-etp rejects. Text from
 * the store or the file goes through EscapeControls before it is printed.
 */
#include "storecommands.h"

#include <cstdio>
#include <memory>

#include "cliargs.h"
#include "clicontext.h"
#include "clistore.h"
#include "common/textutil.h"
#include "witsml/datatreelister.h"
#include "witsml/datatreenode.h"
#include "common/texts.h"
#include "witsml/storeendpoint.h"
#include "witsml/storestack.h"
#include "transfer/logstreamsettings.h"

int RunVersionCommand(CCliContext& context) {
  CCliStore store(context);
  // Only the server field is checked, without the ConnectOrSay that wells and tree call first.
  if (!store.ServerField().IsOk()) return CliFail(store.ServerField().ToString());
  CStoreAnswer answer;
  EVersionCheck eCheck = store.Session().CheckVersion(&answer);
  // Missing means no version came back; the answer's explanation, when it has one, follows a
  // colon.
  if (eCheck == EVersionCheck::Missing) {
    std::string strReason = answer.Explain();
    return CliFail(std::string(kText::kCannotFindVersion) + (strReason.empty() ? "" : ": " + strReason));
  }
  // The version is printed before the unsupported check, so the operator sees which version was
  // refused.
  std::printf("%s\n", EscapeControls(store.Session().Version()).c_str());
  if (eCheck == EVersionCheck::Unsupported) return CliFail(kText::kUnsupportedVersion + store.Session().Version());
  return 0;
}

int RunCapCommand(CCliContext& context) {
  CCliStore store(context);
  if (!store.ServerField().IsOk()) return CliFail(store.ServerField().ToString());
  if (CStatus status = store.Session().ReadStoreCapabilities(); !status.IsOk()) return CliFail(status.Message());
  const CCapServerObj& capabilities = store.Session().Capabilities();
  // Only an answer with neither a name nor any data object counts as empty; a name with no data
  // objects is still printed.
  if (capabilities.dataObjects.empty() && capabilities.name.empty())
    return CliFail("The store's answer held no capabilities.");
  std::printf("name: %s\nemail: %s\nphone: %s\ndescription: %s\nvendor: %s\nversion: %s\n"
              "schemaVersion: %s\n",
              EscapeControls(capabilities.name).c_str(), EscapeControls(capabilities.email).c_str(), EscapeControls(capabilities.phone).c_str(),
              EscapeControls(capabilities.description).c_str(), EscapeControls(capabilities.vendor).c_str(),
              EscapeControls(capabilities.version).c_str(), EscapeControls(capabilities.schemaVersion).c_str());
  for (const std::string& strObject : capabilities.dataObjects) std::printf("dataObject: %s\n", EscapeControls(strObject).c_str());
  return 0;
}

int RunWellsCommand(CCliContext& context) {
  CCliStore store(context);
  if (int nResult = store.ConnectOrSay(); nResult != 0) return nResult;
  // Each well's line, then its child lines indented by two blanks.
  for (const CWellTreeEntry& entry : store.Session().WellTree()) {
    std::printf("%s\n", EscapeControls(entry.strText).c_str());
    for (const std::string& strChild : entry.arrChildTexts) std::printf("  %s\n", EscapeControls(strChild).c_str());
  }
  return 0;
}

namespace {

// One item per line, each level indented by two more blanks than its parent.
void PrintDataItem(const CDataTreeNode& node, int nDepth) {
  // "%*s" with an empty string prints nDepth * 2 blanks: depth 2 gives four.
  std::printf("%*s%s\n", nDepth * 2, "", EscapeControls(node.strText).c_str());
  for (const CDataTreeNode& child : node.arrChildren) PrintDataItem(child, nDepth + 1);
}

}  // namespace

int RunTreeCommand(CCliContext& context) {
  CResult<CCliArgs> args = CCliArgs::Parse(context.m_arrArgs, {}, 1, 1);
  if (!args.IsOk()) return CliUsageError("tree", args.Status().Message());
  CCliStore store(context);
  if (int nResult = store.ConnectOrSay(); nResult != 0) return nResult;
  // Wells are found by uid without regard to case, as the window finds them.
  for (const CWellObj& well : store.Session().Wells()) {
    if (!EqualsNoCase(well.uid, context.m_arrArgs[0])) continue;
    CDataTreeLister lister(store.Session());
    CDataTreeNode tree = lister.ListWellData(well);
    PrintDataItem(tree, 0);
    // The tree is printed first, then each listing problem through CliFail; the exit code is the
    // last problem's, or 0 when the listing was complete.
    int nResult = 0;
    for (const CStatus& problem : lister.Problems()) nResult = CliFail("Listing incomplete: " + problem.ToString());
    return nResult;
  }
  std::fprintf(stderr, "The store has no well with uid %s.\n", EscapeControls(context.m_arrArgs[0]).c_str());
  return 1;
}

int RunSetStoreCommand(CCliContext& context) {
  // One or two arguments: the server and, optionally, a CA bundle path.
  CResult<CCliArgs> args = CCliArgs::Parse(context.m_arrArgs, {}, 1, 2);
  if (!args.IsOk()) return CliUsageError("set-store", args.Status().Message());
  const std::string& strServer = context.m_arrArgs[0];
  // The server is parsed only to reject a bad one; the text as given is what gets written.
  CResult<CStoreEndpoint> endpoint = CStoreEndpoint::Parse(strServer);
  if (!endpoint.IsOk()) {
    std::fprintf(stderr, "%s\n", EscapeControls(endpoint.Status().ToString()).c_str());
    return 2;
  }
  CStatus status = context.m_profile.WriteProfileString("Store", "Default Server", strServer);
  // The CA bundle is written only after the server was; with one argument, a CA Bundle entry
  // already in the file stays as it is.
  if (status.IsOk() && context.m_arrArgs.size() == 2)
    status = context.m_profile.WriteProfileString("Store", "CA Bundle", context.m_arrArgs[1]);
  if (!status.IsOk()) {
    std::fprintf(stderr, "%s\n", EscapeControls(status.ToString()).c_str());
    return 1;
  }
  std::printf("Store settings written to %s\n", context.m_profile.Path().c_str());
  return 0;
}

int RunSetEtpCommand(CCliContext& context) {
  CResult<CCliArgs> args = CCliArgs::Parse(context.m_arrArgs, {}, 1, 1);
  if (!args.IsOk()) return CliUsageError("set-etp", args.Status().Message());
  const std::string& strEndpoint = context.m_arrArgs[0];
  // The upgrade request carries the store's login or a bearer token: never over a plain line.
  if (!strEndpoint.empty() && !StartsWithNoCase(strEndpoint, "wss://")) {
    std::fprintf(stderr, "The live-data endpoint must be a wss:// URL (\"\" switches streaming off).\n");
    return 2;
  }
  CStatus status = context.m_profile.WriteProfileString(CLogStreamSettings::kSection, CLogStreamSettings::kEndpointKey,
                                                        strEndpoint);
  if (!status.IsOk()) {
    std::fprintf(stderr, "%s\n", EscapeControls(status.ToString()).c_str());
    return 1;
  }
  std::printf("%s written to %s\n", strEndpoint.empty() ? "Streaming off (the logs are polled):" : "ETP endpoint",
              context.m_profile.Path().c_str());
  return 0;
}
