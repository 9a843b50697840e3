/*
 * Claims a store well's lock and prepares the frozen selection's progress before a well is
 * followed. Claim maps the lock's three outcomes onto its own: a busy lock adds a message naming
 * the holder, and a failed one adds the lock's status. Begin sets the lag, loads each trajectory's
 * mark and saves the lag, returning problems as lines. StartedLine builds the line the transfer
 * log records.
 */
#include "transfer/followstart.h"

#include "common/profile.h"
#include "transfer/transferlog.h"
#include "transfer/updateobject.h"
#include "witsml/wellobj.h"

CFollowStart::CClaimOutcome CFollowStart::Claim(const std::string& strWellUid, const std::string& strUWI) {
  CClaimOutcome outcome;
  CWellLock::CHolder holder;
  switch (m_lock.Acquire(m_profile.Path(), strWellUid, strUWI, &holder)) {
    case CWellLock::EOutcome::Held:
      outcome.eClaim = EClaim::Held;
      break;
    case CWellLock::EOutcome::Busy:
      outcome.eClaim = EClaim::Busy;
      // Acquire fills holder on Busy, so the message can name who holds the lock.
      outcome.strMessage = m_lock.BusyMessage(m_profile.Path(), strWellUid, holder);
      break;
    case CWellLock::EOutcome::Failed:
      outcome.eClaim = EClaim::Failed;
      outcome.strMessage = m_lock.Status().ToString();
      break;
  }
  return outcome;
}

std::vector<std::string> CFollowStart::Begin(CUpdateObject& update, double dLag) {
  std::vector<std::string> arrProblems;
  CFollowProgress& progress = update.m_progress;
  progress.SetLag(dLag);
  // A uid that cannot name a settings section is said once; the passes then refuse to write.
  if (CStatus section = progress.SectionStatus("well settings"); !section.IsOk()) return {section.ToString()};
  // A failed load or save becomes a line and the later steps still run.
  if (CStatus status = progress.LoadTrajectoryMarks(m_profile, update.m_arrTrajectoryUids); !status.IsOk())
    arrProblems.push_back(status.ToString());
  progress.NoteOperatorChoice(m_profile);
  if (CStatus status = progress.SaveLag(m_profile); !status.IsOk()) arrProblems.push_back(status.ToString());
  return arrProblems;
}

std::string CFollowStart::StartedLine(const CWellObj& well, const std::string& strUWI, const std::string& strEvery) {
  return "Started: " + CTransferLog::WellText(well.name, well.uid) + " into database well " + strUWI + ", every " +
         strEvery;
}
