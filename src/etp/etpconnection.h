// CEtpConnection: whole ETP messages over one WebSocket connection. Send stamps each message with
// the next message id (rising from 1, as the store expects) and encodes it; Receive decodes the
// next binary message. A frame that does not decode is a kBadFrame value with the reason, never a
// throw: the connection stays usable, and the caller decides whether to go on. The connection
// borrows the CWebSocketClient (the caller owns it and its lifetime). One thread.
#pragma once

#include <chrono>
#include <cstdint>

#include "common/status.h"
#include "etp/etpmessage.h"

class CWebSocketClient;

// What one Receive brought.
struct CEtpReceived {
  enum class EKind {
    kMessage,    // message holds a decoded message
    kNoMessage,  // the wait ended first
    kBadFrame,   // a frame came that is no ETP message: status says why; the connection stays open
    kEnded,      // the connection is over: status says why
  };
  EKind eKind = EKind::kNoMessage;
  CEtpMessage message;
  CStatus status;
};

class CEtpConnection {
 public:
  explicit CEtpConnection(CWebSocketClient& socket) : m_socket(socket) {}

  // Sends one message with the next message id; the id sent, or why the send failed (the
  // connection is closed then).
  template <class TBody>
  CResult<int64_t> Send(const TBody& body, int64_t nCorrelationId = 0, int32_t nMessageFlags = 0) {
    CEtpMessage message{MakeEtpHeader<TBody>(0, nCorrelationId, nMessageFlags), CEtpMessageBody(body)};
    return SendMessage(std::move(message));
  }
  // The same with the header given (its message id is replaced by the next one).
  CResult<int64_t> SendMessage(CEtpMessage message);

  CEtpReceived Receive(std::chrono::milliseconds wait);

  CWebSocketClient& Socket() { return m_socket; }

 private:
  CWebSocketClient& m_socket;
  int64_t m_nNextMessageId = 1;
};
