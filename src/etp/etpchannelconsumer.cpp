/*
 * Turns a store's channel-streaming messages into per-channel depth samples over a borrowed
 * connection. Describe sends one describe request and fills m_mapChannels from the metadata
 * answers. StartStreaming, StopStreaming and RequestRange then address only the channels in that
 * table that are not flagged removed. Receive pulls messages until its wait ends, a range answer
 * finishes or the stream ends, and passes each one through Handle; TakeData and Sample convert the
 * data items, while m_mapHeld (also set by StartStreaming) drops indexes already handed up. The
 * table, the held indexes, the open range ids and the unknown ids already reported persist across
 * calls, so Describe has to run first or the other requests find no channel.
 */
#include "etp/etpchannelconsumer.h"

#include <algorithm>
#include <cmath>

#include "common/numberrules.h"
#include "common/textutil.h"
#include "etp/etpchanneluri.h"
#include "etp/etpscaledindex.h"

namespace {

// Every error this class builds carries this context.
constexpr const char* kContext = "ETP channel streaming";

// The last part of an answer: FinalPart, or a message that is no part at all.
bool IsFinalPart(const CEtpMessageHeader& header) {
  // A message without the MultiPart flag counts as final, so a single-message answer ends the wait
  // just as a flagged FinalPart does.
  return (header.nMessageFlags & CEtpMessageHeader::kFlagFinalPart) != 0 ||
         (header.nMessageFlags & CEtpMessageHeader::kFlagMultiPart) == 0;
}

std::string Refusal(const CEtpProtocolException& exception) {
  // For example, message "unknown uri" with code 5 gives "unknown uri (code 5)".
  return exception.strErrorMessage + " (code " + std::to_string(exception.nErrorCode) + ")";
}

// a further along than b in the channel's direction.
bool Beyond(const CEtpChannel& channel, int64_t a, int64_t b) {
  // Ordering used by sorting, held checks and floors. For example, on a Decreasing channel
  // Beyond(90, 100) is true; on an Increasing one it is false.
  return channel.eDirection == EEtpIndexDirection::Decreasing ? a < b : a > b;
}

// A value as the SOAP pass reads a field: a finite number, else nothing (counted by the caller).
std::optional<double> NumberOf(const CEtpDataValue& value) {
  // The four numeric alternatives become a double, but NaN and infinities give nullopt. Text goes
  // through CNumberRules::StoreNumber. Any other alternative is nullopt, which Sample counts as
  // skipped.
  return std::visit(
      [](const auto& item) -> std::optional<double> {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float> || std::is_same_v<T, int32_t> ||
                      std::is_same_v<T, int64_t>) {
          auto d = static_cast<double>(item);
          return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return CNumberRules::StoreNumber(item);
        } else {
          return std::nullopt;
        }
      },
      value.item);
}

bool IsNull(const CEtpDataValue& value) {
  // An empty variant or whitespace-only text is null: Sample makes no sample of it and does not
  // count it as skipped.
  if (std::holds_alternative<std::monostate>(value.item)) return true;
  const auto* pText = std::get_if<std::string>(&value.item);
  return pText != nullptr && TrimWhitespace(*pText).empty();
}

}  // namespace

size_t CEtpBatch::SampleCount() const {
  size_t n = 0;
  // Counts only the rows of arrRows; samples inside arrReplacements are not included.
  for (const CEtpChannelRows& rows : arrRows) n += rows.arrSamples.size();
  return n;
}

CEtpChannelConsumer::CEtpChannelConsumer(CEtpConnection& connection, CMetresPerUnit metresPerUnit)
    : m_connection(connection), m_metresPerUnit(std::move(metresPerUnit)) {}

CStatus CEtpChannelConsumer::Start(int32_t nMaxMessageRate, int32_t nMaxDataItems) {
  // Only sends the request and reports whether the send worked; no answer is awaited.
  CResult<int64_t> sent = m_connection.Send(CEtpStart{nMaxMessageRate, nMaxDataItems});
  return sent.IsOk() ? CStatus::Ok() : sent.Status();
}

