/*
 * Finds and checks the per-user folder that holds every service's socket and lock file, and maps
 * service names to file names inside it. Open chooses the folder from two environment variables or
 * the home folder, creates it, and refuses it unless it is a real folder of this user without
 * group or other write permission. SocketPath and LockPath build their paths from EncodeName;
 * ListServices reverses that mapping with DecodeName for each ".sock" entry it reads.
 */
#include "dde/ddesocketdir.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/privatefolder.h"

namespace {

constexpr char kEnvDir[] = "QUORVEL_DDE_DIR";
constexpr char kSocketSuffix[] = ".sock";

std::string ErrnoText(int nErrno) { return std::strerror(nErrno); }

}  // namespace

CResult<CDdeSocketDir> CDdeSocketDir::Open() {
  std::string strPath;
  // A variable that is set but empty counts as unset.
  if (const char* pszDir = std::getenv(kEnvDir); pszDir != nullptr && *pszDir != '\0') {
    strPath = pszDir;
  } else if (const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR"); pszRuntime != nullptr && *pszRuntime != '\0') {
    strPath = std::string(pszRuntime) + "/quorvel-dde";
  } else {
    // Not a fixed name in /tmp: any local user could create it first and keep this program from
    // starting. The home folder is the user's own.
    std::string strHome = CPrivateFolder::HomeFolder();
    if (strHome.empty()) {
      return CStatus::Error("DDE folder", "no home folder; set QUORVEL_DDE_DIR or XDG_RUNTIME_DIR");
    }
    // No doubled slash: a home of "/home/u/" gives "/home/u/.quorvel-dde".
    strPath = strHome + (strHome.back() == '/' ? "" : "/") + kHomeSubfolder;
  }
  // With a 107-byte socket address, a 72-byte folder still leaves 107 - 72 - 1 - 5 = 29 bytes for
  // the encoded name after the slash and before ".sock".
  if (strPath.size() > kMaxPathBytes) {
    return CStatus::Error("DDE folder " + strPath, "path longer than " + std::to_string(kMaxPathBytes) +
                                                      " bytes leaves no room for socket names; set "
                                                      "QUORVEL_DDE_DIR to a shorter folder");
  }
  // An existing folder is not an error; it is checked below exactly like a new one.
  if (::mkdir(strPath.c_str(), 0700) != 0 && errno != EEXIST) {
    return CStatus::Error("DDE folder " + strPath, ErrnoText(errno));
  }
  // lstat: a symbolic link planted in /tmp by someone else must not redirect our sockets.
  struct stat st {};
  // Because lstat does not follow links, a link in place of the folder fails the S_ISDIR test
  // instead of being followed.
  if (::lstat(strPath.c_str(), &st) != 0) return CStatus::Error("DDE folder " + strPath, ErrnoText(errno));
  if (!S_ISDIR(st.st_mode)) return CStatus::Error("DDE folder " + strPath, "not a folder");
  if (st.st_uid != ::geteuid()) return CStatus::Error("DDE folder " + strPath, "owned by another user");
  // Mask 022 holds the group and other write bits: mode 0755 passes, 0775 or 0757 fails.
  if ((st.st_mode & 022) != 0) return CStatus::Error("DDE folder " + strPath, "writable by other users");
  CDdeSocketDir dir;
  dir.m_strPath = strPath;
  return dir;
}

CResult<std::string> CDdeSocketDir::SocketPath(std::string_view strService) const {
  if (strService.empty()) return CStatus::Error("DDE service", "empty service name");
  // For example "My Service" becomes "my%20service.sock" inside the folder.
  std::string strSocket = m_strPath + "/" + EncodeName(strService) + kSocketSuffix;
  // The path must be strictly shorter than sun_path, which also needs room for the terminating
  // NUL.
  if (strSocket.size() >= sizeof(sockaddr_un::sun_path)) {
    return CStatus::Error("DDE service " + std::string(strService), "socket path too long: " + strSocket);
  }
  return strSocket;
}

std::string CDdeSocketDir::LockPath(std::string_view strService) const {
  // No length check here, since the lock file is opened by path and is not a socket address.
  return m_strPath + "/" + EncodeName(strService) + ".lock";
}

std::vector<std::string> CDdeSocketDir::ListServices() const {
  std::vector<std::string> arrServices;
  DIR* pDir = ::opendir(m_strPath.c_str());
  // A missing or unreadable folder gives an empty list, not an error.
  if (pDir == nullptr) return arrServices;
  const size_t nSuffix = std::strlen(kSocketSuffix);
  while (dirent* pEntry = ::readdir(pDir)) {
    std::string_view strName = pEntry->d_name;
    // The name must be longer than the suffix, so an entry named just ".sock", as well as "." and
    // "..", is skipped.
    if (strName.size() > nSuffix && strName.substr(strName.size() - nSuffix) == kSocketSuffix) {
      // Names come back in lower case, since EncodeName folded them.
      arrServices.push_back(DecodeName(strName.substr(0, strName.size() - nSuffix)));
    }
  }
  ::closedir(pDir);
  return arrServices;
}

std::string CDdeSocketDir::EncodeName(std::string_view strService) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string strOut;
  for (char ch : strService) {
    unsigned char uch = static_cast<unsigned char>(ch);
    // Upper case is folded so that case variants share one file: "ABC" and "abc" both become
    // "abc".
    if (uch >= 'A' && uch <= 'Z') {
      strOut.push_back(static_cast<char>(uch - 'A' + 'a'));
    } else if ((uch >= 'a' && uch <= 'z') || (uch >= '0' && uch <= '9') || uch == '-' || uch == '_' ||
               (uch == '.' && !strOut.empty())) {
      strOut.push_back(ch);
    } else {
      // Every other byte, multibyte text included, becomes '%' and two upper-case hex digits: a
      // space becomes "%20".
      strOut += '%';
      strOut += kHex[uch >> 4];
      strOut += kHex[uch & 0xF];
    }
  }
  return strOut;
}

std::string CDdeSocketDir::DecodeName(std::string_view strFileName) {
  // Only upper-case hex digits count, as EncodeName writes them.
  auto HexValue = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  std::string strOut;
  for (size_t i = 0; i < strFileName.size(); ++i) {
    // Both digits must exist and be valid; otherwise the '%' is copied as it is, so "a%2" stays
    // "a%2".
    if (strFileName[i] == '%' && i + 2 < strFileName.size() && HexValue(strFileName[i + 1]) >= 0 && HexValue(strFileName[i + 2]) >= 0) {
      strOut.push_back(static_cast<char>(HexValue(strFileName[i + 1]) * 16 + HexValue(strFileName[i + 2])));
      i += 2;
    } else {
      strOut.push_back(strFileName[i]);
    }
  }
  return strOut;
}
