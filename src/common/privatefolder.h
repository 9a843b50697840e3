// CPrivateFolder: a folder that belongs to this user alone, for the files the program writes on
// its own behalf (the transport log, the transfer log, lock files). Their paths are fixed names
// in the user's state or runtime folder and never come from the settings file, which other users
// and programs may be able to write. Opening one creates what is missing (mode 0700) and checks
// that the folder is a real folder (not a link), owned by this user, and closed to others; one of
// the user's own that is open to others is closed first, one of another user is refused. Files in
// it are opened without following links, created 0600, and must be regular files of this user
// with one name. Plain value; any thread.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

class CPrivateFolder {
 public:
  // The user's home folder: $HOME when it is absolute, else the account's; "" when neither.
  static std::string HomeFolder();
  // $XDG_STATE_HOME/quorvel when XDG_STATE_HOME is absolute, else ~/.local/state/quorvel; "" when
  // no home folder is known.
  static std::string StatePath();
  // For lock files: $XDG_RUNTIME_DIR/quorvel when XDG_RUNTIME_DIR is absolute, else the state
  // folder's "locks"; "" when neither is known.
  static std::string LockPath();

  // Creates (mode 0700) and checks the folder at strPath; strWhat names it in a failure.
  static CResult<CPrivateFolder> Open(const std::string& strPath, const std::string& strWhat);

  const std::string& Path() const { return m_strPath; }
  std::string File(std::string_view strName) const { return m_strPath + "/" + std::string(strName); }

  // A descriptor for writing the folder's file strName (created 0600 when missing): at its end
  // when bAppend, else emptied. The caller closes it.
  CResult<int> OpenFile(std::string_view strName, bool bAppend) const;

 private:
  std::string m_strPath;
};
