#include "transfer/wellfollower.h"

#include <algorithm>

#include "common/profile.h"
#include "transfer/importselection.h"
#include "transfer/transferlog.h"
#include "transfer/wellsettings.h"
#include "witsml/wellobj.h"

CWellFollower::CWellFollower(CProfile& profile) : m_profile(profile) {}

CWellFollower::~CWellFollower() { End(); }

CFollowStart::CClaimOutcome CWellFollower::Claim(const std::string& strWellUid, const std::string& strUWI) {
  CFollowStart::CClaimOutcome claim = CFollowStart(m_profile, m_lock).Claim(strWellUid, strUWI);
  if (claim.eClaim == CFollowStart::EClaim::Held) m_strUWI = strUWI;
  return claim;
}

std::vector<std::string> CWellFollower::Begin(const CUpdateObject& update, double dLag) {
  m_update = update;
  m_bFollowing = true;
  m_bStreamMarkOwed = false;
  return CFollowStart(m_profile, m_lock).Begin(m_update, dLag);
}

void CWellFollower::End() {
  if (m_pStream) {
    m_pStream->Stop();
    m_pStream.reset();
    TakeOverStreamMark();
  }
  m_bFollowing = false;
  Release();
}

void CWellFollower::Release() { m_lock.Release(); }

std::string CWellFollower::WellText() const {
  const CWellObj* pWell = m_update.m_pWell;
  return CTransferLog::WellText(pWell != nullptr ? pWell->name : "", pWell != nullptr ? pWell->uid : "");
}

double CWellFollower::LogMark() const {
  double dMark = m_update.m_progress.LogMark();
  // The stream saves its mark as it writes; it is taken over only once the stream has ended.
  if (m_pStream != nullptr && m_update.m_pWell != nullptr)
    if (CResult<CWellSettings> saved = CWellSettings::Read(m_profile, m_update.m_pWell->uid); saved.IsOk())
      dMark = std::max(dMark, saved.Value().m_dMaxLog);
  return dMark;
}

CWellFollower::CStreamStart CWellFollower::StartStream(const CResult<CLogStreamPlan>& plan, CStoreQuery& store,
                                                       const FOpenDatabase& openDatabase, bool bTryAgainLater,
                                                       std::function<void()> fnWake) {
  if (!m_bFollowing || m_pStream || m_update.m_strLogUid.empty()) return {};
  if (plan.IsOk() && !plan.Value().Enabled()) return {};
  const std::string strLogText = WellText() + " log " + m_update.m_strLogUid;
  auto polled = [&](EStreamStart eStart, const CStatus& why) {
    std::string strWhy = why.ToString();
    if (eStart == EStreamStart::PolledForNow && bTryAgainLater) strWhy = "the next round tries again: " + strWhy;
    return CStreamStart{eStart, CLogStreamFeed::PolledLine(strLogText, strWhy)};
  };
  if (!plan.IsOk()) return polled(EStreamStart::Polled, plan.Status());
  // The connection first: it stays open for the next try, while the header is asked afresh then.
  CResult<CDynaDatabase*> database = openDatabase();
  if (!database.IsOk()) return polled(EStreamStart::PolledForNow, database.Status());
  // The curve rows the stream makes take the store's null values from the log header.
  CResult<CImportSelection> selection = CLogStreamFeed::ReadSelection(store, m_update);
  if (!selection.IsOk()) return polled(EStreamStart::PolledForNow, selection.Status());
  m_pStream = std::make_unique<CLogStreamFeed>(plan.Value(), *database.Value(), m_profile.Path(), m_update,
                                             std::move(selection).Value(), m_strUWI, WellText(),
                                             std::move(fnWake));
  m_pStream->Start();
  return CStreamStart{EStreamStart::Started, ""};
}

CLogStreamFeed::CNews CWellFollower::TakeStreamNews(std::chrono::system_clock::time_point tNow,
                                                  std::chrono::steady_clock::time_point tSteadyNow) {
  if (!m_pStream) return {};
  CLogStreamFeed::CNews news = m_pStream->TakeNews(tNow, tSteadyNow);
  // Refused after it had streamed, or ended: the passes poll the log again, from the stream's mark.
  if (!m_pStream->IsStreaming()) TakeOverStreamMark();
  return news;
}

CLogStreamFeed::CNews CWellFollower::StopStream() {
  if (!m_pStream) return {};
  m_pStream->Stop();
  CLogStreamFeed::CNews news =
      m_pStream->TakeNews(std::chrono::system_clock::now(), std::chrono::steady_clock::now(), true);
  m_pStream.reset();
  TakeOverStreamMark();
  return news;
}

void CWellFollower::TakeOverStreamMark() {
  // A running pass has the progress: the mark is taken over once it has ended.
  if (m_bPassRunning) {
    m_bStreamMarkOwed = true;
    return;
  }
  m_bStreamMarkOwed = false;
  if (m_update.m_pWell == nullptr) return;
  CResult<CWellSettings> saved = CWellSettings::Read(m_profile, m_update.m_pWell->uid);
  // The stream only moves the mark forward (it streams increasing depths only). A mark that
  // cannot be read or kept here was kept by the stream in the file: the next pass starts behind
  // it, and the database-wins rule and the merge leave the curves as they are.
  if (saved.IsOk() && saved.Value().m_dMaxLog > m_update.m_progress.LogMark())
    (void)m_update.m_progress.SaveLogMark(m_profile, saved.Value().m_dMaxLog);
}

CPassReport CWellFollower::RunPass(const CPassSetup& setup) {
  if (m_bPassRunning || !m_bFollowing) return {};
  // The log goes to the pass only when no stream writes it; a stream that has ended hands over
  // its mark first.
  const bool bStreamed = IsStreaming();
  if (m_pStream && !bStreamed) m_bStreamMarkOwed = true;
  if (m_bStreamMarkOwed) TakeOverStreamMark();
  CUpdatePass pass(setup.store, setup.database, m_profile, setup.notify);
  if (setup.shouldStop) pass.SetStopCheck(setup.shouldStop);
  if (setup.progress) pass.SetProgress(setup.progress);
  pass.SetLogStreamed(bStreamed);
  CPassReport report;
  m_bPassRunning = true;
  auto work = [&] {
    try {
      report = pass.Run(m_update, m_strUWI);
    } catch (const std::exception& error) {  // no exception may end the program from a pass thread
      report.log.status = CStatus::Error("pass", error.what());
    }
  };
  if (setup.run)
    setup.run(work);
  else
    work();
  m_bPassRunning = false;
  // A stream that ended (or was stopped) during the pass left its mark in the settings file only.
  if (m_bStreamMarkOwed || (m_pStream && !m_pStream->IsStreaming())) TakeOverStreamMark();
  return report;
}
