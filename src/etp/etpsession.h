// CEtpSession: the Core part of a live-data session with a store, on a connection the caller owns.
// Open asks for ChannelStreaming with this program as consumer and waits for the store's yes (the
// session id) or its refusal (the store's code and text as the error); Close says goodbye. The
// requested protocol names the role the store is to play ("producer"), as stores read it. One
// thread.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/status.h"
#include "etp/etpconnection.h"

class CEtpSession {
 public:
  static constexpr int32_t kChannelStreaming = 1;
  static constexpr const char* kStoreRole = "producer";

  explicit CEtpSession(CEtpConnection& connection) : m_connection(connection) {}

  // RequestSession, then waits at most `wait` for the answer. Fails with "the store refused the
  // session: <text> (code N)" on a ProtocolException, when the store does not offer
  // ChannelStreaming, when no answer comes, or when the connection ends.
  CStatus Open(std::string_view strApplicationName, std::string_view strApplicationVersion,
               std::chrono::milliseconds wait);
  bool IsOpen() const { return !m_strSessionId.empty(); }
  const std::string& SessionId() const { return m_strSessionId; }

  // CloseSession with the reason; OK when the session was not open.
  CStatus Close(std::string_view strReason);

 private:
  CEtpConnection& m_connection;
  std::string m_strSessionId;
};