CStatus CEtpChannelConsumer::Describe(const std::vector<CEtpCurveRef>& arrCurves, std::chrono::milliseconds wait,
                                      std::vector<std::string>& arrLines) {
  CEtpChannelDescribe describe;
  for (const CEtpCurveRef& curve : arrCurves)
    describe.arrUris.push_back(
        CEtpChannelUri::Of(curve.strUidWell, curve.strUidWellbore, curve.strUidLog, curve.strMnemonic));
  CResult<int64_t> sent = m_connection.Send(describe);
  if (!sent.IsOk()) return sent.Status();

  // The store may refuse each URI it does not know on its own and describe the rest.
  size_t nRefused = 0;
  std::string strLastRefusal;
  bool bFinal = false;
  auto deadline = std::chrono::steady_clock::now() + wait;
  // Ends when a final metadata part arrives, or when every URI asked for has been refused.
  // Refusals alone never set bFinal.
  while (!bFinal && nRefused < describe.arrUris.size()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // If a refusal came and nothing was described before time ran out, the error includes that
    // refusal; otherwise it reports a plain timeout.
    if (left.count() <= 0) {
      if (!strLastRefusal.empty() && m_mapChannels.empty())
        return CStatus::Error(kContext, "the store described none of the curves: " + strLastRefusal);
      return CStatus::Error(kContext, "the store did not describe the curves in time");
    }
    CEtpReceived received = m_connection.Receive(left);
    // A closed connection ends Describe with the connection's own status.
    if (received.eKind == CEtpReceived::EKind::kEnded) return received.status;
    if (received.eKind == CEtpReceived::EKind::kBadFrame) {
      arrLines.push_back("ETP: a message that could not be read was ignored: " + received.status.ToString());
      continue;
    }
    if (received.eKind != CEtpReceived::EKind::kMessage) continue;
    const CEtpMessage& message = received.message;
    // Only messages that answer this describe request, matched by the id Send returned, are taken.
    if (message.header.nCorrelationId != sent.Value()) {
      arrLines.push_back("ETP: a message that answers nothing asked was ignored");
      continue;
    }
    if (const auto* pRefusal = std::get_if<CEtpProtocolException>(&message.body)) {
      ++nRefused;
      strLastRefusal = Refusal(*pRefusal);
      arrLines.push_back("ETP: the store did not describe a curve: " + strLastRefusal);
      continue;
    }
    if (const auto* pMetadata = std::get_if<CEtpChannelMetadata>(&message.body)) {
      TakeMetadata(*pMetadata, arrLines);
      // A non-final part keeps the loop waiting, so parts before FinalPart accumulate in the
      // table.
      bFinal = IsFinalPart(message.header);
    }
  }
  // Fails only when the table is still empty; a partial description succeeds.
  if (m_mapChannels.empty())
    return CStatus::Error(kContext, strLastRefusal.empty() ? "the store described none of the curves"
                                                           : "the store described none of the curves: " + strLastRefusal);
  // Curves are matched by mnemonic (case ignored) against the described channel names, so a curve
  // described under another name is also reported here.
  for (const CEtpCurveRef& curve : arrCurves)
    if (FindChannel(curve.strMnemonic) == nullptr)
      arrLines.push_back("ETP: curve " + curve.strMnemonic + " is not streamed by the store");
  return CStatus::Ok();
}

void CEtpChannelConsumer::TakeMetadata(const CEtpChannelMetadata& metadata, std::vector<std::string>& arrLines) {
  for (const CEtpChannelMetadataRecord& record : metadata.arrChannels) {
    // A record without a name is reported under its URI.
    std::string strName = record.strChannelName.empty() ? record.strChannelUri : record.strChannelName;
    if (record.arrIndexes.empty()) {
      arrLines.push_back("ETP: channel " + strName + " has no index; not streamed");
      continue;
    }
    // Only the first index of a record decides whether the channel is usable.
    const CEtpIndexMetadataRecord& index = record.arrIndexes.front();
    if (index.eIndexType != EEtpChannelIndexType::Depth) {
      arrLines.push_back("ETP: channel " + strName + " is indexed by time; only depth logs stream");
      continue;
    }
    // Keeping the scale in range is what lets Handle dereference the CEtpScaledIndex conversions
    // of this channel without a check.
    if (index.nScale < -CEtpScaledIndex::kMaxScale || index.nScale > CEtpScaledIndex::kMaxScale) {
      arrLines.push_back("ETP: channel " + strName + " has index scale " + std::to_string(index.nScale) +
                         ", out of range; not streamed");
      continue;
    }
    // A unit that m_metresPerUnit does not recognize as a length rejects the channel.
    std::optional<double> dFactor = m_metresPerUnit(index.strUom);
    if (!dFactor) {
      arrLines.push_back("ETP: channel " + strName + " has the index unit \"" + index.strUom +
                         "\", which is no length; not streamed");
      continue;
    }
    CEtpChannel channel;
    channel.nChannelId = record.nChannelId;
    channel.strUri = record.strChannelUri;
    channel.strMnemonic = record.strChannelName;
    channel.strUom = record.strUom;
    channel.strIndexUom = index.strUom;
    channel.nScale = index.nScale;
    channel.eDirection = index.eDirection;
    channel.eStatus = record.eStatus;
    channel.dMetresPerIndexUnit = *dFactor;
    // A later record with the same id replaces the entry whole, which also clears bRemoved and
    // nFurthestIndex.
    m_mapChannels[channel.nChannelId] = channel;
  }
}

