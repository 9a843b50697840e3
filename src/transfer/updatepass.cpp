/*
 * Runs one update pass and describes it. Run builds the importers' selection from the frozen
 * CUpdateObject, looks up the database well, then runs the wellbore, rig, trajectory and log
 * imports in that order. It checks the stop hook before each step, sums their request counts, and
 * asks the notifier only if an import ran. CPassReport turns the step reports into failure
 * messages, typed entries, log lines and one summary line. Lines and SummaryLine both build on
 * FailureMessages, so each failure is worded and counted the same way everywhere.
 */
#include "transfer/updatepass.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/numberrules.h"
#include "transfer/updateobject.h"
#include "witsml/wellobj.h"

namespace {

// A step adds its status text only when it failed; a step that succeeded adds nothing.
void AddStepFailure(const CWellStepReport& step, std::vector<std::string>& arrMessages) {
  if (!step.status.IsOk()) arrMessages.push_back(step.status.ToString());
}

}  // namespace

bool CPassReport::HasFailures() const {
  return bStoppedAtLookUp || !FailureMessages().empty();
}

std::vector<std::string> CPassReport::FailureMessages() const {
  std::vector<std::string> arrMessages;
  // When the lookup ended the pass, its own lines and its status are the only failures, because
  // the later steps never ran and their reports still hold their defaults.
  if (bStoppedAtLookUp) {
    arrMessages.insert(arrMessages.end(), lookUp.arrLines.begin(), lookUp.arrLines.end());
    AddStepFailure(lookUp, arrMessages);
    return arrMessages;
  }
  AddStepFailure(lookUp, arrMessages);
  AddStepFailure(wellbore, arrMessages);
  AddStepFailure(rig, arrMessages);
  for (const std::string& strLine : trajectories.ErrorLines()) arrMessages.push_back(strLine);
  // A curve whose samples could not be written ends the log step with that same failure: it is
  // said once, on the curve's line.
  bool bSaidByCurve = std::any_of(log.arrCurves.begin(), log.arrCurves.end(), [this](const CCurveImportResult& curve) {
    return !curve.status.IsOk() && curve.status.ToString() == log.status.ToString();
  });
  if (!log.status.IsOk() && !bSaidByCurve) arrMessages.push_back(log.status.ToString());
  for (const CCurveImportResult& curve : log.arrCurves)
    if (!curve.status.IsOk()) arrMessages.push_back("Curve " + curve.strMnemonic + ": " + curve.status.ToString());
  return arrMessages;
}

