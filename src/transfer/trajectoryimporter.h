// CTrajectoryImporter: one update pass of the trajectory import. For each ticked trajectory it
// asks the store for the stations from where the pass starts on (mdMn; the trajectory's own mark,
// or where its stations in the database end when they end below it), asking again by md range
// while the store caps its answers, replaces the database stations deeper than the start by them
// under the survey's header row (depths in metres, angles in degrees), and moves the mark to the
// deepest station written. Depths are compared at the 2 decimals the table keeps.
// The marks are the followed well's progress (CFollowProgress); the well's "maxTraj" becomes the
// deepest trajectory mark. Between answers it asks the pass's stop check and tells its progress
// (CPassHooks); a trajectory stopped before its stations were written keeps its stations and mark
// as they were, since the answers of a capped trajectory need not come in md order. Nothing is
// shown: what happened comes back as a report. Borrows the store, the database and the settings,
// which must outlive it. One thread: the one that runs the pass.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "transfer/importselection.h"
#include "transfer/passprogress.h"

class CDirSurveySet;
class CDynaDatabase;
class CFollowProgress;
struct CFetched;
class CProfile;
class CStoreQuery;

// What happened to one trajectory in a pass.
struct CTrajectoryResult {
  std::string strUid;
  int nRequests = 0;         // GetFromStore requests sent for it
  int nStationsAdded = 0;    // station rows inserted
  long nStationsDeleted = 0; // station rows removed before inserting (left by an earlier pass)
  double dMark = -1.0;       // its mark after the pass
  CStatus status;            // why it was not imported (nothing written then, or part of it)
  bool bStoppedOnRequest = false;  // the stop check came before its stations were written
  std::vector<std::string> arrLines;  // what the operator should know (where the pass started)
};

struct CTrajectoryImportReport {
  std::vector<CTrajectoryResult> arrTrajectories;  // in tick order
  int nRequests = 0;
  CStatus markStatus;  // writing the marks to the settings file
  bool bStoppedOnRequest = false;  // the stop check ended the trajectories between two answers

  bool AllOk() const;
  // One line per trajectory that failed: "Trajectory <uid>: <reason>".
  std::vector<std::string> ErrorLines() const;
};

class CTrajectoryImporter {
 public:
  CTrajectoryImporter(CStoreQuery& store, CDynaDatabase& database, CProfile& profile)
      : m_store(store), m_database(database), m_profile(profile) {}

  // The stop check asked before every answer after a pass's first, and the progress told after
  // every answer; none by default.
  void SetHooks(CPassHooks hooks) { m_hooks = std::move(hooks); }

  // One pass over selection.arrTrajectoryUids into the survey tables of database well strUWI,
  // each from its own mark in progress; the well's trajectory mark then becomes the deepest
  // trajectory mark (unchanged when none lies above it) and is written as "maxTraj".
  CTrajectoryImportReport ImportTrajectories(const CImportSelection& selection, const std::string& strUWI,
                                             CFollowProgress& progress);

 private:
  void ImportOne(const CImportSelection& selection, const std::string& strUWI, CFollowProgress& progress,
                 CTrajectoryResult& result);
  // Where the pass starts for the trajectory of result (metres): its mark, or where the survey's
  // stations in the database end when they end below it, unless the operator chose the mark.
  CResult<double> StartOf(const std::string& strUWI, const CFollowProgress& progress, CTrajectoryResult& result);
  // The stations deeper than dStart, asked from dStart on (the whole trajectory when nothing was
  // fetched) and again by md range while the store caps its answers. Fails on a store error or a
  // unit that cannot be converted; what was fetched until then is not written.
  // Ends early, with bStopped set and Ok, when the stop check says so between two answers.
  CStatus FetchStations(const CImportSelection& selection, const std::string& strUid, double dStart,
                        CFetched& fetched, int& nRequests, bool& bStopped);
  // Replaces the stations deeper than dStart by the fetched ones under the survey's header row.
  CStatus WriteStations(const std::string& strUWI, const std::string& strUid, double dStart, const CFetched& fetched,
                        CTrajectoryResult& result);
  // The survey's header row, made when missing, open for editing with the fetched header values.
  CStatus OpenSurveyHeader(const std::string& strUWI, const std::string& strUid, const CFetched& fetched,
                           CDirSurveySet& header);

  CStoreQuery& m_store;
  CDynaDatabase& m_database;
  CProfile& m_profile;
  CPassHooks m_hooks;
  bool m_bAnswered = false;  // an answer came in this pass: the stop check may end it from now on
};
