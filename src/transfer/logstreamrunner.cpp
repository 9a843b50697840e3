/*
 * Runs one CLogStreamer after another on its own thread: connect, catch up, go live, and step
 * until a batch fails, then close, wait and connect again, until Stop or a refused connect. Each
 * state change goes to the atomic state and the onState callback. The current streamer is
 * published under m_mutex so that Stop, from any thread, can cancel it.
 */
#include "transfer/logstreamrunner.h"

#include <algorithm>

#include "transfer/logstreamer.h"

const char* CLogStreamRunner::StateName(EState eState) {
  switch (eState) {
    case EState::Connecting: return "connecting";
    case EState::CatchingUp: return "catching up";
    case EState::Streaming: return "streaming";
    case EState::Waiting: return "waiting to reconnect";
    case EState::Refused: return "refused";
    case EState::Stopped: return "stopped";
  }
  return "";
}

CLogStreamRunner::CLogStreamRunner(CWebSocketSettings socket, CLogStreamSettings settings, CDynaDatabase& database,
                                   CProfile& profile, CFollowProgress progress, CImportSelection selection,
                                   std::string strUWI, CEvents events)
    : m_socketSettings(std::move(socket)),
      m_settings(std::move(settings)),
      m_database(database),
      m_profile(profile),
      m_progress(std::move(progress)),
      m_selection(std::move(selection)),
      m_strUWI(std::move(strUWI)),
      m_events(std::move(events)) {}

CLogStreamRunner::~CLogStreamRunner() { Stop(); }

void CLogStreamRunner::Start() {
  // A thread already running or not yet joined makes this a no-op; after Stop has joined, it
  // starts afresh.
  if (m_thread.joinable()) return;
  m_bStop = false;
  m_eState = EState::Connecting;
  m_thread = std::thread([this] { Run(); });
}

void CLogStreamRunner::Stop() {
  {
    // Stop and the publishing of a streamer take the same lock, so either Run sees the flag before
    // publishing or Stop finds the streamer to cancel.
    std::lock_guard lock(m_mutex);
    m_bStop = true;
    if (m_pStreamer != nullptr) m_pStreamer->Cancel();
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

bool CLogStreamRunner::IsStreaming() const {
  EState eState = m_eState.load();
  return eState != EState::Refused && eState != EState::Stopped;
}

void CLogStreamRunner::SetState(EState eState, const std::string& strReason) {
  m_eState = eState;
  if (m_events.onState) m_events.onState(eState, strReason);
}

bool CLogStreamRunner::WaitOrStop(std::chrono::milliseconds wait) {
  std::unique_lock lock(m_mutex);
  // The predicate, checked under the lock, keeps a Stop that came before the wait from being
  // missed; false means stopped.
  m_wake.wait_for(lock, wait, [this] { return m_bStop.load(); });
  return !m_bStop;
}

void CLogStreamRunner::Run() {
  // A batch cut short by Stop ended no stream that failed: what it wrote is reported, not the
  // cancelled wait.
  auto onBatch = [this](CLogStreamBatch batch) {
    if (Stopping() && !batch.status.IsOk()) {
      // A cut-short batch with neither rows nor lines is dropped.
      if (!batch.WroteRows() && batch.arrLines.empty()) return;
      batch.status = CStatus::Ok();
    }
    if (m_events.onBatch) m_events.onBatch(batch);
  };
  // With a first wait of 1 s and a maximum of 30 s, the waits run 1, 2, 4, 8, 16, 30, 30 s.
  std::chrono::milliseconds wait = m_settings.firstReconnectWait;
  // Stays true until a connection reaches Streaming, so a catch-up that fails is tried again as
  // History.
  bool bFirst = true;
  std::string strReason;
  while (!Stopping()) {
    SetState(EState::Connecting, strReason);
    CLogStreamer streamer(m_socketSettings, m_settings, m_database, m_profile, m_progress, m_selection, m_strUWI);
    {
      std::lock_guard lock(m_mutex);
      if (m_bStop) break;
      m_pStreamer = &streamer;
    }
    CStatus status = streamer.Connect();
    // Refused returns without the Stopped state, leaving IsStreaming false.
    if (status.Is(EStatusKind::Refused)) {
      {
        std::lock_guard lock(m_mutex);
        m_pStreamer = nullptr;
      }
      streamer.Close("refused");
      SetState(EState::Refused, status.ToString());
      return;
    }
    if (status.IsOk()) {
      SetState(EState::CatchingUp, "");
      status = streamer.CatchUp(onBatch, bFirst ? CLogStreamBatch::ESource::History : CLogStreamBatch::ESource::GapFill);
    }
    if (status.IsOk()) status = streamer.StartLive();
    if (status.IsOk()) {
      SetState(EState::Streaming, "");
      bFirst = false;
      wait = m_settings.firstReconnectWait;  // a connection that streamed starts the waits over
      while (!Stopping()) {
        CLogStreamBatch batch = streamer.Step();
        CStatus batchStatus = batch.status;
        // A batch with no rows and no lines is not reported, but its failed status still ends the
        // loop.
        if (batch.WroteRows() || !batch.arrLines.empty()) onBatch(std::move(batch));
        if (!batchStatus.IsOk()) {
          status = batchStatus;
          break;
        }
      }
    }
    {
      std::lock_guard lock(m_mutex);
      // Unpublished before Close, so Stop never cancels a streamer that is being closed.
      m_pStreamer = nullptr;
    }
    streamer.Close(Stopping() ? "stopped" : "reconnecting");
    if (Stopping()) break;
    strReason = status.ToString();
    SetState(EState::Waiting, strReason);
    if (!WaitOrStop(wait)) break;
    wait = std::min(wait * 2, m_settings.maxReconnectWait);
  }
  SetState(EState::Stopped, "");
}
