/*
 * Sends and receives whole ETP messages over the borrowed WebSocket client. SendMessage stamps the
 * next id on the header and encodes the message. Receive turns the socket's outcome into a
 * CEtpReceived and decodes message frames.
 */
#include "etp/etpconnection.h"

#include <string_view>

#include "etp/websocketclient.h"

CResult<int64_t> CEtpConnection::SendMessage(CEtpMessage message) {
  message.header.nMessageId = m_nNextMessageId;
  std::vector<uint8_t> arrFrame = EncodeEtpMessage(message);
  CStatus status = m_socket.Send(std::string_view(reinterpret_cast<const char*>(arrFrame.data()), arrFrame.size()));
  if (!status.IsOk()) return status;
  // The counter moves on only after a successful send, so a failed send does not use up an id: ids
  // run 1, 2, 3 over the sends that succeed.
  return m_nNextMessageId++;
}

CEtpReceived CEtpConnection::Receive(std::chrono::milliseconds wait) {
  CEtpReceived received;
  CWebSocketReceive frame = m_socket.Receive(wait);
  switch (frame.eKind) {
    case CWebSocketReceive::EKind::kNoMessage: received.eKind = CEtpReceived::EKind::kNoMessage; return received;
    case CWebSocketReceive::EKind::kEnded:
      received.eKind = CEtpReceived::EKind::kEnded;
      // When the store closes the connection in an orderly way, the socket gives an OK status.
      // That status is replaced by a transient error, so every kEnded carries a reason.
      received.status = frame.status.IsOk() ? CStatus::Transient("ETP connection", "the store closed the connection")
                                            : frame.status;
      return received;
    case CWebSocketReceive::EKind::kMessage: break;
  }
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(frame.strMessage.data()), frame.strMessage.size());
  CResult<CEtpMessage> decoded = DecodeEtpMessage(bytes);
  if (!decoded.IsOk()) {
    received.eKind = CEtpReceived::EKind::kBadFrame;
    received.status = decoded.Status();
    return received;
  }
  received.eKind = CEtpReceived::EKind::kMessage;
  received.message = std::move(decoded).Value();
  return received;
}
