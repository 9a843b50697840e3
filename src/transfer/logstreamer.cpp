#include "transfer/logstreamer.h"

#include <algorithm>
#include <limits>
#include <set>

#include "common/texts.h"
#include "common/textutil.h"
#include "etp/etpchannelconsumer.h"
#include "etp/etpconnection.h"
#include "etp/etpscaledindex.h"
#include "etp/etpsession.h"
#include "etp/websocketclient.h"
#include "transfer/depthunit.h"
#include "transfer/followprogress.h"
#include "transfer/logdirection.h"
#include "transfer/logimporter.h"
#include "transfer/logwriter.h"

namespace {

constexpr char kContext[] = "log stream";

bool StartsWithNoCase(const std::string& str, std::string_view strPrefix) {
  return str.size() >= strPrefix.size() && EqualsNoCase(str.substr(0, strPrefix.size()), strPrefix);
}

std::string IndexText(int64_t nIndex, int32_t nScale) { return CEtpScaledIndex::Text(nIndex, nScale).value_or(""); }

// Adds what one slice brought to the batch being gathered: a channel's samples join its entry
// (the writer merges them by depth, so slices need not be in order between them).
void Append(CEtpBatch& total, CEtpBatch& part) {
  for (CEtpChannelRows& rows : part.arrRows) {
    auto found = std::find_if(total.arrRows.begin(), total.arrRows.end(),
                              [&](const CEtpChannelRows& other) { return other.nChannelId == rows.nChannelId; });
    if (found == total.arrRows.end()) {
      total.arrRows.push_back(std::move(rows));
    } else {
      found->arrSamples.insert(found->arrSamples.end(), rows.arrSamples.begin(), rows.arrSamples.end());
    }
  }
  auto move = [](auto& to, auto& from) { to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end())); };
  move(total.arrReplacements, part.arrReplacements);
  move(total.arrRemoved, part.arrRemoved);
  move(total.arrRangesFinished, part.arrRangesFinished);
  move(total.arrLines, part.arrLines);
  total.nDuplicates += part.nDuplicates;
  total.nReordered += part.nReordered;
  total.nSkippedValues += part.nSkippedValues;
  if (!part.status.IsOk()) total.status = part.status;
}

}  // namespace

CEtpBatch CLogStreamer::Gather(std::optional<std::chrono::steady_clock::time_point>& tFirstArrival) {
  // Taken in short slices, so the batch knows when its first row came (the latency it reports) to
  // within a slice; it ends after the batch time, on a finished range or on the end of the stream.
  constexpr std::chrono::milliseconds kSlice{20};
  CEtpBatch total;
  const auto tEnd = std::chrono::steady_clock::now() + m_settings.batchTime;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now());
    CEtpBatch part = m_pConsumer->Receive(std::clamp(left, std::chrono::milliseconds(1), kSlice));
    if (!tFirstArrival && (part.SampleCount() > 0 || !part.arrReplacements.empty()))
      tFirstArrival = std::chrono::steady_clock::now();
    Append(total, part);
    if (!total.status.IsOk() || !total.arrRangesFinished.empty() || m_bCancelled) break;
    if (std::chrono::steady_clock::now() >= tEnd) break;
  }
  return total;
}

CLogStreamer::CLogStreamer(CWebSocketSettings socket, CLogStreamSettings settings, CDynaDatabase& database,
                           CProfile& profile, CFollowProgress& progress, CImportSelection selection, std::string strUWI)
    : m_socketSettings(std::move(socket)),
      m_settings(std::move(settings)),
      m_database(database),
      m_profile(profile),
      m_progress(progress),
      m_selection(std::move(selection)),
      m_strUWI(std::move(strUWI)),
      m_writer(database, profile, progress, m_strUWI, CLogDirection::Increasing()) {
  if (!m_settings.strBearerToken.empty()) m_socketSettings.strBearerToken = m_settings.strBearerToken;
}

CLogStreamer::~CLogStreamer() = default;