const CEtpChannel* CEtpChannelConsumer::FindChannel(std::string_view strMnemonic) const {
  // Linear scan in ascending id order, so if two channels share a mnemonic (case ignored), the
  // lower id wins.
  for (const auto& [nId, channel] : m_mapChannels)
    if (EqualsNoCase(channel.strMnemonic, strMnemonic)) return &channel;
  return nullptr;
}

std::vector<int64_t> CEtpChannelConsumer::LiveChannelIds() const {
  std::vector<int64_t> arrIds;
  // Ids come out ascending, from the map's order.
  for (const auto& [nId, channel] : m_mapChannels)
    if (!channel.bRemoved) arrIds.push_back(nId);
  return arrIds;
}

CStatus CEtpChannelConsumer::StartStreaming(std::optional<int64_t> nLastHeld) {
  CEtpChannelStreamingStart start;
  for (int64_t nId : LiveChannelIds()) {
    CEtpChannelStreamingInfo info;
    info.nChannelId = nId;
    if (nLastHeld) {
      info.startIndex.item = *nLastHeld;
      // nId comes from the table, so operator[] finds an entry here and inserts none.
      const CEtpChannel& channel = m_mapChannels[nId];
      CHeld& held = m_mapHeld[nId];
      // The floor only moves forward. For example, on an Increasing channel with floor 500,
      // nLastHeld 400 keeps 500 while nLastHeld 600 makes 600.
      if (!held.nFloor || Beyond(channel, *nLastHeld, *held.nFloor)) held.nFloor = *nLastHeld;
      // Lets TakeData drop the re-sent start row once without counting it as a duplicate.
      held.nStartRepeat = *nLastHeld;
    }
    info.bReceiveChangeNotification = true;
    start.arrChannels.push_back(info);
  }
  // Checked before sending, so nothing goes out when every channel is removed or none was
  // described.
  if (start.arrChannels.empty()) return CStatus::Error(kContext, "no channel to stream");
  CResult<int64_t> sent = m_connection.Send(start);
  return sent.IsOk() ? CStatus::Ok() : sent.Status();
}

CStatus CEtpChannelConsumer::StopStreaming() {
  CResult<int64_t> sent = m_connection.Send(CEtpChannelStreamingStop{LiveChannelIds()});
  return sent.IsOk() ? CStatus::Ok() : sent.Status();
}

CResult<int64_t> CEtpChannelConsumer::RequestRange(int64_t nStartIndex, int64_t nEndIndex) {
  CEtpChannelRangeRequest request;
  // One range entry covers every live channel with the same start and end.
  request.arrChannelRanges.push_back(CEtpChannelRangeInfo{LiveChannelIds(), nStartIndex, nEndIndex});
  if (request.arrChannelRanges.front().arrChannelId.empty()) return CStatus::Error(kContext, "no channel to ask for");
  CResult<int64_t> sent = m_connection.Send(request);
  // The recorded message id is what lets Handle accept data correlated to this request.
  if (sent.IsOk()) m_setOpenRanges.insert(sent.Value());
  return sent;
}

