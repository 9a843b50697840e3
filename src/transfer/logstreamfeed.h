// CLogStreamFeed: a followed well's log streamed beside the update cycle, as both front ends run
// it: the stream runner with the database connection and settings-file object it is handed (its
// own, never the ones the passes use), and what its events become on the front end's thread:
// transfer-log lines (batches folded by CLogStreamFolder, warnings and state changes on lines of
// their own), the throttled refresh notice (CNoticeThrottle) and the time of the last row. The
// runner calls back on its own thread; the events wait in a queue until the front end's thread
// takes them with TakeNews (fnWake, called on the runner's thread after each event, lets a window
// post that call). The stream keeps its own copy of the progress and saves the log mark as it
// writes; CWellFollower, which owns this, takes that mark over once the stream has ended. Start,
// Stop, IsStreaming and State may be called from any thread; TakeNews, OpenLine and LastRowTime
// from one thread only (the follower's).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/profile.h"
#include "transfer/logstreamplan.h"
#include "transfer/logstreamrunner.h"
#include "transfer/noticethrottle.h"
#include "transfer/logstreamfolder.h"

class CDynaDatabase;
class CStoreQuery;
class CUpdateObject;
struct CImportSelection;

class CLogStreamFeed {
 public:
  using EState = CLogStreamRunner::EState;

  struct CLine {
    std::string strText;
    bool bWarning = false;  // a refused session, a lost connection, a batch's own warning
  };
  struct CNews {
    std::vector<CLine> arrLines;  // finished lines, in order, for the log pane or terminal and the log file
    bool bNotify = false;         // the companion is to be told now
  };

  // What the stream of update's log asks for: the frozen selection with each curve's null value
  // read from the store's log header (the stream itself sees no header). Asks the store through
  // store, so only while no pass uses it; fails when the store does not answer (the front end then
  // polls the log and says why).
  static CResult<CImportSelection> ReadSelection(CStoreQuery& store, const CUpdateObject& update);
  // The warning that a log is polled instead, and why: "well W (w) log L: not streamed, the update
  // pass polls it: WHY" (strLogText names the log as the constructor's lines do).
  static std::string PolledLine(const std::string& strLogText, const std::string& strWhy);

  // Streams selection (from ReadSelection) of update's log into strUWI through database (a
  // connection the passes do not use, which must outlive this object) with a settings-file object
  // of its own on strIniPath. The stream starts with Start. strWellText names the well in the
  // lines ("well W-12 (w-12)").
  CLogStreamFeed(const CLogStreamPlan& plan, CDynaDatabase& database, const std::string& strIniPath,
               const CUpdateObject& update, CImportSelection selection, const std::string& strUWI,
               const std::string& strWellText, std::function<void()> fnWake = {});
  ~CLogStreamFeed();  // stops the stream
  CLogStreamFeed(const CLogStreamFeed&) = delete;
  CLogStreamFeed& operator=(const CLogStreamFeed&) = delete;

  void Start();
  // Ends the stream and returns once its thread has ended; what was written stays. The events
  // up to here are still taken by TakeNews.
  void Stop();
  // True while the log comes by the stream (connecting, catching up, streaming, waiting to
  // reconnect): the update pass leaves the log out. False once the store refused the session
  // (the log is polled again) and after Stop.
  bool IsStreaming() const;
  EState State() const;

  // The events since the last call as lines; tNow finishes a folded line whose minute has passed
  // and tells an owed notice. bFinal (after Stop): the open folded line is finished too.
  CNews TakeNews(std::chrono::system_clock::time_point tNow, CNoticeThrottle::Clock::time_point tSteadyNow,
                 bool bFinal = false);
  // The folded line still growing ("" when none), for a window that shows it as it grows.
  std::string OpenLine() const { return m_folder.OpenLine(); }
  // When the last row was received (written), once one was.
  std::optional<std::chrono::system_clock::time_point> LastRowTime() const { return m_tLastRow; }

 private:
  struct CEvent {
    std::optional<CLogStreamBatch> batch;
    EState eState = EState::Connecting;
    std::string strReason;
  };
  void Queue(CEvent event);
  void AddStateLines(const CEvent& event, std::vector<CLine>& arrLines);

  std::string m_strLogText;
  std::string m_strEndpoint;
  std::function<void()> m_fnWake;
  CProfile m_profile;
  std::unique_ptr<CLogStreamRunner> m_pRunner;  // after what it borrows, so it ends first

  // The runner's thread adds events, the front end's thread takes them.
  std::mutex m_mutexEvents;
  std::deque<CEvent> m_queEvents;

  // The front end's thread only.
  CLogStreamFolder m_folder;
  CNoticeThrottle m_throttle;
  std::optional<std::chrono::system_clock::time_point> m_tLastRow;
};