CStatus CLogStreamer::Connect() {
  m_arrConnectLines.clear();
  // What rules the log out of streaming for good (settings, the store's own answer about its
  // curves) is a refusal: the front end polls the log instead of connecting again.
  auto refuse = [](CStatus status) { return status.AsKind(EStatusKind::Refused); };
  if (CStatus section = m_progress.SectionStatus("well settings"); !section.IsOk()) return refuse(section);
  const bool bSecure = StartsWithNoCase(m_settings.strEndpoint, "wss://");
  if (!bSecure && !(m_socketSettings.bAllowPlain && StartsWithNoCase(m_settings.strEndpoint, "ws://")))
    return refuse(CStatus::Error(kContext, "the live-data endpoint '" + m_settings.strEndpoint + "' is no wss:// URL"));

  m_pConsumer.reset();
  m_pSession.reset();
  m_pConnection.reset();
  {
    std::lock_guard lock(m_socketMutex);
    m_pSocket = std::make_unique<CWebSocketClient>(m_socketSettings);
    if (m_bCancelled) m_pSocket->Cancel();
  }
  if (CStatus status = m_pSocket->Connect(m_settings.strEndpoint); !status.IsOk())
    return status;
  m_pConnection = std::make_unique<CEtpConnection>(*m_pSocket);
  m_pSession = std::make_unique<CEtpSession>(*m_pConnection);
  if (CStatus status = m_pSession->Open(kApplicationName, kApplicationVersion, kAnswerWait); !status.IsOk())
    return status;
  m_pConsumer = std::make_unique<CEtpChannelConsumer>(*m_pConnection, CDepthUnit::MetresPerUnit);
  if (CStatus status = m_pConsumer->Start(0, 0); !status.IsOk()) return status;

  // The curves with data: the writer's rule, the pass's (a mnemonic ticked twice keeps its first
  // curve, and a line says so).
  m_writer.TakeCurves(m_selection, m_arrConnectLines);
  std::vector<CEtpCurveRef> arrCurves;
  for (const CCurveRef& curve : m_writer.DataCurves())
    arrCurves.push_back({m_selection.strWellUid, m_selection.strWellboreUid, m_selection.strLogUid, curve.strMnemonic});
  if (arrCurves.empty()) return refuse(CStatus::Error(kContext, "no ticked curve of the log can be streamed"));
  if (CStatus status = m_pConsumer->Describe(arrCurves, kAnswerWait, m_arrConnectLines); !status.IsOk())
    return status;

  m_mapCurveIds.clear();
  m_strIndexUnit.clear();
  for (const CCurveRef& curve : m_writer.DataCurves())
    if (const CEtpChannel* pChannel = m_pConsumer->FindChannel(curve.strMnemonic)) {
      m_mapCurveIds[pChannel->nChannelId] = curve.strMnemonic;
      if (m_strIndexUnit.empty()) {
        m_strIndexUnit = pChannel->strIndexUom;
        m_nScale = pChannel->nScale;
      } else if (pChannel->nScale != m_nScale || !EqualsNoCase(pChannel->strIndexUom, m_strIndexUnit)) {
        return refuse(CStatus::Error(kContext, "the store streams the log's curves with different index units or scales"));
      }
      if (pChannel->eDirection != EEtpIndexDirection::Increasing)
        return refuse(CStatus::Error(kContext, "the store streams curve " + curve.strMnemonic +
                                                   " upward (decreasing depths), which is polled instead"));
    }
  if (m_mapCurveIds.empty()) {
    // Why each curve cannot stream (a time index, a unit that is no length...) is the reason.
    std::string strWhy;
    for (const std::string& strLine : m_arrConnectLines) strWhy += (strWhy.empty() ? ": " : "; ") + strLine;
    return refuse(CStatus::Error(kContext, "the store streams none of the ticked curves of log " + m_selection.strLogUid + strWhy));
  }
  // What the well holds is read before the curve rows are made: a row made now, still empty, would
  // hide that the curve was never written.
  CResult<std::optional<int64_t>> start = StartFrom();
  if (!start.IsOk()) return start.Status();
  m_nStartFrom = start.Value();
  return MakeCurveRows();
}

CStatus CLogStreamer::MakeCurveRows() {
  // Every ticked curve gets its row, as the pass makes them; the unit from the channel's uom, the
  // null value from the log header the front end read (the pass reads the same), so a log the
  // stream starts and the pass later polls keeps the store's own.
  std::map<std::string, std::string> mapUnits;
  for (const CCurveRef& curve : m_selection.arrCurves)
    if (const CEtpChannel* pChannel = m_pConsumer->FindChannel(curve.strMnemonic))
      mapUnits.emplace(curve.strMnemonic, pChannel->strUom);
  for (const CStatus& status : m_writer.MakeCurveRows(mapUnits, m_arrConnectLines))
    if (!status.IsOk()) return status;
  return CStatus::Ok();
}

