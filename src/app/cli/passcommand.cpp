// quorvel-cli pass --well WELL_UID --uwi UWI --dsn DSN (--selection FILE.wst | --wellbore UID
// [--rig UID] [--trajectory UID]... [--log UID --curve MNEMONIC...]): lists the well's data as the
// window does, ticks what the selection file or the options name, freezes it by the window's
// selection rules with the marks of the settings file, runs exactly one pass against the store
// and the database, prints the pass's report and exits 1 when anything failed (2: bad usage).
#include "passcommand.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "clicontext.h"
#include "clistore.h"
#include "common/textutil.h"
#include "db/databaseconnector.h"
#include "db/dynadatabase.h"
#include "dde/companionlink.h"
#include "ui/cycle/selectionfile.h"
#include "ui/cycle/selectionrules.h"
#include "ui/cycle/updateobject.h"
#include "ui/cycle/updatepass.h"
#include "witsml/datatreelister.h"
#include "witsml/import/sessionstorequery.h"
#include "witsml/import/wellsettings.h"

namespace {

constexpr char kUsage[] =
    "usage: quorvel-cli pass --well WELL_UID --uwi UWI --dsn DSN (--selection FILE.wst | --wellbore UID "
    "[--rig UID] [--trajectory UID]... [--log UID --curve MNEMONIC...])";
constexpr char kDbUserVariable[] = "QUORVEL_DB_USER";
constexpr char kDbPasswordVariable[] = "QUORVEL_DB_PASSWORD";
constexpr char kDefaultDbUser[] = "lithovar";

struct CPassOptions {
  std::string strWell, strUWI, strDSN, strSelection, strWellbore, strRig, strLog;
  std::vector<std::string> arrTrajectories, arrCurves;
};

std::optional<CPassOptions> ParseOptions(const std::vector<std::string>& arrArgs) {
  CPassOptions options;
  for (size_t i = 0; i < arrArgs.size(); ++i) {
    const std::string& strOption = arrArgs[i];
    if (i + 1 >= arrArgs.size()) return std::nullopt;
    const std::string& strValue = arrArgs[++i];
    if (strOption == "--well") options.strWell = strValue;
    else if (strOption == "--uwi") options.strUWI = strValue;
    else if (strOption == "--dsn") options.strDSN = strValue;
    else if (strOption == "--selection") options.strSelection = strValue;
    else if (strOption == "--wellbore") options.strWellbore = strValue;
    else if (strOption == "--rig") options.strRig = strValue;
    else if (strOption == "--log") options.strLog = strValue;
    else if (strOption == "--trajectory") options.arrTrajectories.push_back(strValue);
    else if (strOption == "--curve") options.arrCurves.push_back(strValue);
    else return std::nullopt;
  }
  bool bByOptions = !options.strWellbore.empty();
  if (options.strWell.empty() || options.strUWI.empty() || options.strDSN.empty()) return std::nullopt;
  if (bByOptions == !options.strSelection.empty()) return std::nullopt;  // exactly one way to tick
  if (!options.arrCurves.empty() && options.strLog.empty()) return std::nullopt;
  return options;
}

// Ticks the items the options name under the first wellbore, by kind and uid (curves by
// mnemonic, ignoring case). Fails naming what the store does not list there.
CStatus TickByOptions(const CPassOptions& options, CDataTreeNode& well) {
  if (well.arrChildren.empty() || well.arrChildren.front().strUid != options.strWellbore)
    return CStatus::Error("pass", "the well's first wellbore is not " + options.strWellbore +
                                      " (only the first wellbore is followed)");
  CDataTreeNode& wellbore = well.arrChildren.front();
  wellbore.bTicked = true;
  auto tick = [&](EDataKind eKind, const std::string& strUid) -> CDataTreeNode* {
    for (CDataTreeNode& item : wellbore.arrChildren)
      if (item.eKind == eKind && item.strUid == strUid) {
        item.bTicked = true;
        return &item;
      }
    return nullptr;
  };
  if (!options.strRig.empty() && tick(EDataKind::Rig, options.strRig) == nullptr)
    return CStatus::Error("pass", "no rig " + options.strRig + " under wellbore " + options.strWellbore);
  for (const std::string& strUid : options.arrTrajectories)
    if (tick(EDataKind::Trajectory, strUid) == nullptr)
      return CStatus::Error("pass", "no trajectory " + strUid + " under wellbore " + options.strWellbore);
  if (options.strLog.empty()) return CStatus::Ok();
  CDataTreeNode* pLog = tick(EDataKind::Log, options.strLog);
  if (pLog == nullptr)
    return CStatus::Error("pass", "no depth-indexed log " + options.strLog + " under wellbore " + options.strWellbore);
  for (const std::string& strMnemonic : options.arrCurves) {
    bool bFound = false;
    for (CDataTreeNode& curve : pLog->arrChildren)
      if (EqualsNoCase(curve.strMnemonic, strMnemonic)) curve.bTicked = bFound = true;
    if (!bFound) return CStatus::Error("pass", "no curve " + strMnemonic + " in log " + options.strLog);
  }
  return CStatus::Ok();
}

}  // namespace

