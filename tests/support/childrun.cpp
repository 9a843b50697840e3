/*
 * Forks a child to run a piece of a test, optionally after becoming nobody with a fresh temporary
 * home. A normal exit hands back the piece's code; an end by signal (the alarm included), a failed
 * fork or a failed wait gives kChildKilled. The parent removes the temporary home afterwards.
 */
#include "childrun.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

bool CanRunAsNobody() { return ::geteuid() == 0 && ::getpwnam("nobody") != nullptr; }

uid_t NobodyUid() { return ::getpwnam("nobody")->pw_uid; }
gid_t NobodyGid() { return ::getpwnam("nobody")->pw_gid; }

int RunInChild(const std::function<int()>& piece, bool bAsNobody, unsigned nLimitSeconds) {
  std::string strHome;
  if (bAsNobody) {
    char szHome[] = "/tmp/quorvel-nobody-XXXXXX";
    // The temporary folder is given to nobody so that the child can write in its home after
    // dropping root.
    if (::mkdtemp(szHome) == nullptr || ::chown(szHome, NobodyUid(), NobodyGid()) != 0) return kNotNobody;
    strHome = szHome;
  }
  pid_t nPid = ::fork();
  if (nPid == 0) {
    ::alarm(nLimitSeconds);
    if (bAsNobody) {
      // Supplementary groups go first and setgid comes before setuid, since a process that is no
      // longer root can change neither.
      if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGid()) != 0 || ::setuid(NobodyUid()) != 0) ::_exit(kNotNobody);
      ::setenv("HOME", strHome.c_str(), 1);
      for (const char* pszName : {"XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) ::unsetenv(pszName);
    }
    ::_exit(piece());
  }
  int nStatus = 0;
  int nResult = kChildKilled;
  if (nPid > 0 && ::waitpid(nPid, &nStatus, 0) == nPid && WIFEXITED(nStatus)) nResult = WEXITSTATUS(nStatus);
  if (!strHome.empty()) {
    std::error_code error;
    std::filesystem::remove_all(strHome, error);
  }
  return nResult;
}