CResult<std::optional<int64_t>> CLogStreamer::StartFrom() {
  // The mark is where to start looking; the database wins where it holds less.
  double dFrom = m_progress.LogMark();
  if (!m_progress.LogMarkChosen()) {
    std::vector<CCurveRef> arrStreamed;
    for (const CCurveRef& curve : m_writer.DataCurves())
      if (m_pConsumer->FindChannel(curve.strMnemonic) != nullptr) arrStreamed.push_back(curve);
    CResult<double> held = m_writer.HeldUpTo(arrStreamed, m_strIndexUnit, dFrom, m_arrConnectLines);
    if (!held.IsOk()) return held.Status();
    dFrom = held.Value();
  }
  m_dHeldFrom = dFrom;
  if (dFrom <= CFollowProgress::kNothingFetched) return std::optional<int64_t>();
  std::string strStart = CLogImporter::StartIndex(dFrom, m_progress.Lag());
  std::optional<int64_t> nStart = CEtpScaledIndex::FromText(strStart, m_nScale);
  if (!nStart) return CStatus::Error(kContext, "the start index " + strStart + " cannot be sent at the store's scale");
  return std::optional<int64_t>(*nStart);
}

CStatus CLogStreamer::CatchUp(const std::function<void(const CLogStreamBatch&)>& onBatch,
                              CLogStreamBatch::ESource eSource) {
  if (!m_pConsumer) return CStatus::Error(kContext, "not connected");
  const int64_t nFrom = m_nStartFrom.value_or(std::numeric_limits<int64_t>::min() / 2);
  m_nRangeFrom = nFrom;
  CResult<int64_t> request = m_pConsumer->RequestRange(nFrom, std::numeric_limits<int64_t>::max() / 2);
  if (!request.IsOk()) return request.Status();
  std::vector<std::string> arrPending = std::move(m_arrConnectLines);
  m_arrConnectLines.clear();
  for (;;) {
    if (m_bCancelled) return CStatus::Cancelled(kContext);
    std::optional<std::chrono::steady_clock::time_point> tFirst;
    CEtpBatch etpBatch = Gather(tFirst);
    const bool bFinished = std::find(etpBatch.arrRangesFinished.begin(), etpBatch.arrRangesFinished.end(),
                                     request.Value()) != etpBatch.arrRangesFinished.end();
    CLogStreamBatch batch;
    batch.eSource = eSource;
    batch.arrLines = std::move(arrPending);
    arrPending.clear();
    // A range answer comes in index order: until it is whole, every channel is complete to the
    // least furthest index among those that got rows; once whole, to its last row.
    WriteBatch(etpBatch, batch, bFinished ? FurthestOfAll() : LiveCompleteTo(), tFirst);
    if (batch.WroteRows() || !batch.arrLines.empty() || !batch.status.IsOk()) onBatch(batch);
    if (!batch.status.IsOk()) return batch.status;
    if (bFinished) return CStatus::Ok();
  }
}

CStatus CLogStreamer::StartLive() {
  if (!m_pConsumer) return CStatus::Error(kContext, "not connected");
  // From the last index written (its row comes again and is dropped as held); with nothing written,
  // from where the range asked, so no row that came meanwhile is missed.
  return m_pConsumer->StartStreaming(m_nLastWritten ? *m_nLastWritten : m_nRangeFrom - 1);
}

CLogStreamBatch CLogStreamer::Step() {
  CLogStreamBatch batch;
  batch.eSource = CLogStreamBatch::ESource::Live;
  if (!m_pConsumer) {
    batch.status = CStatus::Error(kContext, "not connected");
    return batch;
  }
  std::optional<std::chrono::steady_clock::time_point> tFirst;
  CEtpBatch etpBatch = Gather(tFirst);
  WriteBatch(etpBatch, batch, LiveCompleteTo(), tFirst);
  if (m_bCancelled && batch.status.IsOk()) batch.status = CStatus::Cancelled(kContext);
  return batch;
}

std::optional<int64_t> CLogStreamer::LiveCompleteTo() const {
  std::optional<int64_t> nLeast;
  for (const auto& [nId, channel] : m_pConsumer->Channels()) {
    if (channel.bRemoved || !m_mapCurveIds.contains(nId) || !channel.nFurthestIndex) continue;
    nLeast = nLeast ? std::min(*nLeast, *channel.nFurthestIndex) : *channel.nFurthestIndex;
  }
  return nLeast;
}

std::optional<int64_t> CLogStreamer::FurthestOfAll() const {
  std::optional<int64_t> nFurthest;
  for (const auto& [nId, channel] : m_pConsumer->Channels()) {
    if (!m_mapCurveIds.contains(nId) || !channel.nFurthestIndex) continue;
    nFurthest = nFurthest ? std::max(*nFurthest, *channel.nFurthestIndex) : *channel.nFurthestIndex;
  }
  return nFurthest;
}