int RunPassCommand(CCliContext& context) {
  std::optional<CPassOptions> options = ParseOptions(context.m_arrArgs);
  if (!options) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  std::optional<CSelectionFile> selectionFile;
  if (!options->strSelection.empty()) {
    CResult<CSelectionFile> loaded = CSelectionFile::Load(options->strSelection);
    if (!loaded.IsOk()) return CliFail(loaded.Status().Message());
    selectionFile = std::move(loaded).Value();
  }

  // The store well and its data, as the window lists them.
  CCliStore store(context);
  if (int nResult = store.ConnectOrSay(); nResult != 0) return nResult;
  const CWellObj* pWell = nullptr;
  for (const CWellObj& well : store.Session().Wells())
    if (EqualsNoCase(well.uid, options->strWell)) pWell = &well;
  if (pWell == nullptr) return CliFail("The store has no well with uid " + options->strWell + ".");
  CDataTreeLister lister(store.Session());
  CDataTreeNode tree = lister.ListWellData(*pWell);
  for (const CStatus& problem : lister.Problems()) return CliFail("Listing failed: " + problem.ToString());

  // Ticks, then the window's rules with the marks the settings file keeps for the well.
  if (selectionFile) {
    selectionFile->ApplyTo(tree);
  } else if (CStatus status = TickByOptions(*options, tree); !status.IsOk()) {
    std::fprintf(stderr, "%s\n", status.Message().c_str());
    return 2;
  }
  CResult<CWellSettings> marks = CWellSettings::Read(context.m_profile, pWell->uid);
  if (!marks.IsOk()) return CliFail(marks.Status().ToString());
  CUpdateObject update;
  CSelectionCheck check =
      CSelectionRules::CheckSelection(&tree, pWell, marks.Value().m_dMaxLog, marks.Value().m_dMaxTraj, update);
  if (!check.bUsable) {
    for (const std::string& strMessage : check.arrMessages) std::fprintf(stderr, "%s\n", strMessage.c_str());
    if (check.arrMessages.empty()) std::fprintf(stderr, "The store well has no name or API number; it cannot be followed.\n");
    return 1;
  }

  // The database, as the Connect Database dialog opens it.
  std::string strDbUser = std::getenv(kDbUserVariable) != nullptr ? std::getenv(kDbUserVariable) : kDefaultDbUser;
  std::string strDbPassword =
      CCliContext::ReadSecret(kDbPasswordVariable, "Database password for " + strDbUser + ": ");
  CDatabaseConnector::COpened opened = CDatabaseConnector::Connect(
      context.m_profile, options->strDSN, CDatabaseConnector::ServerTypeOf(options->strDSN), strDbUser, strDbPassword);
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Failed) return CliFail(opened.status.ToString());
  if (opened.eOutcome == CDatabaseConnector::EOutcome::Refused)
    return CliFail(options->strDSN + ": the driver refused the connection");

  // The companion is told under a name of this process; the window program may hold its own.
  CCompanionLink link("QUORVEL-CLI-" + std::to_string(::getpid()));
  CStatus linkStatus = link.InitDdeClient();
  if (!linkStatus.IsOk()) std::fprintf(stderr, "No refresh notice can be sent: %s\n", linkStatus.ToString().c_str());
  CUpdatePass::FNotifier notify = [&](const std::string& strUWI) {
    return linkStatus.IsOk() && link.NotifyCompanion(strUWI);
  };

  CSessionStoreQuery query(store.Session());
  CPassReport report = CUpdatePass(query, *opened.pDatabase, context.m_profile, notify).Run(update, options->strUWI);
  std::printf("Pass for store well %s into database well %s\n", pWell->uid.c_str(), options->strUWI.c_str());
  for (const std::string& strLine : report.Lines()) std::printf("  %s\n", strLine.c_str());
  std::printf("  marks: maxTraj %s, maxLog %s\n", update.m_maxTraj.GetText().c_str(), update.m_maxLog.GetText().c_str());
  return report.HasFailures() ? 1 : 0;
}
