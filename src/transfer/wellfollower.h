// CWellFollower: follows one store well into one database well, the same for the window and
// quorvel-cli sync. It holds the store well's lock, the frozen selection with its one progress
// (the marks and the lag), and the log's stream when there is one, and it alone decides who
// writes the log at any moment: the stream while it is live, the update pass otherwise. When the
// stream ends (refused, stopped) its mark is taken over into the progress before a pass polls the
// log again, so the pass goes on exactly where the stream got; the front ends never read or save
// the progress behind its back.
//
// What the front end brings: when passes fall due (the window's timer, sync's rounds), the
// store session and database connection a pass uses, where a pass runs (FRunPass: the window runs
// it on a thread of its own and serves its events meanwhile), and where the lines go (the log
// pane, the terminal, the transfer log). What comes back are values: claim outcomes, lines, pass
// reports, the stream's news.
//
// Owned by its front end. One thread (the front end's) calls every method. During RunPass the
// pass's work may run on another thread (FRunPass); meanwhile the front end may still take the
// stream's news, stop the stream and read the marks and states, but nothing else.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "transfer/followstart.h"
#include "transfer/logstreamplan.h"
#include "transfer/logstreamfeed.h"
#include "transfer/updateobject.h"
#include "transfer/updatepass.h"
#include "transfer/welllock.h"

class CDynaDatabase;
class CProfile;
class CStoreQuery;

class CWellFollower {
 public:
  // Keeps the store well's marks in profile, which must outlive it.
  explicit CWellFollower(CProfile& profile);
  ~CWellFollower();  // ends the following (End)
  CWellFollower(const CWellFollower&) = delete;
  CWellFollower& operator=(const CWellFollower&) = delete;

  // ---- Starting ----

  // Takes the lock of store well strWellUid for database well strUWI; Busy names who holds it.
  // Release gives it back.
  CFollowStart::CClaimOutcome Claim(const std::string& strWellUid, const std::string& strUWI);
  // Begins following update (a frozen selection; this keeps a copy, so the front end may freeze
  // another meanwhile) into the claimed database well: its progress is completed (each
  // trajectory's own mark, the lag dLag) and the lag written. What could not be read or written
  // comes back as lines; it never refuses: the passes report the same failures where they matter.
  // REQUIRES: claimed, not following.
  std::vector<std::string> Begin(const CUpdateObject& update, double dLag);
  // Ends the following: stops the stream (its last news is dropped; take it with StopStream
  // first), releases the lock. What was written stays, with its marks. REQUIRES: no pass runs.
  void End();
  // Releases a lock claimed without Begin (Start refused after the claim).
  void Release();

  bool IsFollowing() const { return m_bFollowing; }
  // The frozen selection being followed. REQUIRES: IsFollowing().
  const CUpdateObject& Update() const { return m_update; }
  const std::string& UWI() const { return m_strUWI; }
  // "well NAME (UID)", as every line about this well names it.
  std::string WellText() const;
  // Where the log and the trajectories have got, as the front end shows them: the log's mark is
  // the stream's while it writes the log.
  double LogMark() const;
  double TrajectoryMark() const { return m_update.m_progress.TrajectoryMark(); }

  // ---- The log's stream ----

  enum class EStreamStart {
    NotWanted,  // no endpoint, or no ticked log: the passes poll it and nothing is said
    Started,
    Polled,         // it cannot stream; strLine says why, and the passes poll it
    PolledForNow,   // not now (the store did not answer, the database was not reached): try again later
  };
  struct CStreamStart {
    EStreamStart eStart = EStreamStart::NotWanted;
    std::string strLine;  // the warning to show when polled ("" otherwise)
  };
  // The connection the stream writes through (never the passes'), opened when the stream is about
  // to start; it must outlive the stream. Its failure is the reason the log is polled.
  using FOpenDatabase = std::function<CResult<CDynaDatabase*>()>;
  // Starts streaming the frozen log when plan names an endpoint. The log header is read through
  // store first (the store's null values), so only while no pass uses store. fnWake is called on
  // the stream's thread after each event, so a window can post TakeStreamNews. bTryAgainLater:
  // the front end tries again later after PolledForNow (sync's next round), which the line says.
  // REQUIRES: IsFollowing(), no stream yet.
  CStreamStart StartStream(const CResult<CLogStreamPlan>& plan, CStoreQuery& store, const FOpenDatabase& openDatabase,
                           bool bTryAgainLater, std::function<void()> fnWake = {});
  // Whether the log comes by the stream now (the passes leave it out).
  bool IsStreaming() const { return m_pStream != nullptr && m_pStream->IsStreaming(); }
  // The stream, for its state and the time of its last row; null when none.
  const CLogStreamFeed* Stream() const { return m_pStream.get(); }
  // What the stream did since the last look (CLogStreamFeed::TakeNews). A stream that has ended
  // hands the log back to the passes here, its mark taken over (after the pass, when one runs).
  CLogStreamFeed::CNews TakeStreamNews(std::chrono::system_clock::time_point tNow,
                                     std::chrono::steady_clock::time_point tSteadyNow);
  // Stops the stream (what it wrote stays) and returns its last news; the log is polled again
  // from where the stream got. Nothing when there is no stream.
  CLogStreamFeed::CNews StopStream();

  // ---- Passes ----

  // Runs work to its end: in place, or on a thread of the front end's while it serves its events.
  using FRunPass = std::function<void(const std::function<void()>& work)>;
  struct CPassSetup {
    CStoreQuery& store;
    CDynaDatabase& database;
    CUpdatePass::FNotifier notify;
    CUpdatePass::FShouldStop shouldStop;  // none: never stopped early
    CUpdatePass::FProgress progress;      // none: not told
    FRunPass run;                         // none: in place
  };
  // One update pass of the frozen selection into the database well: the log is left out while it
  // streams, and polled from the stream's mark once the stream has ended. An empty report, doing
  // nothing, when a pass runs already. REQUIRES: IsFollowing().
  CPassReport RunPass(const CPassSetup& setup);
  bool IsPassRunning() const { return m_bPassRunning; }

 private:
  // The stream writes its own copy of the progress and saves the log mark as it goes; once the
  // stream has ended and no pass uses the progress, the mark it saved becomes the progress's.
  void TakeOverStreamMark();

  CProfile& m_profile;
  CWellLock m_lock;
  CUpdateObject m_update;
  std::string m_strUWI;
  bool m_bFollowing = false;
  bool m_bPassRunning = false;
  std::unique_ptr<CLogStreamFeed> m_pStream;
  bool m_bStreamMarkOwed = false;  // the stream ended while a pass ran: taken over after it
};
