// CPassProgress: where a running pass stands, told by the importers after every page an answer
// brought (a log's rows written so far and the index reached, against the end index the pass is
// heading for; a trajectory's stations fetched so far). CPassHooks carries the two things a front
// end hands a pass: the stop check asked between pages and the progress it is told. Plain values;
// the hooks are called on the thread that runs the pass, so a front end on another thread (the
// window) passes the progress on to its own thread itself.
#pragma once

#include <functional>
#include <string>

struct CPassProgress {
  enum class EObject { Log, Trajectory };
  EObject eObject = EObject::Log;
  std::string strUid;
  long long nCount = 0;          // log: rows received so far; trajectory: stations fetched so far
  std::string strIndexReached;   // log: the last index written, as the store wrote it
  std::string strEndIndex;       // log: the end index the pass heads for ("" when the headers give none)
  std::string strIndexUnit;      // log: the unit of both indexes ("" when unknown)

  // One line, the same in the window's status line and quorvel-cli's progress lines:
  // "log L-1: 30000 rows, index 3000.5 of 6000 m" or "trajectory T-1: 120 stations".
  std::string Text() const {
    if (eObject == EObject::Trajectory) return "trajectory " + strUid + ": " + std::to_string(nCount) + " stations";
    std::string strText = "log " + strUid + ": " + std::to_string(nCount) + " rows";
    if (!strIndexReached.empty()) strText += ", index " + strIndexReached;
    if (!strEndIndex.empty()) strText += " of " + strEndIndex;
    if (!strIndexUnit.empty() && !strIndexReached.empty()) strText += " " + strIndexUnit;
    return strText;
  }
};

struct CPassHooks {
  // Asked between pages, never inside a database write: true ends the import there, keeping
  // every page written and the mark that goes with it.
  std::function<bool()> shouldStop;
  // Told after every page.
  std::function<void(const CPassProgress&)> onProgress;

  bool ShouldStop() const { return shouldStop && shouldStop(); }
  void Tell(const CPassProgress& progress) const {
    if (onProgress) onProgress(progress);
  }
};
