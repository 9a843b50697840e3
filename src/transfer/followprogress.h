// CFollowProgress: how far a followed well got, held in one place for as long as the well is
// followed: the log mark (in the log's index unit), the mark of each ticked trajectory, the well's
// trajectory mark (the deepest of them, which the window shows), and the data lag depth. A mark is
// the exact index or md of the last row written, never rounded: a mark rounded down would fetch
// that row again on every pass, one rounded up would skip the rows just after it. It is
// filled once when the well is frozen (the two well marks as the operator's fields give them, each
// trajectory's own mark and the lag from the settings file), handed to the importers, which move a
// mark only after the database took the rows, and saved through one formatter in the settings
// section named by the store well's uid: "maxLog", "maxTraj", "maxTraj:" + trajectory uid and "BHA".
// A uid that cannot name a section is refused before anything is read or written. Plain value,
// owned by the frozen selection (CUpdateObject); the settings file belongs to the caller. One thread
// at a time, as its CUpdateObject (a streamed log works on a copy of its own).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/status.h"
#include "transfer/blockmemo.h"
#include "transfer/newgapfinder.h"

class CProfile;

class CFollowProgress {
 public:
  static constexpr double kNothingFetched = -1.0;
  static constexpr char kTrajectoryKeyPrefix[] = "maxTraj:";

  // A mark or the lag as it is kept: the value itself (one that is no number: -1).
  static double Kept(double dValue);
  // The one text form of a mark or the lag, in the settings file and wherever it is shown: two
  // decimals when they say the value exactly ("1234.50", "-1.00"), else the shortest text that
  // reads back as the same number ("3535.02001953125").
  static std::string Text(double dValue);
  // The settings key of a trajectory's own mark.
  static std::string TrajectoryKey(const std::string& strTrajectoryUid) { return kTrajectoryKeyPrefix + strTrajectoryUid; }

  CFollowProgress() = default;

  // Starts over for store well strWellUid: the log and trajectory marks as given (rounded), no
  // trajectory marks of its own yet, the default lag.
  void Reset(const std::string& strWellUid, double dLogMark, double dTrajectoryMark);
  void SetLag(double dLag) { m_dLag = Kept(dLag); }
  // Each trajectory's own mark from the settings file (-1 when the key is missing: that
  // trajectory starts over), by its uid without surrounding blanks. Fails, reading nothing, when
  // the well uid cannot name a section.
  CStatus LoadTrajectoryMarks(const CProfile& profile, const std::vector<std::string>& arrTrajectoryUids);
  // Compares the two well marks with the ones the settings file keeps: a mark the operator
  // changed (typed in the window) is the operator's choice for this run, and decides where the
  // next pass starts for everything it covers (the log, or every trajectory), -1 meaning
  // everything and a depth meaning from there. Unchanged marks are only where to start looking:
  // a target that holds less than its mark says is filled from what it holds. Call after
  // LoadTrajectoryMarks.
  void NoteOperatorChoice(const CProfile& profile);
  bool LogMarkChosen() const { return m_bLogMarkChosen; }
  bool TrajectoryMarkChosen() const { return m_bTrajectoryMarkChosen; }

  const std::string& WellUid() const { return m_strWellUid; }
  // Whether the well's settings section can be read and written; the importers refuse to write
  // rows whose progress could not be kept.
  CStatus SectionStatus(const char* pszContext) const;
  double LogMark() const { return m_dLogMark; }
  double TrajectoryMark() const { return m_dTrajectoryMark; }
  double Lag() const { return m_dLag; }
  // A trajectory's own mark; -1 for one that has none.
  double TrajectoryMarkOf(const std::string& strTrajectoryUid) const;

  // Each moves a mark (rounded) and then saves it; call them only after the database took the
  // rows the mark stands for. A failure to save leaves the mark moved here: the next pass of this
  // run goes on from it, and a later run asks again from the saved one.
  CStatus SaveLogMark(CProfile& profile, double dLast);
  CStatus SaveTrajectoryMark(CProfile& profile, const std::string& strTrajectoryUid, double dLast);
  // The well's trajectory mark becomes the deepest trajectory mark (it never moves back) and is
  // saved, also when unchanged, as the window shows it from there.
  CStatus SaveWellTrajectoryMark(CProfile& profile);
  CStatus SaveLag(CProfile& profile) const;

  // What the passes of this run last found in the curve blocks of the target (never saved).
  CBlockMemo& Blocks() { return m_blocks; }
  // Where each curve's values last stood, to tell the gaps new samples open (never saved).
  CNewGapFinder& Gaps() { return m_gaps; }

 private:
  CStatus Save(CProfile& profile, const std::string& strKey, double dValue) const;

  std::string m_strWellUid;
  double m_dLogMark = 0.0;
  double m_dTrajectoryMark = kNothingFetched;
  double m_dLag = 20.0;
  bool m_bLogMarkChosen = false;
  bool m_bTrajectoryMarkChosen = false;
  std::map<std::string, double> m_trajectoryMarks;
  CBlockMemo m_blocks;
  CNewGapFinder m_gaps;
};