void CLogStreamer::WriteBatch(CEtpBatch& etpBatch, CLogStreamBatch& batch, std::optional<int64_t> nCompleteTo,
                              std::optional<std::chrono::steady_clock::time_point> tFirstArrival) {
  batch.strIndexUnit = m_strIndexUnit;
  batch.nDuplicates = etpBatch.nDuplicates;
  batch.nReordered = etpBatch.nReordered;
  batch.nSkippedValues = etpBatch.nSkippedValues;
  batch.arrLines.insert(batch.arrLines.end(), etpBatch.arrLines.begin(), etpBatch.arrLines.end());
  // The database first: every curve's samples, then the ranges the store replaced.
  CLogBatch logBatch;
  std::set<int64_t> setIndexes;
  for (const CEtpChannelRows& rows : etpBatch.arrRows) {
    auto found = m_mapCurveIds.find(rows.nChannelId);
    if (found == m_mapCurveIds.end() || rows.arrSamples.empty()) continue;
    CCurveSamples& curve = logBatch.arrCurves.emplace_back(CCurveSamples{found->second, {}});
    curve.arrSamples.reserve(rows.arrSamples.size());
    for (const CEtpSample& sample : rows.arrSamples) {
      curve.arrSamples.push_back({sample.dDepthMetres, sample.dValue});
      setIndexes.insert(sample.nIndex);
    }
  }
  std::vector<const CEtpReplacement*> arrReplacements;  // those of our curves, as logBatch lists them
  for (const CEtpReplacement& replacement : etpBatch.arrReplacements) {
    auto found = m_mapCurveIds.find(replacement.nChannelId);
    if (found == m_mapCurveIds.end()) continue;
    CReplacedRange& range = logBatch.arrReplaced.emplace_back(
        CReplacedRange{found->second, replacement.dStartMetres, replacement.dEndMetres, {}});
    for (const CEtpSample& sample : replacement.arrSamples) range.arrSamples.push_back({sample.dDepthMetres, sample.dValue});
    arrReplacements.push_back(&replacement);
  }
  // Then the mark, only forward and only as far as every live channel is complete: a row asked
  // again merges to the same bytes, one skipped would be lost. Behind what the target held when
  // the catch-up began, the mark stays where it is.
  bool bMarkMoves = false;
  if (nCompleteTo && (!m_nLastWritten || *nCompleteTo > *m_nLastWritten)) {
    std::optional<double> dIndex = CEtpScaledIndex::InUnit(*nCompleteTo, m_nScale);
    bMarkMoves = dIndex.has_value();
    if (dIndex && (m_dHeldFrom <= CFollowProgress::kNothingFetched || *dIndex > m_dHeldFrom - 1e-9))
      logBatch.dMark = *dIndex;
  }
  CLogBatchWritten written = m_writer.Write(logBatch);
  for (const CCurveWritten& curve : written.arrCurves) {
    batch.nSamples += curve.nSamples;
    batch.arrMnemonics.push_back(curve.strMnemonic);
  }
  batch.nReplacements = written.nReplaced;
  batch.arrLines.insert(batch.arrLines.end(), written.arrLines.begin(), written.arrLines.end());
  batch.arrNewGaps = std::move(written.arrNewGaps);
  for (int n = 0; n < written.nReplaced; ++n) {
    const CEtpReplacement& replacement = *arrReplacements[static_cast<size_t>(n)];
    std::string strLine = kText::kLogRangeReplaced;
    ReplaceAll(strLine, "%5", std::to_string(replacement.arrSamples.size()));
    ReplaceAll(strLine, "%4", m_strIndexUnit);
    ReplaceAll(strLine, "%3", IndexText(replacement.nEndIndex, m_nScale));
    ReplaceAll(strLine, "%2", IndexText(replacement.nStartIndex, m_nScale));
    ReplaceAll(strLine, "%1", m_mapCurveIds.at(replacement.nChannelId));
    batch.arrLines.push_back(std::move(strLine));
  }
  if (!written.bDatabaseTookAll) {
    batch.status = written.status;
    return;
  }
  batch.nRows = static_cast<int>(setIndexes.size());
  if (written.Wrote()) {
    batch.tWritten = std::chrono::system_clock::now();
    if (tFirstArrival)
      batch.latency = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *tFirstArrival);
  }
  if (bMarkMoves) m_nLastWritten = nCompleteTo;
  if (!written.status.IsOk()) batch.status = written.status;
  if (m_nLastWritten) batch.strLastIndex = IndexText(*m_nLastWritten, m_nScale);
  if (!etpBatch.status.IsOk() && batch.status.IsOk()) batch.status = etpBatch.status;
}

void CLogStreamer::Close(std::string_view strReason) {
  if (m_pSession && m_pSession->IsOpen() && m_pSocket && m_pSocket->IsOpen()) (void)m_pSession->Close(strReason);
  if (m_pSocket) (void)m_pSocket->Close();
}

void CLogStreamer::Cancel() {
  m_bCancelled = true;
  std::lock_guard lock(m_socketMutex);
  if (m_pSocket) m_pSocket->Cancel();
}