CEtpBatch CEtpChannelConsumer::Receive(std::chrono::milliseconds wait) {
  CEtpBatch batch;
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamped at zero, so an expired wait still polls once; the loop always makes at least one
    // receive, even for a zero wait.
    CEtpReceived received = m_connection.Receive(std::max(left, std::chrono::milliseconds(0)));
    if (received.eKind == CEtpReceived::EKind::kEnded) {
      batch.status = received.status;
      break;
    }
    if (received.eKind == CEtpReceived::EKind::kBadFrame)
      batch.arrLines.push_back("ETP: a message that could not be read was ignored: " + received.status.ToString());
    if (received.eKind == CEtpReceived::EKind::kMessage) Handle(received.message, batch);
    // An error status or any finished range hands the batch up at once, with everything taken so
    // far.
    if (!batch.status.IsOk() || !batch.arrRangesFinished.empty()) break;
    // A store that never stops sending still gets the batch handed up at the end of the wait.
    if (left.count() <= 0) break;
  }
  // Rows that came late sit behind later ones of the same batch: the batch goes up in order.
  for (CEtpChannelRows& rows : batch.arrRows) {
    // Sorting is in the channel's direction and stable, so equal indexes keep their arrival order.
    // For example, indexes 30, 10, 20 become 10, 20, 30 when Increasing and 30, 20, 10 when
    // Decreasing.
    const CEtpChannel& channel = m_mapChannels[rows.nChannelId];
    std::stable_sort(rows.arrSamples.begin(), rows.arrSamples.end(),
                     [&](const CEtpSample& a, const CEtpSample& b) { return Beyond(channel, b.nIndex, a.nIndex); });
  }
  // Each count becomes at most one summary line, and only when it is non-zero.
  if (batch.nDuplicates > 0)
    batch.arrLines.push_back("ETP: " + std::to_string(batch.nDuplicates) + " values already received were dropped");
  if (batch.nReordered > 0)
    batch.arrLines.push_back("ETP: " + std::to_string(batch.nReordered) + " values came out of order and were sorted");
  if (batch.nSkippedValues > 0)
    batch.arrLines.push_back("ETP: " + std::to_string(batch.nSkippedValues) + " values that are no number were skipped");
  return batch;
}

