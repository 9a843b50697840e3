/*
 * Finds the user's home, state and lock folders from the environment or the account database, and
 * opens such a folder by creating each missing level with mode 0700 and then checking the final
 * path with lstat. A folder value from Open carries the checked path, and File and OpenFile build
 * on it; OpenFile checks each file again on its own descriptor before handing it out.
 */
#include "common/privatefolder.h"

#include "common/fileio.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Only absolute folders count: a relative one would depend on where the program was started.
std::string AbsoluteFromEnvironment(const char* pszName) {
  const char* pszValue = std::getenv(pszName);
  // Non-empty only when the variable exists and begins with "/"; an unset or empty variable gives
  // "".
  return pszValue != nullptr && pszValue[0] == '/' ? pszValue : "";
}

// The context is strWhat, and the message joins path and reason, as in "settings lock folder" with
// "<path>: not a folder".
CStatus Refused(const std::string& strWhat, const std::string& strPath, const std::string& strWhy) {
  return CStatus::Error(strWhat, strPath + ": " + strWhy);
}

}  // namespace

std::string CPrivateFolder::HomeFolder() {
  if (std::string strHome = AbsoluteFromEnvironment("HOME"); !strHome.empty()) return strHome;
  // 16384 bytes hold the account entry's strings; when getpwuid_r fails or finds no entry, the
  // result falls through to "".
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* pEntry = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &pEntry) == 0 && pEntry != nullptr &&
      pEntry->pw_dir != nullptr && pEntry->pw_dir[0] == '/')
    return pEntry->pw_dir;
  return "";
}

std::string CPrivateFolder::StatePath() {
  if (std::string strState = AbsoluteFromEnvironment("XDG_STATE_HOME"); !strState.empty()) return strState + "/quorvel";
  std::string strHome = HomeFolder();
  if (strHome.empty()) return "";
  // A trailing slash in the home is not doubled: "/home/u/" gives "/home/u/.local/state/quorvel".
  return strHome + (strHome.back() == '/' ? "" : "/") + ".local/state/quorvel";
}

std::string CPrivateFolder::LockPath() {
  if (std::string strRuntime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR"); !strRuntime.empty())
    return strRuntime + "/quorvel";
  std::string strState = StatePath();
  // Without a runtime folder, locks go under the state folder, as "~/.local/state/quorvel/locks".
  return strState.empty() ? "" : strState + "/locks";
}

CResult<CPrivateFolder> CPrivateFolder::Open(const std::string& strPath, const std::string& strWhat) {
  if (strPath.empty()) return CStatus::Error(strWhat, "no folder for it: neither HOME nor an account home is known");
  // Missing folders on the way are made private too (the base-directory rules ask 0700).
  for (size_t nSlash = strPath.find('/', 1);; nSlash = strPath.find('/', nSlash + 1)) {
    std::string strPart = strPath.substr(0, nSlash);
    if (::mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST) return Refused(strWhat, strPart, std::strerror(errno));
    if (nSlash == std::string::npos) break;
  }
  // lstat: a link planted in place of the folder must not lead our files elsewhere.
  struct stat st {};
  if (::lstat(strPath.c_str(), &st) != 0) return Refused(strWhat, strPath, std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return Refused(strWhat, strPath, "a symbolic link, not a folder");
  if (!S_ISDIR(st.st_mode)) return Refused(strWhat, strPath, "not a folder");
  if (st.st_uid != ::geteuid()) return Refused(strWhat, strPath, "owned by another user");
  // Only the final folder's mode is tightened; folders above it that already existed keep theirs.
  if ((st.st_mode & 077) != 0 && ::chmod(strPath.c_str(), 0700) != 0)
    return Refused(strWhat, strPath, std::string("open to other users and cannot be closed: ") + std::strerror(errno));
  CPrivateFolder folder;
  folder.m_strPath = strPath;
  return folder;
}

CResult<int> CPrivateFolder::OpenFile(std::string_view strName, bool bAppend) const {
  std::string strPath = File(strName);
  // O_NONBLOCK: a pipe put in its place cannot hang the program; it is refused below.
  int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                                       (bAppend ? O_APPEND : 0), 0600);
  // With O_NOFOLLOW, a symbolic link as the final name makes open fail with ELOOP, reported by
  // that name.
  if (fd < 0) return Refused("open", strPath, errno == ELOOP ? "a symbolic link" : std::strerror(errno));
  struct stat st {};
  std::string strWhy = RegularFileProblem(fd, st);
  if (strWhy.empty() && st.st_uid != ::geteuid()) strWhy = "owned by another user";
  if (strWhy.empty() && st.st_nlink != 1) strWhy = "has other names (hard links)";
  // Emptying comes only after every check has passed, so a refused file keeps its contents.
  if (strWhy.empty() && !bAppend && ::ftruncate(fd, 0) != 0) strWhy = std::strerror(errno);
  if (!strWhy.empty()) {
    ::close(fd);
    return Refused("open", strPath, strWhy);
  }
  // The descriptor goes back open; each refusal above closed it before returning.
  return fd;
}
