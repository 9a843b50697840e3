/*
 * Watches TERM and INT for CStopSignal through a flag and a pipe: the handler sets the one and
 * writes to the other, and Sleep polls the pipe, so a signal ends a wait at once.
 */
#include "stopsignal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

volatile sig_atomic_t s_nSignal = 0;
int s_arrPipe[2] = {-1, -1};

void OnStopSignal(int nSignal) {
  // write may change errno; it is put back so the interrupted code sees its own value.
  int nSavedErrno = errno;
  s_nSignal = nSignal;
  if (s_arrPipe[1] >= 0) (void)!::write(s_arrPipe[1], "x", 1);  // non-blocking: a full pipe already wakes
  errno = nSavedErrno;
}

}  // namespace

bool CStopSignal::Install() {
  // The pipe is made once; a second Install keeps it and only sets the handlers again.
  if (s_arrPipe[0] < 0 && ::pipe2(s_arrPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted calls: a store request or database call under way goes on; the flag is looked at
  // when it is done.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  return true;
}

bool CStopSignal::Requested() { return s_nSignal != 0; }

int CStopSignal::Signal() { return s_nSignal; }

bool CStopSignal::Sleep(long long nMilliseconds) {
  auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
  while (!Requested()) {
    auto nLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now()).count();
    if (nLeft <= 0) return true;
    pollfd wake{s_arrPipe[0], POLLIN, 0};
    // poll takes its timeout as an int, so a long wait goes in slices of at most an hour, the time
    // left being worked out again each time: 7200000 ms left polls 3600000.
    int nReady = ::poll(&wake, 1, static_cast<int>(nLeft < 3600000 ? nLeft : 3600000));
    if (nReady > 0) {
      // The pipe is emptied so an old byte does not wake the next wait; on the empty non-blocking
      // pipe read fails and the loop ends.
      char szDrain[16];
      while (::read(s_arrPipe[0], szDrain, sizeof szDrain) > 0) {
      }
    }
  }
  return false;
}
