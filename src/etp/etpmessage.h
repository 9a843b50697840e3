// CEtpMessage: one ETP 1.1 message as it travels in one binary WebSocket frame, a MessageHeader
// and then the body the header names. The bodies read here are the Core session messages and the
// ChannelStreaming messages; any other body is kept as its bytes (CEtpUnknownBody), so the caller
// can refuse it with a ProtocolException instead of dropping the session. Plain value; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "common/status.h"
#include "etp/etpchannelstreaming.h"
#include "etp/etpcore.h"
#include "etp/etpmessageheader.h"

// The body of a message of a protocol or type not read here, as sent.
struct CEtpUnknownBody {
  std::vector<uint8_t> arrBytes;
  bool operator==(const CEtpUnknownBody&) const = default;
};

using CEtpMessageBody =
    std::variant<CEtpUnknownBody, CEtpRequestSession, CEtpOpenSession, CEtpCloseSession, CEtpProtocolException,
                 CEtpAcknowledge, CEtpStart, CEtpChannelDescribe, CEtpChannelMetadata, CEtpChannelData,
                 CEtpChannelStreamingStart, CEtpChannelStreamingStop, CEtpChannelDataChange, CEtpChannelRemove,
                 CEtpChannelRangeRequest, CEtpChannelStatusChange>;

struct CEtpMessage {
  CEtpMessageHeader header;
  CEtpMessageBody body;
  bool operator==(const CEtpMessage&) const = default;
};

// A frame split at the end of its header: which body follows and its bytes, still undecoded.
// Borrows the frame.
struct CEtpFrame {
  CEtpMessageHeader header;
  size_t nBodyIndex = 0;  // the alternative of CEtpMessageBody the header names; 0: unknown
  std::span<const uint8_t> body;
};

// The alternative of CEtpMessageBody for a header's protocol and message type, 0 for none read
// here. A ProtocolException or Acknowledge is found by its message type on any protocol.
size_t EtpBodyIndex(int32_t nProtocol, int32_t nMessageType);
// The schema's full name of the body at nBodyIndex ("" for an unknown body).
std::string_view EtpBodyName(size_t nBodyIndex);

// Reads the header of a frame. Fails (context "ETP message header") when the header is cut short
// or malformed; an unknown protocol or message type is no failure.
CResult<CEtpFrame> ReadEtpFrame(std::span<const uint8_t> frame);
// Reads a whole frame: header, then the body it names. Fails when either is cut short or
// malformed, or bytes follow the body; the context names the body's full name.
CResult<CEtpMessage> DecodeEtpMessage(std::span<const uint8_t> frame);
// The frame of a message: its header as given, then its body.
std::vector<uint8_t> EncodeEtpMessage(const CEtpMessage& message);

// A header for a body of type TBody.
template <class TBody>
CEtpMessageHeader MakeEtpHeader(int64_t nMessageId, int64_t nCorrelationId = 0, int32_t nMessageFlags = 0) {
  return CEtpMessageHeader{TBody::kProtocol, TBody::kMessageType, nCorrelationId, nMessageId, nMessageFlags};
}
