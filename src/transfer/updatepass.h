// CUpdatePass: one pass of the update cycle, the same for the window and quorvel-cli: the well
// lookup, the wellbore and the rig, every ticked trajectory, the ticked log's curves, and then the
// refresh notice to the companion application, in that order. A missing database well ends the
// pass before any import; a failing import is reported and the others still run. The marks of the
// frozen selection advance as the imports write. Nothing is shown: the pass returns a report,
// which the window turns into its message boxes and quorvel-cli prints. Borrows the store, the
// database, the settings file and the notice, which must outlive it. One thread runs a pass
// (quorvel-cli's main thread, the window's pass thread), and the hooks are called on it; nothing
// else may use the store session, the database connection or the settings file meanwhile.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "transfer/importselection.h"
#include "transfer/logimporter.h"
#include "transfer/passprogress.h"
#include "transfer/trajectoryimporter.h"
#include "transfer/wellimporter.h"

class CDynaDatabase;
class CProfile;
class CStoreQuery;
class CUpdateObject;

// One line of a pass's report and what kind of news it is: a detail of what was done, a warning
// (data the pass could not take as asked: a curve missing from the store's answer, rows or values
// skipped, an assumed unit), or a failure.
struct CPassReportLine {
  enum class EKind { Detail, Warning, Failure };
  EKind eKind = EKind::Detail;
  std::string strText;  // without a "Failed: " or "warning: " mark
};

// What one pass did and what went wrong, as values.
struct CPassReport {
  std::string strUWI;
  bool bStoppedAtLookUp = false;  // the database well is missing: nothing was imported
  CWellStepReport lookUp;
  CWellStepReport wellbore;
  CWellStepReport rig;
  CTrajectoryImportReport trajectories;
  CLogImportReport log;
  std::string strStreamedLog;  // the log its stream writes, which the pass left out ("" when polled)
  bool bNoticeSent = false;
  bool bStoppedOnRequest = false;  // the stop check ended the pass between two steps or pages
  int nRequests = 0;
  double dSeconds = 0;

  // Whether anything failed (a stopped pass counts).
  bool HasFailures() const;
  // The failures in the order they happened, each as the operator reads it: the texts the window
  // shows one message box each ("Well X not found", a trajectory's or the log's database error).
  std::vector<std::string> FailureMessages() const;
  // The whole pass as lines for a log: what was added per trajectory and curve, rows skipped and
  // why, failures, requests and time. Each line is one of Entries(), a failure marked "Failed: ".
  std::vector<std::string> Lines() const;
  // The same lines with their kinds, for a front end that sends warnings and failures elsewhere
  // than the details (quorvel-cli sync: standard error).
  std::vector<CPassReportLine> Entries() const;
  // The pass in one line, for a transfer log and quorvel-cli sync: the database well, stations
  // and samples added, rows skipped, failures, requests and time ("15/9-F-11: 3 stations added,
  // 120 samples written, 0 rows skipped, 0 failures, 7 store requests, 0.4 s"); gaps the samples
  // opened come after the rows skipped ("1 new gap (GR 2510.00-2530.50 m), ") when there are any.
  std::string SummaryLine() const;
};

class CUpdatePass {
 public:
  // Tells the companion application that the database well has new data; true when delivered.
  using FNotifier = std::function<bool(const std::string& strUWI)>;

  CUpdatePass(CStoreQuery& store, CDynaDatabase& database, CProfile& profile, FNotifier notify)
      : m_store(store), m_database(database), m_profile(profile), m_notify(std::move(notify)) {}

  // Asked before each step of a pass (the lookup, wellbore, rig, trajectories, log) and between
  // the pages of the trajectory and log imports, never inside a database write: true ends the
  // pass there. What was written keeps its rows and marks (each page is written before its mark;
  // a trajectory stopped before its stations were written keeps the ones it had), and the
  // companion is still told when an import ran. quorvel-cli sync stops this way on TERM, the
  // window on Stop; none by default.
  using FShouldStop = std::function<bool()>;
  void SetStopCheck(FShouldStop shouldStop) { m_shouldStop = std::move(shouldStop); }
  // Told after every page of the trajectory and log imports; none by default.
  using FProgress = std::function<void(const CPassProgress&)>;
  void SetProgress(FProgress progress) { m_progress = std::move(progress); }

  // While the log is streamed (CLogStreamRunner), the pass leaves the log out: the wellbore, rig
  // and trajectories still come by the pass, and a line says the log is streamed. Off by default.
  void SetLogStreamed(bool bStreamed) { m_bLogStreamed = bStreamed; }

  // One pass for the frozen selection into database well strUWI; update's marks advance.
  CPassReport Run(CUpdateObject& update, const std::string& strUWI);

  // The importers' view of a frozen selection: identities only.
  static CImportSelection SelectionOf(const CUpdateObject& update);

 private:
  CStoreQuery& m_store;
  CDynaDatabase& m_database;
  CProfile& m_profile;
  FNotifier m_notify;
  FShouldStop m_shouldStop;
  FProgress m_progress;
  bool m_bLogStreamed = false;
};