std::vector<CPassReportLine> CPassReport::Entries() const {
  using EKind = CPassReportLine::EKind;
  std::vector<CPassReportLine> arrEntries;
  auto add = [&](EKind eKind, std::string strText) { arrEntries.push_back({eKind, std::move(strText)}); };
  // A stopped lookup gives only the missing-well line here, followed by the failures and totals
  // below, with no trajectory or curve lines.
  if (bStoppedAtLookUp) {
    add(EKind::Detail, "Pass for well " + strUWI + " stopped: the database well is missing.");
  } else {
    for (const CTrajectoryResult& result : trajectories.arrTrajectories) {
      add(EKind::Detail, "Trajectory " + result.strUid + ": " + std::to_string(result.nStationsAdded) +
                             " stations added, " + std::to_string(result.nStationsDeleted) + " replaced, mark " +
                             CFollowProgress::Text(result.dMark) +
                             (result.status.IsOk() ? "" : ", failed: " + result.status.ToString()));
      // What the trajectory import says beside its counts (a survey that holds less than its mark).
      for (const std::string& strLine : result.arrLines) add(EKind::Warning, strLine);
    }
    if (!strStreamedLog.empty()) add(EKind::Detail, "log " + strStreamedLog + " is streamed live: the pass leaves it out");
    for (const CCurveImportResult& curve : log.arrCurves)
      add(EKind::Detail, "Curve " + curve.strMnemonic + ": " + std::to_string(curve.nSamplesWritten) +
                             " samples written" + (curve.status.IsOk() ? "" : ", failed: " + curve.status.ToString()));
    if (log.nRowsSkipped > 0)
      add(EKind::Warning, std::to_string(log.nRowsSkipped) + " log rows skipped (no numeric index)");
    // What the log import says beside its counts is data it could not take as asked.
    for (const std::string& strLine : log.arrLines) add(EKind::Warning, strLine);
  }
  // Failures follow the details and warnings. Only one stop line is added: the log's stop is
  // preferred, then the trajectories', then a stop between steps.
  for (const std::string& strFailure : FailureMessages()) add(EKind::Failure, strFailure);
  if (log.bStoppedOnRequest)
    add(EKind::Detail, "Pass stopped on request between two pages of the log; the pages written are kept.");
  else if (trajectories.bStoppedOnRequest)
    add(EKind::Detail, "Pass stopped on request while a trajectory was asked for; its stations are as they were.");
  else if (bStoppedOnRequest)
    add(EKind::Detail, "Pass stopped on request between two steps.");
  char szTime[32];
  std::snprintf(szTime, sizeof szTime, "%.1f", dSeconds);
  add(EKind::Detail, std::to_string(nRequests) + " store requests, " + szTime + " s" +
                         (bStoppedAtLookUp ? "" : bNoticeSent ? ", companion told" : ", companion not reached"));
  return arrEntries;
}

std::vector<std::string> CPassReport::Lines() const {
  std::vector<std::string> arrLines;
  for (const CPassReportLine& entry : Entries())
    arrLines.push_back((entry.eKind == CPassReportLine::EKind::Failure ? "Failed: " : "") + entry.strText);
  return arrLines;
}

namespace {

// "2 new gaps (GR 2510.00-2530.50 m, RHOB 2512.00-2530.50 m), " naming the first few; nothing
// without gaps, so the usual line stays as it was.
std::string NewGapsText(const std::vector<CNewGap>& arrGaps) {
  // Example: five gaps name the first three and end with ", and 2 more".
  constexpr size_t kNamed = 3;
  if (arrGaps.empty()) return "";
  std::string strText = std::to_string(arrGaps.size()) + (arrGaps.size() == 1 ? " new gap (" : " new gaps (");
  // A depth that FixedText cannot format is left as empty text.
  for (size_t n = 0; n < arrGaps.size() && n < kNamed; ++n)
    strText += (n == 0 ? "" : ", ") + arrGaps[n].strMnemonic + " " +
               CNumberRules::FixedText(arrGaps[n].dFrom, 2).value_or("") + "-" +
               CNumberRules::FixedText(arrGaps[n].dTo, 2).value_or("") + " m";
  if (arrGaps.size() > kNamed) strText += ", and " + std::to_string(arrGaps.size() - kNamed) + " more";
  return strText + "), ";
}

}  // namespace

std::string CPassReport::SummaryLine() const {
  char szTime[32];
  std::snprintf(szTime, sizeof szTime, "%.1f", dSeconds);
  // The failure count is the size of FailureMessages, the same list the window shows.
  std::string strTail = std::to_string(FailureMessages().size()) + " failures, " + std::to_string(nRequests) +
                        " store requests, " + szTime + " s" + (bStoppedOnRequest ? ", stopped on request" : "");
  if (bStoppedAtLookUp) return strUWI + ": stopped, the database well is missing; " + strTail;
  long long nStations = 0;
  // Station and sample counts are summed across all trajectories and curves into long long totals.
  for (const CTrajectoryResult& result : trajectories.arrTrajectories) nStations += result.nStationsAdded;
  long long nSamples = 0;
  for (const CCurveImportResult& curve : log.arrCurves) nSamples += curve.nSamplesWritten;
  return strUWI + ": " + std::to_string(nStations) + " stations added, " + std::to_string(nSamples) +
         " samples written, " + std::to_string(log.nRowsSkipped) + " rows skipped, " + NewGapsText(log.arrNewGaps) +
         strTail;
}

