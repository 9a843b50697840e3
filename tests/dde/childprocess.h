// CChildProcess: a helper program a test starts (the companion stand-in, the DDE test peer),
// with its standard output on a pipe. The destructor ends it (continuing it first if it was
// stopped), so a failing test leaves no process behind. One thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class CChildProcess {
 public:
  CChildProcess() = default;
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // Starts the program with the arguments; false when fork or the pipe fails.
  bool Start(const std::vector<std::string>& arrArgs);
  // Next line of its standard output; false at its end or after nLimitMs (a guard against a
  // hung helper, not a measurement).
  bool ReadLine(std::string& strLine, int nLimitMs = 30000);
  // Reads lines until one starts with "ready"; false when the helper ended first.
  bool WaitReady(int nLimitMs = 30000);
  void Signal(int nSignal);
  // Waits for the end of the process and returns its exit code (-1: killed by a signal).
  int Wait();
  // True (with its exit code) once the process has ended; never blocks.
  bool HasExited(int* pnExitCode = nullptr);
  // SIGTERM, then waits.
  void Stop();
  pid_t Pid() const { return m_nPid; }

 private:
  pid_t m_nPid = -1;
  int m_nOutFd = -1;
  int m_nExitCode = -1;
  std::string m_strBuffered;
};

// Path of a program built into the build's bin folder.
std::string BinPath(const std::string& strName);
