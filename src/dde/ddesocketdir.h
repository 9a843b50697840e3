// CDdeSocketDir: the private per-user folder where every registered service has its socket
// ("<name>.sock") and its registration lock ("<name>.lock"). Names are kept without regard to
// case. The folder is $QUORVEL_DDE_DIR when set, else $XDG_RUNTIME_DIR/quorvel-dde, else
// .quorvel-dde in the user's home folder. Plain value; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

class CDdeSocketDir {
 public:
  static constexpr char kHomeSubfolder[] = ".quorvel-dde";
  // Longest folder path: a socket address holds 107 bytes, and service names need room after it.
  static constexpr size_t kMaxPathBytes = 72;

  // Finds the folder, creates it (mode 0700) when missing and checks that it is a real folder
  // owned by this user that no other user can write to (no group or other write permission).
  // Fails with the reason otherwise, and when its path is longer than kMaxPathBytes.
  static CResult<CDdeSocketDir> Open();

  const std::string& Path() const { return m_strPath; }
  // Socket of a service; fails when the name is empty or the path would not fit a socket address.
  CResult<std::string> SocketPath(std::string_view strService) const;
  std::string LockPath(std::string_view strService) const;
  // Services that have a socket in the folder (live or stale), as their file names spell them.
  std::vector<std::string> ListServices() const;

  // File-name form of a service name: lower case, anything but letters, digits, '-', '_' and
  // '.' as %XX, so any service name maps to one file name and back.
  static std::string EncodeName(std::string_view strService);
  static std::string DecodeName(std::string_view strFileName);

 private:
  std::string m_strPath;
};
