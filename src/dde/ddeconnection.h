// CDdeConnection: one socket of the local messaging transport, either end of one conversation
// (or of one wild-connect exchange), with its byte buffers, its decoded frames not yet handled
// and the conversation state kept by the instance. Owned by CDdeInstance, which hands out
// shared references only while it dispatches a frame; one thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "dde/ddeframe.h"
#include "dde/ddetypes.h"

enum class EDdeConnState {
  Accepted,      // service side, waiting for Connect or WildConnect
  Connecting,    // client side, Connect sent, waiting for the answer
  WildAsking,    // client side, WildConnect sent, waiting for the answer
  Conversation,  // either side, conversation confirmed
};

class CDdeConnection {
 public:
  // Unanswered output beyond this means the partner stopped reading; the conversation is closed.
  static constexpr size_t kMaxPendingOutput = 8u << 20;

  CDdeConnection(int nFd, HCONV hConv, bool bClient, EDdeConnState eState);
  ~CDdeConnection();
  CDdeConnection(const CDdeConnection&) = delete;
  CDdeConnection& operator=(const CDdeConnection&) = delete;

  // Reads what the socket has now (at most a few frames' worth) and decodes complete frames
  // into m_queFrames. Returns false when the partner closed the socket, on a socket error, or on
  // a malformed or oversized frame; m_strError says which. Frames decoded before stay queued.
  bool ReadAvailable();
  // Queues the frame and writes as much as the socket takes now. False when the frame cannot be
  // encoded, the socket failed or too much output is pending (m_strError says which).
  bool Send(const CDdeFrame& frame);
  // Writes pending output; false on a socket error.
  bool Flush();
  bool WantsWrite() const { return m_nOutSent < m_strOut.size(); }
  // Closes the socket (idempotent).
  void Close();

  int Fd() const { return m_nFd; }
  bool IsClosed() const { return m_nFd < 0; }

  // Conversation state, kept by CDdeInstance.
  HCONV m_hConv;
  bool m_bClient;
  EDdeConnState m_eState;
  pid_t m_nPeerPid = 0;
  bool m_bIsSelf = false;
  HSZ m_hszService = 0;  // held by the instance while the conversation lives
  HSZ m_hszTopic = 0;
  std::string m_strService;
  std::vector<std::pair<std::string, uint32_t>> m_arrAdviseLinks;  // (item, format), service side
  int m_nDispatchDepth = 0;     // > 0 while a callback for one of its frames runs
  std::chrono::steady_clock::time_point m_tAccepted;  // service side: when the partner came
  bool m_bAnswered = false;     // client side: ConnectAnswer / WildAnswer arrived
  CDdeFrame m_answer;           // that answer
  bool m_bBroken = false;       // a malformed frame or a socket error: close once queued frames ran
  std::deque<CDdeFrame> m_queFrames;
  std::string m_strError;

 private:
  int m_nFd;
  std::string m_strIn;
  std::string m_strOut;
  size_t m_nOutSent = 0;
};
