// CCrashPoint: the named steps of a pass at which the crash test kills the process. Test-only:
// when the environment variable QUORVEL_CRASH_POINTS holds a number of milliseconds, reaching a
// point writes "crash-point NAME" to standard error and then sleeps that long, so a SIGKILL sent
// at a random moment after the line lands inside the step. Unset (always, outside that test), a
// point costs one cached look-up and does nothing. Any thread; writes nothing it owns.
#pragma once

class CCrashPoint {
 public:
  static constexpr char kEnvironmentName[] = "QUORVEL_CRASH_POINTS";

  // Announces the point and pauses, when the crash test asked for it.
  static void Reach(const char* pszName);
};
