#include "clicontext.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// While the password prompt has echo off, a signal that ends the program must put the terminal
// back first, or the operator's shell is left without echo. The handler restores the saved
// modes, puts back the signal's earlier disposition and raises the signal again, so the program
// ends (or the earlier handler runs) as it would have without the prompt.
constexpr int kPromptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kSignalCount = sizeof kPromptSignals / sizeof kPromptSignals[0];
int s_nPromptFd = -1;
termios s_promptSaved{};
struct sigaction s_arrPromptOldActions[kSignalCount];

void RestoreTerminalAndRaise(int nSignal) {
  int nSavedErrno = errno;
  if (s_nPromptFd >= 0) {
    ::tcsetattr(s_nPromptFd, TCSANOW, &s_promptSaved);
    (void)!::write(s_nPromptFd, "\n", 1);
  }
  for (size_t i = 0; i < kSignalCount; ++i)
    if (kPromptSignals[i] == nSignal) ::sigaction(nSignal, &s_arrPromptOldActions[i], nullptr);
  ::raise(nSignal);  // blocked while this handler runs; delivered as it returns
  errno = nSavedErrno;
}

// Installs the handler for the prompt's signals, except those the program ignores.
void GuardPrompt(int fd, const termios& saved) {
  s_nPromptFd = fd;
  s_promptSaved = saved;
  struct sigaction guard {};
  guard.sa_handler = RestoreTerminalAndRaise;
  sigemptyset(&guard.sa_mask);
  for (int nSignal : kPromptSignals) sigaddset(&guard.sa_mask, nSignal);
  for (size_t i = 0; i < kSignalCount; ++i) {
    ::sigaction(kPromptSignals[i], nullptr, &s_arrPromptOldActions[i]);
    if (s_arrPromptOldActions[i].sa_handler != SIG_IGN) ::sigaction(kPromptSignals[i], &guard, nullptr);
  }
}

void UnguardPrompt() {
  for (size_t i = 0; i < kSignalCount; ++i) ::sigaction(kPromptSignals[i], &s_arrPromptOldActions[i], nullptr);
  s_nPromptFd = -1;
}

}  // namespace

bool CCliContext::HasStore() const {
  if (!m_strServer.empty()) return true;
  if (!m_profile.GetProfileString("Store", "Default Server", "").empty()) return true;
  std::fprintf(stderr,
               "No store is configured in %s.\n"
               "Name one with --server HOST[:PORT], or save one for every run with\n"
               "  quorvel-cli set-store SERVER [CA-FILE]\n",
               m_strIniPath.c_str());
  return false;
}

CStoreSettings CCliContext::StoreSettings() const {
  CStoreSettings settings = CStoreSettings::Load(m_profile);
  if (!m_strCaBundle.empty()) settings.strCaBundle = m_strCaBundle;
  return settings;
}

std::string CCliContext::ReadSecret(const char* pszEnvironmentName, const std::string& strPrompt) {
  if (const char* pszValue = std::getenv(pszEnvironmentName)) return pszValue;

  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "";
  (void)!::write(fd, strPrompt.data(), strPrompt.size());
  termios saved{};
  bool bEchoOff = ::tcgetattr(fd, &saved) == 0;
  if (bEchoOff) {
    GuardPrompt(fd, saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  std::string strSecret;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') strSecret += c;
  if (bEchoOff) {
    ::tcsetattr(fd, TCSAFLUSH, &saved);
    UnguardPrompt();
  }
  (void)!::write(fd, "\n", 1);
  ::close(fd);
  if (!strSecret.empty() && strSecret.back() == '\r') strSecret.pop_back();
  return strSecret;
}

std::string CCliContext::ProgramFolder() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return ".";
  return program.parent_path().string();
}
