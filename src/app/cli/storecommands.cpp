#include "storecommands.h"

#include <cstdio>
#include <memory>

#include "clicontext.h"
#include "common/textutil.h"
#include "witsml/datatreelister.h"
#include "witsml/datatreenode.h"
#include "witsml/curltransport.h"
#include "witsml/storeendpoint.h"
#include "witsml/storesession.h"

namespace {

constexpr char kPasswordVariable[] = "QUORVEL_STORE_PASSWORD";

// A store session as the window would have it after the operator typed the fields.
class CCliStore {
 public:
  explicit CCliStore(CCliContext& context)
      : m_settings(context.StoreSettings()),
        m_log(m_settings.strTransportLogPath),
        m_transport(m_settings),
        m_session(m_transport, m_settings, context.m_messages, m_log),
        m_context(context) {
    if (!context.m_strServer.empty()) m_session.m_strServer = context.m_strServer;
    m_session.m_strUserID = context.m_strUser;
    if (!context.m_strUser.empty())
      m_session.m_strPassword = CCliContext::ReadSecret(
          kPasswordVariable, "Store password for " + context.m_strUser + ": ");
  }

  CStoreSession& Session() { return m_session; }
  // Whatever went wrong was already said on standard error; this makes it the exit code.
  int ExitCode() const { return (m_context.m_messages.Count() > 0 || m_log.Count() > 0) ? 1 : 0; }

 private:
  CStoreSettings m_settings;
  CCliTransportLog m_log;
  CCurlTransport m_transport;
  CStoreSession m_session;
  CCliContext& m_context;
};

}  // namespace

int RunVersionCommand(CCliContext& context) {
  CCliStore store(context);
  EVersionCheck eCheck = store.Session().CheckVersion();
  if (eCheck == EVersionCheck::Missing) return 1;
  std::printf("%s\n", store.Session().Version().c_str());
  return eCheck == EVersionCheck::Accepted ? store.ExitCode() : 1;
}

int RunCapCommand(CCliContext& context) {
  CCliStore store(context);
  store.Session().ReadStoreCapabilities();
  const CCapServerObj& capabilities = store.Session().Capabilities();
  std::printf("name: %s\nemail: %s\nphone: %s\ndescription: %s\nvendor: %s\nversion: %s\n"
              "schemaVersion: %s\n",
              capabilities.name.c_str(), capabilities.email.c_str(), capabilities.phone.c_str(),
              capabilities.description.c_str(), capabilities.vendor.c_str(),
              capabilities.version.c_str(), capabilities.schemaVersion.c_str());
  for (const std::string& strObject : capabilities.dataObjects) std::printf("dataObject: %s\n", strObject.c_str());
  if (capabilities.dataObjects.empty() && capabilities.name.empty()) {
    std::fprintf(stderr, "The store's answer held no capabilities.\n");
    return 1;
  }
  return store.ExitCode();
}

int RunWellsCommand(CCliContext& context) {
  CCliStore store(context);
  if (store.Session().Connect() != EConnectResult::WellsListed) return 1;
  for (const CWellTreeEntry& entry : store.Session().WellTree()) {
    std::printf("%s\n", entry.strText.c_str());
    for (const std::string& strChild : entry.arrChildTexts) std::printf("  %s\n", strChild.c_str());
  }
  return store.ExitCode();
}

namespace {

// One item per line, each level indented by two more blanks than its parent.
void PrintDataItem(const CDataTreeNode& node, int nDepth) {
  std::printf("%*s%s\n", nDepth * 2, "", node.strText.c_str());
  for (const CDataTreeNode& child : node.arrChildren) PrintDataItem(child, nDepth + 1);
}

}  // namespace

int RunTreeCommand(CCliContext& context) {
  if (context.m_arrArgs.size() != 1) {
    std::fprintf(stderr, "tree needs the uid of one store well.\n");
    return 2;
  }
  CCliStore store(context);
  if (store.Session().Connect() != EConnectResult::WellsListed) return 1;
  // Wells are found by uid without regard to case, as the window finds them.
  for (const CWellObj& well : store.Session().Wells()) {
    if (!EqualsNoCase(well.uid, context.m_arrArgs[0])) continue;
    CDataTreeLister lister(store.Session());
    PrintDataItem(lister.ListWellData(well), 0);
    return store.ExitCode();
  }
  std::fprintf(stderr, "The store has no well with uid %s.\n", context.m_arrArgs[0].c_str());
  return 1;
}

int RunSetStoreCommand(CCliContext& context) {
  if (context.m_arrArgs.empty() || context.m_arrArgs.size() > 2) {
    std::fprintf(stderr, "set-store needs a server and, optionally, a CA bundle file.\n");
    return 2;
  }
  const std::string& strServer = context.m_arrArgs[0];
  CResult<CStoreEndpoint> endpoint = CStoreEndpoint::Parse(strServer);
  if (!endpoint.IsOk()) {
    std::fprintf(stderr, "%s\n", endpoint.Status().ToString().c_str());
    return 2;
  }
  CStatus status = context.m_profile.WriteProfileString("Store", "Default Server", strServer);
  if (status.IsOk() && context.m_arrArgs.size() == 2)
    status = context.m_profile.WriteProfileString("Store", "CA Bundle", context.m_arrArgs[1]);
  if (!status.IsOk()) {
    std::fprintf(stderr, "%s\n", status.ToString().c_str());
    return 1;
  }
  std::printf("Store settings written to %s\n", context.m_profile.Path().c_str());
  return 0;
}
