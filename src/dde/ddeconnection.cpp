/*
 * Moves bytes between one non-blocking Unix socket and the frame queue of one conversation.
 * ReadAvailable drains the socket into m_strIn up to a read budget, then cuts complete
 * length-prefixed frames out of it and decodes them into m_queFrames. Send encodes a frame,
 * appends it to m_strOut and calls Flush, which writes from m_nOutSent on until the socket would
 * block. While WantsWrite is true the instance asks epoll for writability and calls Flush again.
 * Failures leave their reason in m_strError, and the caller decides when to close.
 */
#include "dde/ddeconnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Bytes read per call before other sockets get their turn.
constexpr size_t kReadBudget = 2 * CDdeFrame::kMaxPayloadBytes;
}  // namespace

CDdeConnection::CDdeConnection(int nFd, HCONV hConv, bool bClient, EDdeConnState eState)
    : m_hConv(hConv), m_bClient(bClient), m_eState(eState), m_nFd(nFd) {}

CDdeConnection::~CDdeConnection() { Close(); }

void CDdeConnection::Close() {
  if (m_nFd >= 0) ::close(m_nFd);
  m_nFd = -1;
}

bool CDdeConnection::ReadAvailable() {
  if (m_nFd < 0) return false;
  size_t nRead = 0;
  char buffer[65536];
  bool bOpen = true;
  // The budget keeps one busy partner from starving the others. Level-triggered epoll reports what
  // is left in the socket again on the next round.
  while (nRead < kReadBudget) {
    ssize_t n = ::recv(m_nFd, buffer, sizeof buffer, 0);
    if (n > 0) {
      m_strIn.append(buffer, static_cast<size_t>(n));
      nRead += static_cast<size_t>(n);
      continue;
    }
    // Zero is an orderly end; the bytes read before it are still decoded below, so their frames
    // can be served before the close.
    if (n == 0) {
      m_strError = "partner closed the conversation";
      bOpen = false;
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      m_strError = std::string("receive: ") + std::strerror(errno);
      bOpen = false;
    }
    break;
  }
  // Decode every complete frame; a bad length or payload ends the conversation.
  size_t nUsed = 0;
  // Walks with an offset and erases once at the end, so several frames cost one erase.
  while (m_strIn.size() - nUsed >= CDdeFrame::kLengthBytes) {
    uint32_t nLength = CDdeFrame::ReadLength(m_strIn.data() + nUsed);
    // A prefix announcing, say, 2 MiB exceeds kMaxPayloadBytes and breaks the stream at once
    // instead of waiting for bytes that would be refused.
    if (nLength == 0 || nLength > CDdeFrame::kMaxPayloadBytes) {
      m_strError = "frame length " + std::to_string(nLength) + " out of bounds";
      m_bBroken = true;
      break;
    }
    // Incomplete frame: its bytes wait for the next call.
    if (m_strIn.size() - nUsed - CDdeFrame::kLengthBytes < nLength) break;
    CResult<CDdeFrame> frame =
        CDdeFrame::Decode(std::string_view(m_strIn).substr(nUsed + CDdeFrame::kLengthBytes, nLength));
    if (!frame.IsOk()) {
      m_strError = frame.Status().ToString();
      m_bBroken = true;
      break;
    }
    m_queFrames.push_back(std::move(frame).Value());
    nUsed += CDdeFrame::kLengthBytes + nLength;
  }
  // A stream past a bad frame cannot be resynchronised, so its leftover bytes are dropped.
  if (m_bBroken) {
    m_strIn.clear();
    return false;
  }
  m_strIn.erase(0, nUsed);
  return bOpen;
}

bool CDdeConnection::Send(const CDdeFrame& frame) {
  if (m_nFd < 0) return false;
  CResult<std::string> bytes = frame.Encode();
  if (!bytes.IsOk()) {
    m_strError = bytes.Status().ToString();
    return false;
  }
  // Only unsent bytes count: with 7 MiB unsent and a 2 MiB frame, the 8 MiB cap is exceeded and
  // the frame is refused.
  if (m_strOut.size() - m_nOutSent + bytes.Value().size() > kMaxPendingOutput) {
    m_strError = "partner does not read its answers";
    return false;
  }
  m_strOut += bytes.Value();
  return Flush();
}

bool CDdeConnection::Flush() {
  while (m_nFd >= 0 && m_nOutSent < m_strOut.size()) {
    // MSG_NOSIGNAL makes a write to a closed partner fail with EPIPE instead of raising a signal
    // that would end the process.
    ssize_t n = ::send(m_nFd, m_strOut.data() + m_nOutSent, m_strOut.size() - m_nOutSent, MSG_NOSIGNAL);
    if (n > 0) {
      m_nOutSent += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Socket full: the rest stays in m_strOut for the next EPOLLOUT.
      break;
    } else {
      m_strError = std::string("send: ") + std::strerror(errno);
      return false;
    }
  }
  // The buffer is reset only when all of it went out; otherwise m_nOutSent keeps the position, so
  // no byte goes out twice.
  if (m_nOutSent == m_strOut.size()) {
    m_strOut.clear();
    m_nOutSent = 0;
  }
  return m_nFd >= 0;
}
