// CWellLock: the claim of one process on following one store well into one database well, so
// two processes (two quorvel-cli sync runs, or a run and the window) never run passes for the
// same well at once and fight over its rows and marks. It is an flock on a lock file in the
// user's runtime folder ($XDG_RUNTIME_DIR/quorvel), else the state folder
// ($XDG_STATE_HOME/quorvel/locks, ~/.local/state/quorvel/locks). The file's name is an encoding of
// the well uid and the UWI that only ever uses letters, digits, "-", "_" and "%XX" escapes, so no
// uid from a store can name another path. The kernel drops the lock when the process ends, even
// when it is killed; the file stays (empty of meaning) for the next run. Owns the descriptor.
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

  // Takes the lock of the well without waiting. Busy: another process holds it (pnHolder, when
  // given, receives its process id when the file names one, else 0). Failed: the folder or file
  // could not be made (m_status says why).
  EOutcome Acquire(const std::string& strWellUid, const std::string& strUWI, pid_t* pnHolder = nullptr);
  bool IsHeld() const { return m_fd >= 0; }
  const CStatus& Status() const { return m_status; }
  const std::string& Path() const { return m_strPath; }
  void Release();

  // The folder the lock files go in (not created here).
  static std::string Folder();
  // The lock file's name for a well: "<uid>@<uwi>.lock" with every byte outside [A-Za-z0-9_-]
  // written "%XX"; a name that would be too long for a folder entry is cut and ends in a hash of
  // the whole.
  static std::string FileName(const std::string& strWellUid, const std::string& strUWI);

 private:
  int m_fd = -1;
  std::string m_strPath;
  CStatus m_status;
};
