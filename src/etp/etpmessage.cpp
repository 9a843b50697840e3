/*
 * Maps header numbers to body alternatives through a compile-time table built from each body's
 * kProtocol, kMessageType and kSchemaName. DecodeEtpMessage reads the header and the body it names
 * with one Avro decoder. ReadEtpFrame stops after the header.
 */
#include "etp/etpmessage.h"

#include <array>
#include <string>
#include <utility>

namespace {

constexpr size_t kBodyCount = std::variant_size_v<CEtpMessageBody>;

struct CBodyKind {
  int32_t nProtocol = -1;
  int32_t nMessageType = -1;
  std::string_view strName;
};

// Protocol, message type and name of every alternative; the unknown body matches nothing.
template <size_t... Is>
constexpr std::array<CBodyKind, kBodyCount> BodyKinds(std::index_sequence<Is...>) {
  // The +1 skips alternative 0, the unknown body. A default CBodyKind (-1, -1, empty name) fills
  // the last slot, so the array holds kBodyCount entries.
  return {CBodyKind{std::variant_alternative_t<Is + 1, CEtpMessageBody>::kProtocol,
                    std::variant_alternative_t<Is + 1, CEtpMessageBody>::kMessageType,
                    std::variant_alternative_t<Is + 1, CEtpMessageBody>::kSchemaName}...,
          CBodyKind{}};
}
// Index i + 1 of the variant sits at i here; the unknown body is last.
constexpr std::array<CBodyKind, kBodyCount> kBodyKinds = BodyKinds(std::make_index_sequence<kBodyCount - 1>{});

bool IsAnyProtocolType(int32_t nMessageType) {
  return nMessageType == CEtpProtocolException::kMessageType || nMessageType == CEtpAcknowledge::kMessageType;
}

// The fold compares nIndex with every index and reads only the matching alternative. nIndex counts
// from zero, so 3 emplaces alternative 4, CEtpProtocolException.
template <size_t... Is>
void ReadBody(CAvroDecoder& decoder, size_t nIndex, CEtpMessageBody& body, std::index_sequence<Is...>) {
  ((Is == nIndex ? AvroRead(decoder, body.template emplace<Is + 1>()) : void()), ...);
}

}  // namespace

size_t EtpBodyIndex(int32_t nProtocol, int32_t nMessageType) {
  for (size_t i = 0; i + 1 < kBodyCount; ++i) {
    const CBodyKind& kind = kBodyKinds[i];
    if (kind.nMessageType != nMessageType) continue;
    // Types 1000 and 1001 match on any protocol. Other types also need the protocol: type 1 is
    // RequestSession on protocol 0 but ChannelDescribe on protocol 1.
    if (kind.nProtocol == nProtocol || IsAnyProtocolType(nMessageType)) return i + 1;
  }
  return 0;
}

std::string_view EtpBodyName(size_t nBodyIndex) {
  if (nBodyIndex == 0 || nBodyIndex >= kBodyCount) return {};
  return kBodyKinds[nBodyIndex - 1].strName;
}

CResult<CEtpFrame> ReadEtpFrame(std::span<const uint8_t> frame) {
  CAvroDecoder decoder(frame);
  CEtpFrame result;
  AvroRead(decoder, result.header);
  if (!decoder.IsOk()) return CStatus::Error("ETP message header", decoder.Status().Message());
  result.nBodyIndex = EtpBodyIndex(result.header.nProtocol, result.header.nMessageType);
  result.body = frame.subspan(decoder.Offset());
  return result;
}

CResult<CEtpMessage> DecodeEtpMessage(std::span<const uint8_t> frame) {
  // One decoder over the whole frame, so a fault's byte offset counts from the frame's start.
  CAvroDecoder decoder(frame);
  CEtpMessage message;
  AvroRead(decoder, message.header);
  if (!decoder.IsOk()) return CStatus::Error("ETP message header", decoder.Status().Message());
  const size_t nIndex = EtpBodyIndex(message.header.nProtocol, message.header.nMessageType);
  // The bytes of an unknown body are kept unchecked, so after a good header such a frame cannot
  // fail.
  if (nIndex == 0) {
    const std::span<const uint8_t> body = frame.subspan(decoder.Offset());
    message.body = CEtpUnknownBody{std::vector<uint8_t>(body.begin(), body.end())};
    return message;
  }
  ReadBody(decoder, nIndex - 1, message.body, std::make_index_sequence<kBodyCount - 1>{});
  const CStatus status = decoder.Finish();
  if (!status.IsOk()) return CStatus::Error("ETP " + std::string(EtpBodyName(nIndex)), status.Message());
  return message;
}

std::vector<uint8_t> EncodeEtpMessage(const CEtpMessage& message) {
  CAvroEncoder encoder;
  AvroWrite(encoder, message.header);
  std::visit(
      [&encoder](const auto& body) {
        if constexpr (std::is_same_v<std::decay_t<decltype(body)>, CEtpUnknownBody>) {
          encoder.WriteFixed(body.arrBytes);
        } else {
          AvroWrite(encoder, body);
        }
      },
      message.body);
  return encoder.TakeBytes();
}