void CEtpChannelConsumer::Handle(const CEtpMessage& message, CEtpBatch& batch) {
  const CEtpMessageHeader& header = message.header;
  // A correlation id of 0 means unsolicited live data; any other id must belong to an open range
  // request.
  bool bRangeAnswer = header.nCorrelationId != 0 && m_setOpenRanges.count(header.nCorrelationId) > 0;
  if (const auto* pData = std::get_if<CEtpChannelData>(&message.body)) {
    if (header.nCorrelationId != 0 && !bRangeAnswer) {
      batch.arrLines.push_back("ETP: data answering nothing asked was ignored");
      return;
    }
    // Data is taken before the range is closed, so the last part's samples are in the same batch
    // that lists the range as finished.
    TakeData(pData->arrData, batch);
    if (bRangeAnswer && IsFinalPart(header)) {
      m_setOpenRanges.erase(header.nCorrelationId);
      batch.arrRangesFinished.push_back(header.nCorrelationId);
    }
  } else if (const auto* pChange = std::get_if<CEtpChannelDataChange>(&message.body)) {
    auto found = m_mapChannels.find(pChange->nChannelId);
    // A change to a removed channel is ignored like one to an unknown channel.
    if (found == m_mapChannels.end() || found->second.bRemoved) {
      batch.arrLines.push_back("ETP: a change of unknown channel " + std::to_string(pChange->nChannelId) +
                               " was ignored");
      return;
    }
    CEtpChannel& channel = found->second;
    CEtpReplacement replacement;
    replacement.nChannelId = channel.nChannelId;
    replacement.strMnemonic = channel.strMnemonic;
    replacement.nStartIndex = pChange->nStartIndex;
    replacement.nEndIndex = pChange->nEndIndex;
    double dUnit = channel.dMetresPerIndexUnit;
    // Metres are the index in its unit multiplied by the channel's metres per unit. This relies on
    // the scale that TakeMetadata checked.
    replacement.dStartMetres = *CEtpScaledIndex::InUnit(pChange->nStartIndex, channel.nScale) * dUnit;
    replacement.dEndMetres = *CEtpScaledIndex::InUnit(pChange->nEndIndex, channel.nScale) * dUnit;
    // Taking min and max makes the range test work whichever way round the store gives start and
    // end.
    int64_t nLow = std::min(pChange->nStartIndex, pChange->nEndIndex);
    int64_t nHigh = std::max(pChange->nStartIndex, pChange->nEndIndex);
    for (const CEtpDataItem& item : pChange->arrData) {
      // Items are kept only if they belong to this channel and lie inside the range, bounds
      // included.
      if (item.nChannelId != channel.nChannelId || item.arrIndexes.empty() || item.arrIndexes.front() < nLow ||
          item.arrIndexes.front() > nHigh) {
        batch.arrLines.push_back("ETP: a changed value outside its channel or range was ignored");
        continue;
      }
      // Items in a change are neither checked against nor added to m_mapHeld.
      if (std::optional<CEtpSample> sample = Sample(channel, item, batch)) replacement.arrSamples.push_back(*sample);
    }
    // Stable sort followed by unique keeps the first-arrived sample of each index. For example, 5
    // (first), 3, 5 (second) becomes 3, 5 (first).
    std::stable_sort(replacement.arrSamples.begin(), replacement.arrSamples.end(),
                     [&](const CEtpSample& a, const CEtpSample& b) { return Beyond(channel, b.nIndex, a.nIndex); });
    auto last = std::unique(replacement.arrSamples.begin(), replacement.arrSamples.end(),
                            [](const CEtpSample& a, const CEtpSample& b) { return a.nIndex == b.nIndex; });
    replacement.arrSamples.erase(last, replacement.arrSamples.end());
    batch.arrLines.push_back("ETP: the store replaced " + channel.strMnemonic + " from " +
                             *CEtpScaledIndex::Text(pChange->nStartIndex, channel.nScale) + " to " +
                             *CEtpScaledIndex::Text(pChange->nEndIndex, channel.nScale) + " " + channel.strIndexUom);
    batch.arrReplacements.push_back(std::move(replacement));
  } else if (const auto* pStatus = std::get_if<CEtpChannelStatusChange>(&message.body)) {
    auto found = m_mapChannels.find(pStatus->nChannelId);
    if (found == m_mapChannels.end()) {
      batch.arrLines.push_back("ETP: a status of unknown channel " + std::to_string(pStatus->nChannelId) +
                               " was ignored");
      return;
    }
    // Unlike data and changes, a status is applied even to a channel already marked removed.
    found->second.eStatus = pStatus->eStatus;
    // Any status other than Active or Inactive is reported as closed.
    const char* pszStatus = pStatus->eStatus == EEtpChannelStatus::Active     ? "active"
                            : pStatus->eStatus == EEtpChannelStatus::Inactive ? "inactive"
                                                                              : "closed";
    batch.arrLines.push_back("ETP: curve " + found->second.strMnemonic + " is now " + pszStatus);
  } else if (const auto* pRemove = std::get_if<CEtpChannelRemove>(&message.body)) {
    auto found = m_mapChannels.find(pRemove->nChannelId);
    if (found == m_mapChannels.end() || found->second.bRemoved) {
      batch.arrLines.push_back("ETP: the removal of unknown channel " + std::to_string(pRemove->nChannelId) +
                               " was ignored");
      return;
    }
    // The entry stays in the table: LiveChannelIds skips it and TakeData treats its later data as
    // unknown.
    found->second.bRemoved = true;
    batch.arrRemoved.push_back(pRemove->nChannelId);
    batch.arrLines.push_back("ETP: the store removed curve " + found->second.strMnemonic +
                             (pRemove->strRemoveReason ? ": " + *pRemove->strRemoveReason : std::string()) +
                             "; the other curves go on");
  } else if (const auto* pRefusal = std::get_if<CEtpProtocolException>(&message.body)) {
    bool bOfRange = bRangeAnswer;
    // A refused range leaves the open set without appearing in arrRangesFinished; the error status
    // ends the Receive loop instead.
    if (bOfRange) m_setOpenRanges.erase(header.nCorrelationId);
    batch.status = CStatus::Error(kContext, std::string(bOfRange ? "the store refused the range request: "
                                                                 : "the store reported an error: ") +
                                                Refusal(*pRefusal));
  } else if (const auto* pClose = std::get_if<CEtpCloseSession>(&message.body)) {
    batch.status = CStatus::Error(kContext, "the store closed the session" +
                                                (pClose->strReason ? ": " + *pClose->strReason : std::string()));
  } else if (!std::holds_alternative<CEtpAcknowledge>(message.body)) {
    batch.arrLines.push_back("ETP: message " + std::to_string(header.nProtocol) + "/" +
                             std::to_string(header.nMessageType) + " was not expected here and was ignored");
  }
}

std::optional<CEtpSample> CEtpChannelConsumer::Sample(const CEtpChannel& channel, const CEtpDataItem& item,
                                                      CEtpBatch& batch) const {
  if (IsNull(item.value)) return std::nullopt;
  std::optional<double> dValue = NumberOf(item.value);
  if (!dValue) {
    ++batch.nSkippedValues;
    return std::nullopt;
  }
  // The scale was checked when the channel was described, so the index always has its text.
  double dIndex = CEtpScaledIndex::InUnit(item.arrIndexes.front(), channel.nScale).value_or(0.0);
  // The sample keeps the raw scaled index next to the metres derived from it.
  return CEtpSample{item.arrIndexes.front(), dIndex * channel.dMetresPerIndexUnit, *dValue};
}

