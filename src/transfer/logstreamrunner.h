// CLogStreamRunner: the streaming thread of one followed well: connect, catch up, live, and after a
// dropped connection wait (growing x2 from the first wait, capped) and connect again, the gap
// filled by a range request from the mark. A store that refuses the session (or an endpoint that
// cannot be one) ends the thread in Refused with the reason: the front end polls the log again and
// the transfer log says why. The runner opens nothing itself: the caller hands it a database
// connection of its own (not the one the SOAP passes use) and a settings file object, both
// outliving it; it owns its progress copy, its streamer and its thread. Start, Stop and the state
// from any thread; the events are called on the runner's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "etp/websocketsettings.h"
#include "transfer/followprogress.h"
#include "transfer/importselection.h"
#include "transfer/logstreambatch.h"
#include "transfer/logstreamsettings.h"

class CDynaDatabase;
class CLogStreamer;
class CProfile;

class CLogStreamRunner {
 public:
  enum class EState { Connecting, CatchingUp, Streaming, Waiting /*to reconnect*/, Refused /*fell back to polling*/, Stopped };
  struct CEvents {  // called on the runner's thread; a front end passes them to its own thread
    std::function<void(const CLogStreamBatch&)> onBatch;
    std::function<void(EState, const std::string& strReason)> onState;
  };
  static const char* StateName(EState eState);

  CLogStreamRunner(CWebSocketSettings socket, CLogStreamSettings settings, CDynaDatabase& database,
                   CProfile& profile, CFollowProgress progress, CImportSelection selection, std::string strUWI,
                   CEvents events);
  ~CLogStreamRunner();  // stops
  CLogStreamRunner(const CLogStreamRunner&) = delete;
  CLogStreamRunner& operator=(const CLogStreamRunner&) = delete;

  void Start();
  // Any thread; returns after the thread ended; what was written stays.
  void Stop();
  EState State() const { return m_eState.load(); }
  // True while the log comes by the stream, so the SOAP pass leaves it out.
  bool IsStreaming() const;

 private:
  void Run();
  void SetState(EState eState, const std::string& strReason);
  // Waits up to `wait` or until Stop; false when stopped.
  bool WaitOrStop(std::chrono::milliseconds wait);
  bool Stopping() const { return m_bStop.load(); }

  CWebSocketSettings m_socketSettings;
  CLogStreamSettings m_settings;
  CDynaDatabase& m_database;
  CProfile& m_profile;
  CFollowProgress m_progress;
  CImportSelection m_selection;
  std::string m_strUWI;
  CEvents m_events;

  std::atomic<EState> m_eState{EState::Stopped};
  std::atomic<bool> m_bStop{false};
  std::mutex m_mutex;  // guards m_pStreamer (for Cancel) and the wait
  std::condition_variable m_wake;
  CLogStreamer* m_pStreamer = nullptr;
  std::thread m_thread;
};
