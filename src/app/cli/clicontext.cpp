#include "clicontext.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
  (void)::write(fd, strPrompt.data(), strPrompt.size());
  termios saved{};
  bool bEchoOff = ::tcgetattr(fd, &saved) == 0;
  if (bEchoOff) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  std::string strSecret;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') strSecret += c;
  if (bEchoOff) ::tcsetattr(fd, TCSAFLUSH, &saved);
  (void)::write(fd, "\n", 1);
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
