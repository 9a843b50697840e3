// CWellLock: the claim of one process on following one store well, so two processes (two
// quorvel-cli sync runs, or a run and the window) never run passes for the same store well at once.
// The marks of a store well are kept once per settings file (its section, named by the uid), so
// two followers of one store well on one settings file, even into different database wells,
// would move each other's marks and skip data; the lock is therefore per settings file and store
// well uid (without regard to case, as section names compare), and the database well is only
// recorded in it for the message of the one refused. It is an flock on a lock file in the
// user's runtime folder ($XDG_RUNTIME_DIR/quorvel), else the state folder
// ($XDG_STATE_HOME/quorvel/locks, ~/.local/state/quorvel/locks, the home folder taken from the
// account when HOME is unset); the folder must be the user's own and closed to others
// (CPrivateFolder), so no other user can make it first and hold the locks. The file's name is an encoding of
// the uid that only ever uses letters, digits, "-", "_" and "%XX" escapes, plus a hash of the
// settings file's real path, so no uid from a store can name another path. The kernel drops the
// lock when the process ends, even when it is killed; the file stays for the next run. Owns the
// descriptor.
#pragma once

#include <sys/types.h>

#include <string>

#include "common/status.h"

class CWellLock {
 public:
  enum class EOutcome { Held, Busy, Failed };

  CWellLock() = default;
  ~CWellLock();
  CWellLock(CWellLock&& other) noexcept;
  CWellLock& operator=(CWellLock&& other) noexcept;
  CWellLock(const CWellLock&) = delete;
  CWellLock& operator=(const CWellLock&) = delete;

  // Who holds a lock another process has: its process id (0 when the file does not say) and the
  // database well it follows.
  struct CHolder {
    pid_t nPid = 0;
    std::string strUWI;
  };

  // Takes the lock of store well strWellUid on settings file strSettingsFile without waiting,
  // recording strUWI. Busy: another holder has it (pHolder, when given, says who). Failed: the
  // folder or file could not be made (Status() says why).
  EOutcome Acquire(const std::string& strSettingsFile, const std::string& strWellUid, const std::string& strUWI,
                   CHolder* pHolder = nullptr);
  // What the operator reads when Acquire came back Busy: who holds the well and what to do.
  std::string BusyMessage(const std::string& strSettingsFile, const std::string& strWellUid,
                          const CHolder& holder) const;
  bool IsHeld() const { return m_fd >= 0; }
  const CStatus& Status() const { return m_status; }
  const std::string& Path() const { return m_strPath; }
  void Release();

  // The folder the lock files go in (not created here).
  static std::string Folder();
  // The lock file's name for a store well on a settings file: "<uid>@<hash>.lock", the uid in
  // lower case with every byte outside [a-z0-9_-] written "%XX" and cut (ending in a hash of the
  // whole) where it would be too long for a folder entry, and the hash of the settings file's
  // real path (links followed, so every link to one file gives one name).
  static std::string FileName(const std::string& strSettingsFile, const std::string& strWellUid);

 private:
  int m_fd = -1;
  std::string m_strPath;
  CStatus m_status;
};
