// CChildProcess: a program a test starts and runs beside it (the companion stand-in, the DDE test
// peer, the test store, quorvel-cli), the one way tests start programs. Its standard output comes
// back on a pipe unless the options send it to files. The destructor ends it (continuing it first
// if it was stopped, and its whole group when it has one), so a failing test leaves no process
// behind. RunProgram runs one to its end and hands back what it printed. One thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct CChildOptions {
  std::string strWorkDir;              // "" : the test's own
  std::vector<std::string> arrEnv;     // "NAME=value", set on top of the environment
  bool bCleanEnvironment = false;      // start from PATH=/usr/bin:/bin alone
  std::string strStdoutFile;           // "" : a pipe (ReadLine)
  std::string strStderrFile;           // "" : the test's own; may equal strStdoutFile
  bool bStderrToStdout = false;        // standard error joins standard output (its pipe or file)
  bool bOwnProcessGroup = false;       // signals reach everything it starts
  bool bNoTerminal = false;            // a session of its own and standard input from /dev/null
};

class CChildProcess {
 public:
  CChildProcess() = default;
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // Starts arrArgs[0] (looked up on PATH when it has no "/") with the arguments; false when fork
  // or the pipe fails.
  bool Start(const std::vector<std::string>& arrArgs, const CChildOptions& options = {});
  // Next line of its standard output; false at its end or after nLimitMs (a guard against a
  // hung helper, not a measurement).
  bool ReadLine(std::string& strLine, int nLimitMs = 30000);
  // Reads lines until one starts with "ready"; false when the helper ended first.
  bool WaitReady(int nLimitMs = 30000);
  // To the process, or to its group when it has one.
  void Signal(int nSignal);
  // Waits for the end of the process and returns its exit code (-1: killed by a signal).
  int Wait();
  // True (with its exit code) once the process has ended; never blocks.
  bool HasExited(int* pnExitCode = nullptr);
  // SIGTERM, up to nGraceMs for it to end, then SIGKILL; waits.
  void Stop(int nGraceMs = 5000);
  pid_t Pid() const { return m_nPid; }
  bool IsRunning() const { return m_nPid > 0; }

 private:
  pid_t m_nPid = -1;
  bool m_bGroup = false;
  int m_nOutFd = -1;
  int m_nExitCode = -1;
  std::string m_strBuffered;
};

// What a program printed and how it ended.
struct CProgramRun {
  int nExitCode = -1;
  std::string strOut;
  std::string strErr;
};

// Runs a program to its end without a terminal (standard input from /dev/null).
CProgramRun RunProgram(const std::vector<std::string>& arrArgs, CChildOptions options = {});

// A program of this build ("quorvel-cli", "dde_testpeer" …) by its path in the build's bin folder.
std::string BinPath(const std::string& strName);
