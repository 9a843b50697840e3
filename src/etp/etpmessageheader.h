// CEtpMessageHeader: Energistics.Datatypes.MessageHeader, the record before every message body in
// a frame. protocol and messageType name the body; a reply carries the messageId of the request it
// answers as its correlationId; the flags mark the parts of a message sent in several. Plain value;
// any thread.
#pragma once

#include <cstdint>

#include "etp/avrovalues.h"

struct CEtpMessageHeader {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.MessageHeader";
  // messageFlags bits: an answer in several messages (ChannelMetadata, for one) has MultiPart on
  // each and FinalPart on the last, all with the request's messageId as correlationId.
  static constexpr int32_t kFlagMultiPart = 0x1;
  static constexpr int32_t kFlagFinalPart = 0x2;

  int32_t nProtocol = 0;
  int32_t nMessageType = 0;
  int64_t nCorrelationId = 0;
  int64_t nMessageId = 0;
  int32_t nMessageFlags = 0;

  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nProtocol, self.nMessageType, self.nCorrelationId, self.nMessageId, self.nMessageFlags);
  }
  bool operator==(const CEtpMessageHeader&) const = default;
};
