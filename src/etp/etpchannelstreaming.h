// The messages of ETP 1.1's ChannelStreaming protocol (protocol 1) between a consumer (us) and a
// store as producer, as plain values (full names under Energistics.Protocol.ChannelStreaming; field
// conventions as in etpdatatypes.h). kMessageType is the header number the schema gives each.
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "etp/etpdatatypes.h"

// Consumer: opens the protocol, with the most messages a second and data items a message it takes.
struct CEtpStart {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.Start";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 0;
  int32_t nMaxMessageRate = 0;
  int32_t nMaxDataItems = 0;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nMaxMessageRate, self.nMaxDataItems);
  }
  bool operator==(const CEtpStart&) const = default;
};

// Consumer: asks for the metadata of the channels under these URIs.
struct CEtpChannelDescribe {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.ChannelDescribe";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 1;
  std::vector<std::string> arrUris;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrUris);
  }
  bool operator==(const CEtpChannelDescribe&) const = default;
};

// Producer: the channels a describe found; may come in several parts (see the header's flags).
struct CEtpChannelMetadata {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.ChannelMetadata";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 2;
  std::vector<CEtpChannelMetadataRecord> arrChannels;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrChannels);
  }
  bool operator==(const CEtpChannelMetadata&) const = default;
};

// Producer: values of streaming channels, or of a range request.
struct CEtpChannelData {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.ChannelData";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 3;
  std::vector<CEtpDataItem> arrData;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrData);
  }
  bool operator==(const CEtpChannelData&) const = default;
};

// Consumer: starts streaming these channels, each from its start index.
struct CEtpChannelStreamingStart {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.ChannelStreamingStart";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 4;
  std::vector<CEtpChannelStreamingInfo> arrChannels;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrChannels);
  }
  bool operator==(const CEtpChannelStreamingStart&) const = default;
};

// Consumer: stops streaming these channel ids.
struct CEtpChannelStreamingStop {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.ChannelStreamingStop";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 5;
  std::vector<int64_t> arrChannels;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrChannels);
  }
  bool operator==(const CEtpChannelStreamingStop&) const = default;
};

// Producer: the values of a channel from start to end index were replaced by these.
struct CEtpChannelDataChange {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.ChannelDataChange";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 6;
  int64_t nChannelId = 0;
  int64_t nStartIndex = 0;
  int64_t nEndIndex = 0;
  std::vector<CEtpDataItem> arrData;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nChannelId, self.nStartIndex, self.nEndIndex, self.arrData);
  }
  bool operator==(const CEtpChannelDataChange&) const = default;
};

// Producer: a channel is gone, perhaps with the reason.
struct CEtpChannelRemove {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.ChannelRemove";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 8;
  int64_t nChannelId = 0;
  std::optional<std::string> strRemoveReason;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nChannelId, self.strRemoveReason);
  }
  bool operator==(const CEtpChannelRemove&) const = default;
};

// Consumer: asks for the stored values of channels over index ranges (answered by ChannelData).
struct CEtpChannelRangeRequest {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.ChannelRangeRequest";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 9;
  std::vector<CEtpChannelRangeInfo> arrChannelRanges;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrChannelRanges);
  }
  bool operator==(const CEtpChannelRangeRequest&) const = default;
};

// Producer: a channel became active, inactive or closed.
struct CEtpChannelStatusChange {
  static constexpr const char* kSchemaName = "Energistics.Protocol.ChannelStreaming.ChannelStatusChange";
  static constexpr int32_t kProtocol = 1;
  static constexpr int32_t kMessageType = 10;
  int64_t nChannelId = 0;
  EEtpChannelStatus eStatus = EEtpChannelStatus::Active;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nChannelId, self.eStatus);
  }
  bool operator==(const CEtpChannelStatusChange&) const = default;
};
