// CLogStreamer: one followed log streamed into one database well over one connection's life. It
// connects (WebSocket, session, Start, ChannelDescribe of the ticked curves), makes the curve rows
// the way the SOAP pass makes them (unit from the channel's uom), finds what the target holds (the
// log mark checked against the curve blocks: the database wins, and a line says so), asks for the
// history from there, less the lag, up to what the store holds now by range requests, and then for
// live data from the last index written. Rows gather for a batch time; each batch goes to the same
// writer the pass writes its pages with (CLogWriter: every curve's samples merged into its DIGITS
// block, the ranges the store replaced written over, then the log mark saved, in the store's index
// unit), the mark only as far as every live channel is complete: the least furthest index among
// the channels not removed, so a curve whose values stop (nulls at the end, an inactive channel)
// holds the mark back and a reconnect asks again from there, merging to the same bytes. A removed
// curve or a changed status is a line and the others go on. A kill between the database write and the mark loses nothing: the next connection
// asks again from the mark less the lag and the overlap merges to the same bytes.
// Borrows the database, the settings file and the progress, which must outlive it; owns the
// socket, connection, session, consumer and the log's writer. One thread, but Cancel may be called from any.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "etp/websocketsettings.h"
#include "transfer/importselection.h"
#include "transfer/logstreambatch.h"
#include "transfer/logstreamsettings.h"
#include "transfer/logwriter.h"

class CDynaDatabase;
class CEtpChannelConsumer;
class CEtpConnection;
class CEtpSession;
class CFollowProgress;
class CProfile;
class CWebSocketClient;
struct CEtpBatch;

class CLogStreamer {
 public:
  // How long the store may take to answer the session, the describe and one range part.
  static constexpr std::chrono::milliseconds kAnswerWait{10000};
  static constexpr char kApplicationName[] = "Quorvel";
  static constexpr char kApplicationVersion[] = "1.0";

  CLogStreamer(CWebSocketSettings socket, CLogStreamSettings settings, CDynaDatabase& database, CProfile& profile,
               CFollowProgress& progress, CImportSelection selection, std::string strUWI);
  ~CLogStreamer();
  CLogStreamer(const CLogStreamer&) = delete;
  CLogStreamer& operator=(const CLogStreamer&) = delete;

  // WebSocket, session, Start and Describe; the curve rows made. Fails with the reason; a status
  // of kind Refused says the store (or the endpoint, or the settings) rule the stream out, so
  // trying again will not help; any other kind may pass with time.
  CStatus Connect();
  // Lines of the connect (curves the store does not have, database-wins notes...), for the log.
  const std::vector<std::string>& ConnectLines() const { return m_arrConnectLines; }

  // Range requests from what the target held on Connect (less the lag) up to what the store holds
  // now, each batch written and handed to onBatch (the first one also carries ConnectLines()).
  // eSource tells History (first connect) from GapFill.
  CStatus CatchUp(const std::function<void(const CLogStreamBatch&)>& onBatch,
                  CLogStreamBatch::ESource eSource = CLogStreamBatch::ESource::History);
  // Live data from the last index written.
  CStatus StartLive();
  // One batch time of live data, written (the database first, then the mark). A batch whose status
  // is not OK ended the stream; what it says it wrote is written.
  CLogStreamBatch Step();
  void Close(std::string_view strReason);
  // Any thread: ends a wait at once (the next Step or CatchUp returns with a cancelled status).
  void Cancel();

 private:
  // Writes what a consumer batch brought: every curve's samples merged, the replaced ranges written
  // over, then the mark moved to nCompleteTo (the index every live channel is complete to), never
  // back. tFirstArrival: when the batch's first row came (its latency ends at the commit).
  void WriteBatch(CEtpBatch& etpBatch, CLogStreamBatch& batch, std::optional<int64_t> nCompleteTo,
                  std::optional<std::chrono::steady_clock::time_point> tFirstArrival);
  // What the store sends for one batch time (less on a finished range or the end of the stream).
  CEtpBatch Gather(std::optional<std::chrono::steady_clock::time_point>& tFirstArrival);
  // The least furthest index of the live channels that got rows: every one is complete to it.
  std::optional<int64_t> LiveCompleteTo() const;
  // The furthest index of any channel: where a whole range answer ends.
  std::optional<int64_t> FurthestOfAll() const;
  CStatus MakeCurveRows();
  // Where to ask from: the mark checked against the blocks (the database wins), less the lag, as a
  // scaled index (nullopt: everything).
  CResult<std::optional<int64_t>> StartFrom();

  CWebSocketSettings m_socketSettings;
  CLogStreamSettings m_settings;
  CDynaDatabase& m_database;
  CProfile& m_profile;
  CFollowProgress& m_progress;
  CImportSelection m_selection;
  std::string m_strUWI;
  CLogWriter m_writer;  // the rules for the well's rows, the pass's own

  std::unique_ptr<CWebSocketClient> m_pSocket;
  std::unique_ptr<CEtpConnection> m_pConnection;
  std::unique_ptr<CEtpSession> m_pSession;
  std::unique_ptr<CEtpChannelConsumer> m_pConsumer;
  std::map<int64_t, std::string> m_mapCurveIds;  // channel id -> curve row id (the selection's mnemonic)
  std::string m_strIndexUnit;
  int32_t m_nScale = 0;
  double m_dHeldFrom = -1.0;               // what the target held when the catch-up began (index unit)
  std::optional<int64_t> m_nStartFrom;    // where the catch-up asks from (scaled), found on connect; none: everything
  int64_t m_nRangeFrom = 0;                // the catch-up's first index (scaled)
  std::optional<int64_t> m_nLastWritten;  // the furthest index (scaled) the mark stands for
  std::vector<std::string> m_arrConnectLines;
  std::atomic<bool> m_bCancelled{false};
  std::mutex m_socketMutex;  // m_pSocket against Cancel from another thread
};
