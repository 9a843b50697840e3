/*
 * Carries the stream runner's callbacks, which arrive on the runner's thread, over to the front
 * end's thread as log lines and a refresh notice. Both runner events go to Queue, which appends to
 * a mutex-guarded deque and calls fnWake. TakeNews swaps the deque out, folds batches through the
 * folder, and puts each state change on its own line after closing the open folded one.
 */
#include "transfer/logstreamfeed.h"

#include "db/dynadatabase.h"
#include "transfer/importselection.h"
#include "transfer/logimporter.h"
#include "transfer/updateobject.h"
#include "transfer/updatepass.h"
#include "witsml/wellobj.h"

// Only the null values are read from the store; a failed read comes back with the log header named
// as its context.
CResult<CImportSelection> CLogStreamFeed::ReadSelection(CStoreQuery& store, const CUpdateObject& update) {
  CImportSelection selection = CUpdatePass::SelectionOf(update);
  if (CStatus status = CLogImporter::ReadNullValues(store, selection); !status.IsOk())
    return status.Within("the log header could not be read");
  return selection;
}

std::string CLogStreamFeed::PolledLine(const std::string& strLogText, const std::string& strWhy) {
  return strLogText + ": not streamed, the update pass polls it" + (strWhy.empty() ? "" : ": " + strWhy);
}

CLogStreamFeed::CLogStreamFeed(const CLogStreamPlan& plan, CDynaDatabase& database, const std::string& strIniPath,
                           const CUpdateObject& update, CImportSelection selection, const std::string& strUWI,
                           const std::string& strWellText, std::function<void()> fnWake)
    : m_strLogText(strWellText + " log " + update.m_strLogUid),
      m_strEndpoint(plan.settings.strEndpoint),
      m_fnWake(std::move(fnWake)),
      m_profile(strIniPath),
      m_folder(m_strLogText) {
  // Both callbacks run on the runner's thread and only queue; the state a batch event carries is
  // never read.
  CLogStreamRunner::CEvents events;
  // The runner reports a batch cut short by Stop as written, not as failed.
  events.onBatch = [this](const CLogStreamBatch& batch) { Queue(CEvent{batch, EState::Streaming, ""}); };
  events.onState = [this](EState eState, const std::string& strReason) {
    Queue(CEvent{std::nullopt, eState, strReason});
  };
  m_pRunner = std::make_unique<CLogStreamRunner>(plan.socket, plan.settings, database, m_profile,
                                                 update.m_progress, std::move(selection), strUWI,
                                                 std::move(events));
}

// The event mutex and queue are declared after the runner, so its thread must end here; otherwise
// they would be destroyed while the thread could still call Queue.
CLogStreamFeed::~CLogStreamFeed() { Stop(); }

void CLogStreamFeed::Start() {
  m_pRunner->Start();
}

void CLogStreamFeed::Stop() {
  if (m_pRunner) m_pRunner->Stop();
}

bool CLogStreamFeed::IsStreaming() const { return m_pRunner->IsStreaming(); }

CLogStreamFeed::EState CLogStreamFeed::State() const { return m_pRunner->State(); }

void CLogStreamFeed::Queue(CEvent event) {
  {
    std::lock_guard<std::mutex> lock(m_mutexEvents);
    m_queEvents.push_back(std::move(event));
  }
  if (m_fnWake) m_fnWake();
}

CLogStreamFeed::CNews CLogStreamFeed::TakeNews(std::chrono::system_clock::time_point tNow,
                                           CNoticeThrottle::Clock::time_point tSteadyNow, bool bFinal) {
  std::deque<CEvent> queEvents;
  {
    std::lock_guard<std::mutex> lock(m_mutexEvents);
    // One short lock takes the whole queue, so the runner is not held up while the lines are
    // built.
    queEvents.swap(m_queEvents);
  }
  CNews news;
  for (const CEvent& event : queEvents) {
    if (event.batch) {
      const CLogStreamBatch& batch = *event.batch;
      std::vector<std::string> arrFinished = m_folder.Add(batch);
      // Only the lines after the one that holds the batch are its warnings; a line finished
      // because this batch could not join it is an ordinary batch line.
      size_t nOwn = batch.arrLines.size() + (batch.status.IsOk() ? 0 : 1);
      for (size_t i = 0; i < arrFinished.size(); ++i)
        news.arrLines.push_back(CLine{arrFinished[i], i + nOwn >= arrFinished.size() && nOwn > 0});
      // Only a batch that wrote rows moves the last row time and offers a notice.
      if (batch.WroteRows()) {
        m_tLastRow = batch.tWritten;
        news.bNotify = m_throttle.Offer(tSteadyNow) || news.bNotify;
      }
      continue;
    }
    // A state change is logged on a line of its own, after the batches before it.
    if (std::optional<std::string> strOpen = m_folder.Close()) news.arrLines.push_back(CLine{*strOpen, false});
    AddStateLines(event, news.arrLines);
  }
  // bFinal finishes the open line whatever its age.
  std::optional<std::string> strDue = bFinal ? m_folder.Close() : m_folder.CloseIfDue(tNow);
  if (strDue) news.arrLines.push_back(CLine{*strDue, false});
  if (m_throttle.TakeOwed(tSteadyNow)) news.bNotify = true;
  return news;
}

void CLogStreamFeed::AddStateLines(const CEvent& event, std::vector<CLine>& arrLines) {
  // Refused hands PolledLine the bare reason instead, and PolledLine adds its own ": ".
  const std::string strWhy = event.strReason.empty() ? "" : ": " + event.strReason;
  switch (event.eState) {
    case EState::Connecting:
    case EState::CatchingUp:
      return;  // the batches that follow say it
    case EState::Streaming:
      arrLines.push_back(CLine{m_strLogText + ": streaming from " + m_strEndpoint, false});
      return;
    case EState::Waiting:
      arrLines.push_back(CLine{m_strLogText + ": the stream was lost, connecting again" + strWhy, true});
      return;
    case EState::Refused:
      arrLines.push_back(CLine{PolledLine(m_strLogText, event.strReason), true});
      return;
    case EState::Stopped:
      arrLines.push_back(CLine{m_strLogText + ": streaming stopped", false});
      return;
  }
}
