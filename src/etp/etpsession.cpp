/*
 * Drives the Core handshake over the caller's connection. Open sends one RequestSession naming
 * ChannelStreaming, then reads frames until the answer correlated with its message id arrives, the
 * deadline passes, or the connection ends. The stored session id is the only state, so IsOpen,
 * SessionId and Close all follow from it.
 */
#include "etp/etpsession.h"

#include <algorithm>

namespace {
constexpr const char* kContext = "ETP session";
}

CStatus CEtpSession::Open(std::string_view strApplicationName, std::string_view strApplicationVersion,
                          std::chrono::milliseconds wait) {
  CEtpRequestSession request;
  request.strApplicationName = strApplicationName;
  request.strApplicationVersion = strApplicationVersion;
  CEtpSupportedProtocol protocol;
  protocol.nProtocol = kChannelStreaming;
  protocol.protocolVersion = CEtpVersion{1, 1, 0, 0};
  protocol.strRole = kStoreRole;
  request.arrRequestedProtocols.push_back(protocol);
  CResult<int64_t> sent = m_connection.Send(request);
  if (!sent.IsOk()) return sent.Status();

  // One deadline covers the whole wait, however many unrelated frames arrive. Each Receive gets
  // only the time still left, so a busy stream cannot stretch the wait.
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return CStatus::Transient(kContext, "the store did not answer the session request in time");
    CEtpReceived received = m_connection.Receive(left);
    if (received.eKind == CEtpReceived::EKind::kEnded) return received.status;
    if (received.eKind == CEtpReceived::EKind::kBadFrame) return received.status;
    // Any other outcome, such as a Receive whose wait ran out, loops back to the deadline check.
    if (received.eKind != CEtpReceived::EKind::kMessage) continue;
    // Only the answer to our request counts; anything else before it is no session yet.
    if (received.message.header.nCorrelationId != sent.Value()) continue;
    if (const auto* pRefusal = std::get_if<CEtpProtocolException>(&received.message.body))
      return CStatus::Refused(kContext, "the store refused the session: " + pRefusal->strErrorMessage + " (code " +
                                          std::to_string(pRefusal->nErrorCode) + ")");
    const auto* pOpen = std::get_if<CEtpOpenSession>(&received.message.body);
    // A correlated answer of another type is skipped, so the loop keeps waiting for an OpenSession
    // or a refusal until the deadline.
    if (pOpen == nullptr) continue;
    bool bStreams = std::any_of(pOpen->arrSupportedProtocols.begin(), pOpen->arrSupportedProtocols.end(),
                                [](const CEtpSupportedProtocol& p) { return p.nProtocol == kChannelStreaming; });
    if (!bStreams) return CStatus::Refused(kContext, "the store opened a session without channel streaming");
    // The id is kept only when it is non-empty, because IsOpen treats an empty id as no session.
    if (pOpen->strSessionId.empty()) return CStatus::Error(kContext, "the store opened a session without an id");
    m_strSessionId = pOpen->strSessionId;
    return CStatus::Ok();
  }
}

CStatus CEtpSession::Close(std::string_view strReason) {
  if (!IsOpen()) return CStatus::Ok();
  // The id is cleared before sending, so the session counts as closed even when the CloseSession
  // cannot be sent and that failure is returned.
  m_strSessionId.clear();
  CEtpCloseSession close;
  close.strReason = std::string(strReason);
  CResult<int64_t> sent = m_connection.Send(close);
  return sent.IsOk() ? CStatus::Ok() : sent.Status();
}