void CEtpChannelConsumer::TakeData(const std::vector<CEtpDataItem>& arrItems, CEtpBatch& batch) {
  // The items of each channel in the order they came.
  std::map<int64_t, std::vector<const CEtpDataItem*>> mapByChannel;
  for (const CEtpDataItem& item : arrItems) {
    auto found = m_mapChannels.find(item.nChannelId);
    if (found == m_mapChannels.end() || found->second.bRemoved) {
      // Each unknown or removed id is reported once for the life of the consumer, not once per
      // batch.
      if (m_setUnknownReported.insert(item.nChannelId).second)
        batch.arrLines.push_back("ETP: values of unknown channel " + std::to_string(item.nChannelId) +
                                 " were ignored");
      continue;
    }
    if (item.arrIndexes.empty()) {
      batch.arrLines.push_back("ETP: a value without an index was ignored");
      continue;
    }
    mapByChannel[item.nChannelId].push_back(&item);
  }
  for (auto& [nId, arrChannelItems] : mapByChannel) {
    CEtpChannel& channel = m_mapChannels[nId];
    CEtpChannelRows* pRows = nullptr;
    // Reuses the row entry this channel got from an earlier message in the same batch.
    for (CEtpChannelRows& rows : batch.arrRows)
      if (rows.nChannelId == nId) pRows = &rows;
    for (const CEtpDataItem* pItem : arrChannelItems) {
      int64_t nIndex = pItem->arrIndexes.front();
      // Held indexes are dropped before NoteHeld, so an index is handed up at most once.
      if (IsHeld(channel, nIndex)) {
        CHeld& held = m_mapHeld[nId];
        // Only the first arrival of the start index is excused; later repeats of it count as
        // duplicates.
        if (held.nStartRepeat == nIndex)
          held.nStartRepeat.reset();  // the start row, sent again as expected: once only
        else
          ++batch.nDuplicates;
        continue;
      }
      // The index is marked held even if Sample then yields nothing, so a resend of a null value
      // also counts as a duplicate.
      NoteHeld(channel, nIndex);
      // An index behind the furthest one is still handed up but counted as reordered; otherwise it
      // becomes the new furthest.
      if (channel.nFurthestIndex && Beyond(channel, *channel.nFurthestIndex, nIndex))
        ++batch.nReordered;
      else
        channel.nFurthestIndex = nIndex;
      std::optional<CEtpSample> sample = Sample(channel, *pItem, batch);
      if (!sample) continue;
      // Row entries are created only when a sample exists, so a channel whose values were all null
      // adds no entry.
      if (pRows == nullptr) {
        batch.arrRows.push_back(CEtpChannelRows{nId, channel.strMnemonic, {}});
        pRows = &batch.arrRows.back();
      }
      pRows->arrSamples.push_back(*sample);
    }
  }
}

bool CEtpChannelConsumer::IsHeld(const CEtpChannel& channel, int64_t nIndex) const {
  auto found = m_mapHeld.find(channel.nChannelId);
  if (found == m_mapHeld.end()) return false;
  const CHeld& held = found->second;
  // Anything at or behind the floor is held. For example, on an Increasing channel with floor 100,
  // indexes 100 and 99 are held, while 101 is held only if it is in the set.
  if (held.nFloor && !Beyond(channel, nIndex, *held.nFloor)) return true;
  return held.setIndexes.count(nIndex) > 0;
}

void CEtpChannelConsumer::NoteHeld(const CEtpChannel& channel, int64_t nIndex) {
  CHeld& held = m_mapHeld[channel.nChannelId];
  held.setIndexes.insert(nIndex);
  // Past kMaxHeldIndexes entries, the nearest index (the smallest when Increasing, the largest
  // when Decreasing) leaves the set and becomes the floor. For example, an Increasing set holding
  // 1 to 100001 ends with floor 1 and the set 2 to 100001.
  if (held.setIndexes.size() <= kMaxHeldIndexes) return;
  // The nearest index folds into the floor.
  auto nearest = channel.eDirection == EEtpIndexDirection::Decreasing ? std::prev(held.setIndexes.end())
                                                                       : held.setIndexes.begin();
  held.nFloor = *nearest;
  held.setIndexes.erase(nearest);
}
