/*
 * Starts a program as a child of the test and supervises it. Start forks, points the child's
 * standard output at a pipe or a file, and execs it with an environment built beforehand. ReadLine
 * and WaitReady read the pipe line by line, keeping a buffer that carries partial lines from one
 * call to the next. Wait, HasExited and Stop reap the process, record its exit code and set m_nPid
 * to -1, so later calls and the destructor act on it only once. When the child leads its own
 * group, signals and the final SIGKILL go to the whole group.
 */
#include "childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tempdir.h"

// Joins the build's bin folder and the name, e.g. "x" becomes "<bin>/x".
std::string BinPath(const std::string& strName) { return std::string(QUORVEL_BIN_DIR) + "/" + strName; }

CChildProcess::~CChildProcess() {
  // m_nPid stays above zero only until the process is reaped; waitpid after the kill leaves no
  // zombie behind.
  if (m_nPid > 0) {
    Signal(SIGCONT);
    Signal(SIGKILL);
    ::waitpid(m_nPid, nullptr, 0);
  }
  // Set only when output went to a pipe; this is the read end.
  if (m_nOutFd >= 0) ::close(m_nOutFd);
}

namespace {

// Points a standard descriptor at a file; nothing else is safe between fork and exec.
void RedirectTo(const char* pszPath, int nTarget) {
  int fd = ::open(pszPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Exit code 126 here and on a failed chdir, 127 on a failed exec, so a test can tell setup
  // failures from exec failures.
  if (fd < 0) ::_exit(126);
  ::dup2(fd, nTarget);
  ::close(fd);
}

}  // namespace

bool CChildProcess::Start(const std::vector<std::string>& arrArgs, const CChildOptions& options) {
  bool bPipe = options.strStdoutFile.empty();
  int arrPipe[2] = {-1, -1};
  // The pipe must exist before fork so that both processes hold its ends.
  if (bPipe && ::pipe(arrPipe) != 0) return false;
  // Built before fork: the child only calls what is safe between fork and exec.
  std::vector<char*> argv;
  // argv points into the caller's strings, which live until Start returns; execvp copies them.
  for (const std::string& strArg : arrArgs) argv.push_back(const_cast<char*>(strArg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> arrEnv;
  if (!options.bCleanEnvironment)
    for (char** ppVar = environ; *ppVar != nullptr; ++ppVar) arrEnv.emplace_back(*ppVar);
  else
    arrEnv.emplace_back("PATH=/usr/bin:/bin");
  for (const std::string& strVar : options.arrEnv) {
    // The name keeps its "=", so setting "HOME=/x" removes inherited "HOME=..." entries but not
    // "HOMEDIR=...".
    std::string strName = strVar.substr(0, strVar.find('=') + 1);
    std::erase_if(arrEnv, [&](const std::string& strOld) { return strOld.rfind(strName, 0) == 0; });
    arrEnv.push_back(strVar);
  }
  std::vector<char*> envp;
  // envp points into arrEnv, which is not changed after this point, so the pointers stay valid
  // through exec.
  for (std::string& strVar : arrEnv) envp.push_back(strVar.data());
  envp.push_back(nullptr);
  // One shared descriptor lets both streams append in turn. Two separate truncating opens of one
  // file would have two offsets and overwrite each other.
  bool bSameErrFile = options.bStderrToStdout ||
                      (!options.strStderrFile.empty() && options.strStderrFile == options.strStdoutFile);

  m_nPid = ::fork();
  if (m_nPid < 0) return false;
  if (m_nPid == 0) {
    // setsid already makes the child a group leader, so bOwnProcessGroup adds nothing here.
    if (options.bNoTerminal) {
      ::setsid();
      int fdIn = ::open("/dev/null", O_RDONLY);
      ::dup2(fdIn, STDIN_FILENO);
      ::close(fdIn);
    } else if (options.bOwnProcessGroup) {
      ::setpgid(0, 0);
    }
    // After the dup2 the child's only write end is its standard output, so the parent's read end
    // sees end of file once the child and whatever inherits that descriptor have exited.
    if (bPipe) {
      ::dup2(arrPipe[1], STDOUT_FILENO);
      ::close(arrPipe[0]);
      ::close(arrPipe[1]);
    } else {
      RedirectTo(options.strStdoutFile.c_str(), STDOUT_FILENO);
    }
    if (bSameErrFile) ::dup2(STDOUT_FILENO, STDERR_FILENO);
    else if (!options.strStderrFile.empty()) RedirectTo(options.strStderrFile.c_str(), STDERR_FILENO);
    if (!options.strWorkDir.empty() && ::chdir(options.strWorkDir.c_str()) != 0) ::_exit(126);
    // execvp looks up arrArgs[0] in the PATH of environ, so the lookup uses the child's new PATH.
    environ = envp.data();
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  // Also from here, so no signal can race the child's own call.
  m_bGroup = options.bOwnProcessGroup || options.bNoTerminal;
  // This is skipped after setsid because a session leader cannot change its group.
  if (options.bOwnProcessGroup && !options.bNoTerminal) ::setpgid(m_nPid, m_nPid);
  if (bPipe) {
    ::close(arrPipe[1]);
    m_nOutFd = arrPipe[0];
  }
  return true;
}

bool CChildProcess::ReadLine(std::string& strLine, int nLimitMs) {
  // One deadline for the whole call, so several reads together stay within nLimitMs.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
  for (;;) {
    size_t nEnd = m_strBuffered.find('\n');
    if (nEnd != std::string::npos) {
      // The newline is dropped; bytes after it stay buffered for the next call.
      strLine = m_strBuffered.substr(0, nEnd);
      m_strBuffered.erase(0, nEnd + 1);
      return true;
    }
    auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With output sent to a file there is nothing to read. An unterminated last line stays in the
    // buffer and is never returned.
    if (m_nOutFd < 0 || nLeft.count() <= 0) return false;
    pollfd watch{m_nOutFd, POLLIN, 0};
    // A timeout or an interrupted poll loops back, and the deadline check above ends the loop.
    if (::poll(&watch, 1, static_cast<int>(nLeft.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(m_nOutFd, buffer, sizeof buffer);
    // Zero means the child's side closed (end of file).
    if (n <= 0) return false;
    m_strBuffered.append(buffer, static_cast<size_t>(n));
  }
}

bool CChildProcess::WaitReady(int nLimitMs) {
  std::string strLine;
  // Lines before "ready" are discarded. The limit applies to each ReadLine, so a child that keeps
  // printing can make the total wait longer.
  while (ReadLine(strLine, nLimitMs)) {
    if (strLine.rfind("ready", 0) == 0) return true;
  }
  return false;
}

void CChildProcess::Signal(int nSignal) {
  // Once the process is reaped, no signal is sent, so a reused pid is never hit.
  if (m_nPid <= 0) return;
  ::kill(m_bGroup ? -m_nPid : m_nPid, nSignal);
}

int CChildProcess::Wait() {
  // Already reaped: returns the recorded code.
  if (m_nPid <= 0) return m_nExitCode;
  int nStatus = 0;
  while (::waitpid(m_nPid, &nStatus, 0) < 0 && errno == EINTR) {
  }
  if (m_bGroup) ::kill(-m_nPid, SIGKILL);  // anything it left in its group
  m_nPid = -1;
  m_nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  return m_nExitCode;
}

bool CChildProcess::HasExited(int* pnExitCode) {
  if (m_nPid > 0) {
    int nStatus = 0;
    // With WNOHANG, waitpid returns 0 while the child runs.
    if (::waitpid(m_nPid, &nStatus, WNOHANG) != m_nPid) return false;
    if (m_bGroup) ::kill(-m_nPid, SIGKILL);
    m_nPid = -1;
    m_nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  }
  if (pnExitCode != nullptr) *pnExitCode = m_nExitCode;
  return true;
}

void CChildProcess::Stop(int nGraceMs) {
  if (m_nPid <= 0) return;
  // SIGCONT first, so a stopped process can act on SIGTERM. The polls are 20 ms apart, e.g. about
  // 250 of them for 5000 ms.
  Signal(SIGCONT);
  Signal(SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nGraceMs);
  while (!HasExited() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (m_nPid > 0) {
    Signal(SIGKILL);
    Wait();
  }
}

// options is a copy, so forcing file output and bNoTerminal leaves the caller's untouched. If
// Start fails, nExitCode is -1 and both outputs are empty.
CProgramRun RunProgram(const std::vector<std::string>& arrArgs, CChildOptions options) {
  CTempDir dir;
  options.strStdoutFile = dir.File("out");
  options.strStderrFile = dir.File("err");
  options.bNoTerminal = true;
  CProgramRun run;
  CChildProcess child;
  if (!child.Start(arrArgs, options)) return run;
  run.nExitCode = child.Wait();
  // The files are read after Wait, so they hold everything the program wrote.
  run.strOut = ReadWholeFile(options.strStdoutFile);
  run.strErr = ReadWholeFile(options.strStderrFile);
  return run;
}
