#include "common/crashpoint.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The pause in milliseconds, or -1 when the crash test is not running; read once.
int PauseMs() {
  static const int s_nPause = [] {
    const char* pszValue = std::getenv(CCrashPoint::kEnvironmentName);
    if (pszValue == nullptr || *pszValue == '\0') return -1;
    char* pszEnd = nullptr;
    long nValue = std::strtol(pszValue, &pszEnd, 10);
    return *pszEnd == '\0' && nValue >= 0 && nValue <= 10000 ? static_cast<int>(nValue) : -1;
  }();
  return s_nPause;
}

}  // namespace

void CCrashPoint::Reach(const char* pszName) {
  int nPause = PauseMs();
  if (nPause < 0) return;
  // One write, so the line reaches the test whole even when the kill follows at once.
  std::string strLine = std::string("crash-point ") + pszName + "\n";
  (void)!::write(STDERR_FILENO, strLine.data(), strLine.size());
  if (nPause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(nPause));
}
