// CStopSignal: how quorvel-cli sync learns that it is to end: TERM (systemd's stop) or INT
// (Ctrl-C). The handler only sets a flag and writes a byte to a pipe; the program looks at the
// flag between passes and between the steps of a pass, so a database write in progress always
// ends first. The waits between passes watch the pipe, so a signal ends them at once, even one
// that arrives just before the wait begins. One per process (the handler is process-wide);
// installed after any password prompt, which has handlers of its own.
#pragma once

class CStopSignal {
 public:
  // Installs the handlers for TERM and INT; false when the pipe cannot be made.
  static bool Install();
  // Whether a stop was asked for.
  static bool Requested();
  // The signal that asked (0 when none).
  static int Signal();
  // Waits nMilliseconds or until a stop is asked for; true when the time ran out.
  static bool Sleep(long long nMilliseconds);
};