CImportSelection CUpdatePass::SelectionOf(const CUpdateObject& update) {
  CImportSelection selection;
  // Without a store well, the selection's well uid stays empty.
  if (update.m_pWell != nullptr) selection.strWellUid = update.m_pWell->uid;
  selection.strWellboreUid = update.m_strWellboreUid;
  selection.strRigUid = update.m_strRigUid;
  selection.arrTrajectoryUids = update.m_arrTrajectoryUids;
  selection.strLogUid = update.m_strLogUid;
  for (const CCurveSelection& curve : update.m_arrCurves)
    selection.arrCurves.push_back(CCurveRef{curve.strMnemonic, curve.strUid, !curve.strUid.empty()});
  return selection;
}

CPassReport CUpdatePass::Run(CUpdateObject& update, const std::string& strUWI) {
  auto tStart = std::chrono::steady_clock::now();
  CPassReport report;
  report.strUWI = strUWI;
  CImportSelection selection = SelectionOf(update);

  // The stop flag latches: after one true answer, every later check returns true even if the hook
  // would then answer false.
  auto stopHere = [&] {
    if (m_shouldStop && m_shouldStop()) report.bStoppedOnRequest = true;
    return report.bStoppedOnRequest;
  };
  const CPassHooks hooks{m_shouldStop, m_progress};
  CWellImporter wellSteps(m_store, m_database);
  // An empty CWellObj is passed when no store well is set, since LookUpWell takes a reference.
  CWellObj noWell;
  if (!stopHere()) {
    report.lookUp = wellSteps.LookUpWell(selection, update.m_pWell != nullptr ? *update.m_pWell : noWell, strUWI);
    report.nRequests += report.lookUp.nRequests;
  }
  // If the pass stopped before the lookup, the else-if test skips every import.
  if (report.lookUp.bStopPass) {
    report.bStoppedAtLookUp = true;
  } else if (!report.bStoppedOnRequest) {
    // The imports sit in an array so one loop can check for a stop before each and run them in
    // order. A failing import only records its status in the report, so the loop goes on to the
    // next.
    const std::function<void()> arrImports[] = {
        [&] { report.wellbore = wellSteps.ImportWellbore(selection, strUWI); },
        [&] { report.rig = wellSteps.ImportRig(selection, strUWI); },
        [&] {
          CTrajectoryImporter importer(m_store, m_database, m_profile);
          importer.SetHooks(hooks);
          report.trajectories = importer.ImportTrajectories(selection, strUWI, update.m_progress);
        },
        [&] {
          // A streamed log is written by its stream, which keeps its own progress: the pass only
          // says so.
          if (m_bLogStreamed) {
            report.strStreamedLog = selection.strLogUid;
            return;
          }
          CLogImporter importer(m_store, m_database, m_profile);
          importer.SetHooks(hooks);
          report.log = importer.ImportLogCurves(selection, strUWI, update.m_progress);
        },
    };
    bool bImported = false;
    for (const std::function<void()>& import : arrImports) {
      if (stopHere()) break;
      import();
      bImported = true;
    }
    // An importer that stopped between pages sets only its own flag; copying it up here makes the
    // summary say "stopped on request".
    if (report.trajectories.bStoppedOnRequest || report.log.bStoppedOnRequest) report.bStoppedOnRequest = true;
    report.nRequests += report.wellbore.nRequests + report.rig.nRequests + report.trajectories.nRequests +
                        report.log.nRequests;
    // The notifier is asked only when at least one import ran, even if that import failed; without
    // a notifier, bNoticeSent stays false.
    if (bImported) report.bNoticeSent = m_notify ? m_notify(strUWI) : false;
  }
  // steady_clock measures the duration, so a change to the wall clock during the pass cannot skew
  // dSeconds.
  report.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
  return report;
}
