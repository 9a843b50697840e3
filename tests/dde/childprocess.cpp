/*
 * Runs a helper program as a child process with its standard output on a pipe, and reads that
 * output line by line under a time limit. Start forks and execs it; ReadLine and WaitReady read
 * the pipe through m_strBuffered. Wait, HasExited and Stop reap the child, keep its exit code and
 * set m_nPid to -1, so later calls and the destructor neither signal nor reap it again.
 */
#include "childprocess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

std::string BinPath(const std::string& strName) { return std::string(QUORVEL_BIN_DIR) + "/" + strName; }

CChildProcess::~CChildProcess() {
  if (m_nPid > 0) {
    ::kill(m_nPid, SIGCONT);
    ::kill(m_nPid, SIGKILL);
    ::waitpid(m_nPid, nullptr, 0);
  }
  if (m_nOutFd >= 0) ::close(m_nOutFd);
}

bool CChildProcess::Start(const std::vector<std::string>& arrArgs) {
  int arrPipe[2];
  if (::pipe(arrPipe) != 0) return false;
  std::vector<char*> argv;
  // The c_str pointers stay valid because arrArgs outlives the exec in the child; argv[0] needs a
  // full path, since execv does not search PATH.
  for (const std::string& strArg : arrArgs) argv.push_back(const_cast<char*>(strArg.c_str()));
  argv.push_back(nullptr);
  m_nPid = ::fork();
  if (m_nPid < 0) return false;
  // In the child, stdout goes to the pipe, both pipe ends are closed, and a failed execv exits
  // with 127, so Start still returns true and Wait later reports 127.
  if (m_nPid == 0) {
    ::dup2(arrPipe[1], STDOUT_FILENO);
    ::close(arrPipe[0]);
    ::close(arrPipe[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(arrPipe[1]);
  // The parent has closed its write end, so read returns end of file once the child's copies are
  // gone.
  m_nOutFd = arrPipe[0];
  return true;
}

bool CChildProcess::ReadLine(std::string& strLine, int nLimitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
  for (;;) {
    size_t nEnd = m_strBuffered.find('\n');
    if (nEnd != std::string::npos) {
      strLine = m_strBuffered.substr(0, nEnd);
      m_strBuffered.erase(0, nEnd + 1);
      return true;
    }
    auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (m_nOutFd < 0 || nLeft.count() <= 0) return false;
    pollfd watch{m_nOutFd, POLLIN, 0};
    // A poll that times out or is interrupted loops back, where the remaining time is computed
    // again and the deadline ends the loop.
    if (::poll(&watch, 1, static_cast<int>(nLeft.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(m_nOutFd, buffer, sizeof buffer);
    // A read of 0 means end of file; bytes after the last newline stay in the buffer and are never
    // returned as a line.
    if (n <= 0) return false;
    m_strBuffered.append(buffer, static_cast<size_t>(n));
  }
}

bool CChildProcess::WaitReady(int nLimitMs) {
  std::string strLine;
  // Each ReadLine gets the full nLimitMs, so the total wait can exceed it while other lines keep
  // arriving; lines that do not start with "ready" are dropped.
  while (ReadLine(strLine, nLimitMs)) {
    if (strLine.rfind("ready", 0) == 0) return true;
  }
  return false;
}

void CChildProcess::Signal(int nSignal) {
  if (m_nPid > 0) ::kill(m_nPid, nSignal);
}

int CChildProcess::Wait() {
  if (m_nPid <= 0) return m_nExitCode;
  int nStatus = 0;
  // Retries waitpid when a signal interrupts it.
  while (::waitpid(m_nPid, &nStatus, 0) < 0 && errno == EINTR) {
  }
  m_nPid = -1;
  m_nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  return m_nExitCode;
}

bool CChildProcess::HasExited(int* pnExitCode) {
  if (m_nPid > 0) {
    int nStatus = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so this returns false without
    // blocking.
    if (::waitpid(m_nPid, &nStatus, WNOHANG) != m_nPid) return false;
    m_nPid = -1;
    m_nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  }
  if (pnExitCode != nullptr) *pnExitCode = m_nExitCode;
  return true;
}

// SIGCONT goes first so that a child halted by SIGSTOP can act on SIGTERM.
void CChildProcess::Stop() {
  if (m_nPid <= 0) return;
  ::kill(m_nPid, SIGCONT);
  ::kill(m_nPid, SIGTERM);
  Wait();
}
