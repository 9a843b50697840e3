// CProfile: the settings-file service, read and written the way the companion application's own
// profile functions do it. The file is INI text shared with that application, so a write edits it
// in place: every other line, comment, blank line and each line's own ending is kept. Sections
// and keys compare trimmed and without regard to case; values are read trimmed, with one pair of
// enclosing quotes removed. The file is read anew on every call (the companion may change it at
// any time). A write goes to the file the path names, through any symbolic links, and keeps its
// owner, group, mode and hard links; it needs a file this user may write. It replaces the file
// atomically (temporary file + rename) where that keeps all of this, else rewrites it in place.
// A link is followed only where the kernel's protected-symlinks rule would follow it. A missing
// file reads as defaults; the first write creates it; only a regular file of at most 16 MB is
// read (anything else reads as defaults, and a write refuses it). A write re-reads the file and
// changes only its own key while it holds the file's lock (a lock file in the user's private
// lock folder: no other user can hold it), so writers in other processes (the window,
// quorvel-cli sync, on other wells) lose nothing. Not thread-safe: one thread at a time. Its
// owner's thread uses it (the window's UI thread, quorvel-cli's main thread); the window hands it
// to its pass thread for a pass and does not touch it until the pass has ended. A streamed log
// reads and writes the same file through a CProfile of its own on the stream's thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/status.h"

class CProfile {
 public:
  explicit CProfile(std::string strPath = {});

  const std::string& Path() const { return m_strPath; }
  // Points the service at another file.
  void SetPath(std::string strPath) { m_strPath = std::move(strPath); }

  // The value of key in section, or strDefault when the file, the section or the key is missing.
  std::string GetProfileString(std::string_view strSection, std::string_view strKey,
                               std::string_view strDefault) const;
  // The value read by the settings-file integer rule (CNumberRules::SettingInteger: the leading
  // decimal integer, wrapped to 32 bits as the platform does, 0 when there is none), nDefault
  // when the key is missing.
  int GetProfileInt(std::string_view strSection, std::string_view strKey, int nDefault) const;
  // Sets key in section to value, adding the section and key where missing. Fails, writing
  // nothing, when a name or value would break the format (a line break anywhere, "]" in the
  // section name, "=" in the key, an empty key) or when the file cannot be read or written (the
  // error names the path and the system's reason, "Permission denied" for a file this user may
  // not write).
  CStatus WriteProfileString(std::string_view strSection, std::string_view strKey,
                             std::string_view strValue);

  // Whether a name can be used as a section name (no line break, no "]", not empty).
  static bool IsValidSectionName(std::string_view strSection);

  // How long a write waits for the lock another writer of this user holds before it fails.
  static constexpr int kDefaultLockWaitMs = 10000;
  void SetLockWaitMs(int nWaitMs) { m_nLockWaitMs = nWaitMs; }
  // Asked while a write waits for the lock; true ends the wait and fails the write (quorvel-cli
  // sync passes its stop request, so TERM is not held up by a lock). Process-wide: set it before
  // any other thread uses a profile.
  static void SetStopCheck(std::function<bool()> stopCheck);
  // The lock file a write of this file takes.
  std::string LockFile() const;

 private:
  std::string m_strPath;
  int m_nLockWaitMs = kDefaultLockWaitMs;
  static std::function<bool()> s_stopCheck;
};
