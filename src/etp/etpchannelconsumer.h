// CEtpChannelConsumer: the consumer side of a store's channel streaming, on an open session, up to
// decoded rows. It describes the ticked curves of a log and keeps the store's channel table, asks
// for history by range and for live data from a mark, and turns what the store sends into depth
// samples per curve, in metres, the way the SOAP pass makes them, for a writer that appends them
// through the same path.
//
// How the store's messages map:
//   ChannelMetadata (one message, or parts flagged MultiPart up to FinalPart, all answering our
//     ChannelDescribe) -> the channel table; curves asked for but not described -> report lines.
//   ChannelData (live, or the answer to a ChannelRangeRequest) -> samples per channel, each batch
//     in index order; an index already handed up (or at or behind the mark streaming started
//     after) is dropped and counted, so a repeated row is never written twice, while a row that
//     comes late, behind later ones, is still handed up (counted as reordered) for the writer to
//     merge in by depth. The index integer goes through its
//     decimal text (CEtpScaledIndex) and the unit's metres factor the SOAP pass uses; a missing or
//     null value is no sample, a value that is no finite number is counted as skipped, as there.
//   ChannelDataChange -> a replacement: the range in metres and the new samples in it.
//   ChannelStatusChange -> the table's status and a report line; ChannelRemove -> the channel is
//     marked removed and reported, the others go on.
//   ProtocolException, a dropped connection, a message larger than the limit -> the batch's
//     status, after the samples that came before it.
//   Anything else hostile (an unknown channel id, an index-less item, a frame that does not
//     decode, an answer to nothing we asked) -> a report line; nothing is taken from it.
//
// Borrows the connection; the caller owns it and the socket. One thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "etp/etpconnection.h"

// One curve to stream, as the selection names it.
struct CEtpCurveRef {
  std::string strUidWell;
  std::string strUidWellbore;
  std::string strUidLog;
  std::string strMnemonic;
};

// One channel as the store described it.
struct CEtpChannel {
  int64_t nChannelId = 0;
  std::string strUri;
  std::string strMnemonic;
  std::string strUom;
  std::string strIndexUom;
  int32_t nScale = 0;
  EEtpIndexDirection eDirection = EEtpIndexDirection::Increasing;
  EEtpChannelStatus eStatus = EEtpChannelStatus::Active;
  double dMetresPerIndexUnit = 1.0;
  bool bRemoved = false;
  std::optional<int64_t> nFurthestIndex;  // the furthest index handed up (the progress to keep)
};

struct CEtpSample {
  int64_t nIndex = 0;        // as the store sent it (scaled)
  double dDepthMetres = 0;   // as the SOAP pass computes it
  double dValue = 0;
  bool operator==(const CEtpSample&) const = default;
};

// The new samples of one channel, in index order.
struct CEtpChannelRows {
  int64_t nChannelId = 0;
  std::string strMnemonic;
  std::vector<CEtpSample> arrSamples;
};

// A stored range the store replaced: the writer drops what it holds from start to end and puts
// these samples in.
struct CEtpReplacement {
  int64_t nChannelId = 0;
  std::string strMnemonic;
  int64_t nStartIndex = 0;
  int64_t nEndIndex = 0;
  double dStartMetres = 0;
  double dEndMetres = 0;
  std::vector<CEtpSample> arrSamples;
};

// What one Receive brought.
struct CEtpBatch {
  std::vector<CEtpChannelRows> arrRows;  // one entry per channel that got samples
  std::vector<CEtpReplacement> arrReplacements;
  std::vector<int64_t> arrRemoved;         // channels the store removed
  std::vector<int64_t> arrRangesFinished;  // range requests whose last part came
  std::vector<std::string> arrLines;       // for the transfer log
  int nDuplicates = 0;     // items of an index already handed up: dropped
  int nReordered = 0;      // items that came behind a later index of their channel: put in order
  int nSkippedValues = 0;  // values that are no finite number
  CStatus status;          // not OK: the stream is over (the samples above came before)
  size_t SampleCount() const;
};

class CEtpChannelConsumer {
 public:
  // The metres in one unit of a depth index, nullopt for a unit that is no length: the transfer's
  // rule (CDepthUnit::MetresPerUnit), handed in because this layer sits below the transfer.
  using CMetresPerUnit = std::function<std::optional<double>(std::string_view)>;

  CEtpChannelConsumer(CEtpConnection& connection, CMetresPerUnit metresPerUnit);

  // Start: at most nMaxMessageRate data messages a second and nMaxDataItems items a message
  // (0: the store's choice).
  CStatus Start(int32_t nMaxMessageRate, int32_t nMaxDataItems);

  // ChannelDescribe of the curves, then waits at most `wait` for the whole answer. The channels
  // found go in the table; arrLines gets one line per curve not found or not usable (a time index,
  // a unit that is no length, a scale out of range). Fails on a refusal, no answer or an ended
  // connection.
  CStatus Describe(const std::vector<CEtpCurveRef>& arrCurves, std::chrono::milliseconds wait,
                   std::vector<std::string>& arrLines);
  const std::map<int64_t, CEtpChannel>& Channels() const { return m_mapChannels; }
  // The channel of a mnemonic (case ignored), nullptr for none.
  const CEtpChannel* FindChannel(std::string_view strMnemonic) const;

  // Live data of every described channel not removed. With nLastHeld, from that index on (its row,
  // sent again, is dropped as already held); without, only rows that come from now on.
  CStatus StartStreaming(std::optional<int64_t> nLastHeld);
  CStatus StopStreaming();
  // The stored rows from start to end index (inclusive) of every described channel not removed.
  // The request's message id; the batches list it in arrRangesFinished when the last part came.
  CResult<int64_t> RequestRange(int64_t nStartIndex, int64_t nEndIndex);

  // Takes what the store sends for at most `wait`; returns early when a range answer finished or
  // the stream ended.
  CEtpBatch Receive(std::chrono::milliseconds wait);

 private:
  void Handle(const CEtpMessage& message, CEtpBatch& batch);
  void TakeData(const std::vector<CEtpDataItem>& arrItems, CEtpBatch& batch);
  std::optional<CEtpSample> Sample(const CEtpChannel& channel, const CEtpDataItem& item, CEtpBatch& batch) const;
  // Adds a metadata part to the table; lines for channels that cannot be used.
  void TakeMetadata(const CEtpChannelMetadata& metadata, std::vector<std::string>& arrLines);
  std::vector<int64_t> LiveChannelIds() const;
  // The indexes of a channel already handed up: all at or behind nFloor, and those in setIndexes.
  // The set keeps the furthest kMaxHeldIndexes; older ones fold into the floor, so a long stream
  // does not grow it without end (a row that late is taken as held).
  struct CHeld {
    std::optional<int64_t> nFloor;
    std::set<int64_t> setIndexes;
    // The index streaming started from: stores start inclusive, so its row comes once more as a
    // matter of course and is dropped without counting as a duplicate.
    std::optional<int64_t> nStartRepeat;
  };
  static constexpr size_t kMaxHeldIndexes = 100000;
  bool IsHeld(const CEtpChannel& channel, int64_t nIndex) const;
  void NoteHeld(const CEtpChannel& channel, int64_t nIndex);

  CEtpConnection& m_connection;
  CMetresPerUnit m_metresPerUnit;
  std::map<int64_t, CEtpChannel> m_mapChannels;
  std::map<int64_t, CHeld> m_mapHeld;    // by channel id
  std::set<int64_t> m_setOpenRanges;     // range requests not yet answered in full
  std::set<int64_t> m_setUnknownReported;  // channel ids already reported as unknown
};
