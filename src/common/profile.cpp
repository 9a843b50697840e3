#include "common/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "common/fileio.h"
#include "common/numberrules.h"
#include "common/privatefolder.h"
#include "common/textutil.h"

namespace {

// One line of the file without its ending, and the ending it had ("\r\n", "\n", or "" for a
// last line that ends without one). Each line keeps its own ending on rewrite: the companion
// application may have written the file with other line endings than ours.
struct CIniLine {
  std::string strText;
  std::string strEol;
};

struct CIniFile {
  std::vector<CIniLine> arrLines;
  std::string strEol = "\n";  // the file's first line ending, given to lines written new

  // Inserts a new line; a line without ending before it gains the file's ending, and one that
  // ends in a stray CR (which ends no line when read) gains the LF that makes it a line end.
  void Insert(size_t nAt, std::string strText) {
    if (nAt > 0 && arrLines[nAt - 1].strEol.empty()) arrLines[nAt - 1].strEol = strEol;
    if (nAt > 0 && arrLines[nAt - 1].strEol == "\r") arrLines[nAt - 1].strEol = "\r\n";
    arrLines.insert(arrLines.begin() + static_cast<long>(nAt), CIniLine{std::move(strText), strEol});
  }
  std::string Text() const {
    std::string strText;
    for (const CIniLine& line : arrLines) strText += line.strText + line.strEol;
    return strText;
  }
};

std::string_view Trim(std::string_view s) { return TrimWhitespace(s); }

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionOf(std::string_view strLine) {
  std::string_view s = Trim(strLine);
  if (s.size() < 2 || s.front() != '[') return std::nullopt;
  size_t nClose = s.find(']');
  if (nClose == std::string_view::npos) return std::nullopt;
  return Trim(s.substr(1, nClose - 1));
}

// The key of a "key=value" line, or nullopt.
std::optional<std::string_view> KeyOf(std::string_view strLine) {
  size_t nEq = strLine.find('=');
  if (nEq == std::string_view::npos) return std::nullopt;
  std::string_view strKey = Trim(strLine.substr(0, nEq));
  if (strKey.empty() || strKey.front() == ';' || strKey.front() == '[') return std::nullopt;
  return strKey;
}

std::string_view ValueOf(std::string_view strLine) {
  std::string_view s = Trim(strLine.substr(strLine.find('=') + 1));
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    s = s.substr(1, s.size() - 2);
  return s;
}

CIniFile ParseIniText(const std::string& strAll) {
  CIniFile file;
  size_t nStart = 0;
  while (nStart < strAll.size()) {
    size_t nEnd = strAll.find('\n', nStart);
    CIniLine line;
    if (nEnd == std::string::npos) {
      line.strText = strAll.substr(nStart);
      nStart = strAll.size();
    } else {
      line.strText = strAll.substr(nStart, nEnd - nStart);
      line.strEol = "\n";
      nStart = nEnd + 1;
    }
    if (!line.strText.empty() && line.strText.back() == '\r') {
      line.strText.pop_back();
      line.strEol = "\r" + line.strEol;
    }
    file.arrLines.push_back(std::move(line));
  }
  for (const CIniLine& line : file.arrLines) {
    if (line.strEol.empty()) continue;
    file.strEol = line.strEol == "\r" ? "\r\n" : line.strEol;  // a stray CR at the very end
    break;
  }
  return file;
}

// Reads the file; a missing file is an empty one. Only a regular file of a bounded size is read:
// the path may name a device or a pipe that would never end.
CResult<CIniFile> ReadIniFile(const std::string& strPath) {
  CResult<std::string> text = ReadRegularFile(strPath, true);
  if (!text.IsOk()) return CStatus::Error("INI " + text.Status().Context(), text.Status().Message());
  return ParseIniText(text.Value());
}

// Index range [first line after the header, end) of a section; nullopt when absent. The first
// section of that name wins, as with the platform's profile functions. Names compare trimmed on
// both sides: " W-1 " finds "[W-1]", as it does in the companion application.
struct CSectionRange {
  size_t nHeader;
  size_t nBegin;
  size_t nEnd;
};

std::optional<CSectionRange> FindSection(const CIniFile& file, std::string_view strSection) {
  strSection = Trim(strSection);
  for (size_t i = 0; i < file.arrLines.size(); ++i) {
    auto name = SectionOf(file.arrLines[i].strText);
    if (!name || !EqualsNoCase(*name, strSection)) continue;
    size_t nEnd = i + 1;
    while (nEnd < file.arrLines.size() && !SectionOf(file.arrLines[nEnd].strText)) ++nEnd;
    return CSectionRange{i, i + 1, nEnd};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const CIniFile& file, const CSectionRange& range,
                              std::string_view strKey) {
  strKey = Trim(strKey);
  for (size_t i = range.nBegin; i < range.nEnd; ++i) {
    auto key = KeyOf(file.arrLines[i].strText);
    if (key && EqualsNoCase(*key, strKey)) return i;
  }
  return std::nullopt;
}

CStatus WriteError(const std::string& strPath, int nErr) {
  return CStatus::Error("INI write " + strPath, std::strerror(nErr));
}

// Whether the kernel's protected-symlinks rule lets this user follow the link (st: the link's
// own status) in strFolder: a link in a folder that is sticky and writable by everyone is
// followed only when it belongs to this user or to the folder's owner. Without the check a link
// another user planted in such a folder would lead a write anywhere this user may write.
CStatus CheckLinkMayBeFollowed(const std::string& strLink, const struct stat& st, const std::string& strFolder) {
  struct stat folder {};
  if (::stat(strFolder.c_str(), &folder) != 0) return WriteError(strLink, errno);
  bool bShared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (!bShared || st.st_uid == ::geteuid() || st.st_uid == folder.st_uid) return CStatus::Ok();
  return CStatus::Error("INI write " + strLink,
                        "a symbolic link of another user in a folder every user may write (" + strFolder +
                            "); not followed");
}

std::string FolderOf(const std::string& strPath) {
  size_t nSlash = strPath.rfind('/');
  return nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

// The file a path names, with every symbolic link on the way followed where the kernel would
// follow it (a dangling link names the file it would point to; the first write creates it
// there). The settings file is often a link into a folder shared with the companion
// application, and writes must reach that shared file.
CResult<std::string> ResolveLinks(const std::string& strPath) {
  std::string strCurrent = strPath;
  for (int nHops = 0; nHops < 40; ++nHops) {
    struct stat st {};
    if (::lstat(strCurrent.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return strCurrent;
    std::string strFolder = FolderOf(strCurrent);
    if (CStatus status = CheckLinkMayBeFollowed(strCurrent, st, strFolder); !status.IsOk()) return status;
    std::string strTarget(4096, '\0');
    ssize_t n = ::readlink(strCurrent.c_str(), strTarget.data(), strTarget.size());
    if (n < 0) return WriteError(strPath, errno);
    strTarget.resize(static_cast<size_t>(n));
    if (!strTarget.empty() && strTarget.front() != '/') strTarget = strFolder + "/" + strTarget;
    strCurrent = std::move(strTarget);
  }
  return WriteError(strPath, ELOOP);
}

// Writes a new file, or replaces one that a new file can stand in for completely, beside the
// target: a crash leaves either the old file or the new one, never a truncated one. Gives up
// with nullopt (nothing changed) when the folder takes no new file or the new file cannot get
// the old one's owner and group; the caller then writes in place.
std::optional<CStatus> ReplaceAtomically(const std::string& strPath, const std::string& strText,
                                         const struct stat* pOld) {
  std::string strTemp = strPath + ".XXXXXX";
  int fd = ::mkstemp(strTemp.data());
  if (fd < 0) {
    if (pOld != nullptr && (errno == EACCES || errno == EPERM || errno == EROFS)) return std::nullopt;
    return WriteError(strPath, errno);
  }
  auto fail = [&](int nErr) {
    ::close(fd);
    ::unlink(strTemp.c_str());
    return WriteError(strPath, nErr);
  };
  if (pOld != nullptr) {
    if (::fchown(fd, pOld->st_uid, pOld->st_gid) != 0) {
      ::close(fd);
      ::unlink(strTemp.c_str());
      return std::nullopt;
    }
    if (::fchmod(fd, pOld->st_mode & 07777) != 0) return fail(errno);
  } else {
    // A new file gets what a plain create would give it.
    mode_t nMask = ::umask(0);
    ::umask(nMask);
    if (::fchmod(fd, 0666 & ~nMask) != 0) return fail(errno);
  }
  if (CStatus status = WriteAll(fd, strText); !status.IsOk()) {
    ::close(fd);
    ::unlink(strTemp.c_str());
    return CStatus::Error("INI write " + strPath, status.Message());
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int nErr = errno;
    ::unlink(strTemp.c_str());
    return WriteError(strPath, nErr);
  }
  if (::rename(strTemp.c_str(), strPath.c_str()) != 0) {
    int nErr = errno;
    ::unlink(strTemp.c_str());
    return WriteError(strPath, nErr);
  }
  return CStatus::Ok();
}

// Rewrites the open file's contents through the descriptor: the file keeps its inode, and with it
// its owner, group, mode, links and any access list. Not crash-proof like a rename (a crash in
// the middle can leave a short file), so it is used only where a rename would change who the file
// belongs to or which links share it. The settings lock keeps two of our own writers apart (no
// lock on the file itself: any user who may read it could hold that one).
CStatus RewriteInPlace(int fd, const std::string& strPath, const std::string& strText) {
  // A longer text first claims the room it needs: on a full disk (or past the file size limit)
  // the write fails here, before the first byte of the old text is overwritten.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return WriteError(strPath, errno);
  if (static_cast<off_t>(strText.size()) > st.st_size) {
    int nErr = ::posix_fallocate(fd, st.st_size, static_cast<off_t>(strText.size()) - st.st_size);
    if (nErr != 0 && nErr != EOPNOTSUPP && nErr != ENOSYS && nErr != EINVAL) return WriteError(strPath, nErr);
  }
  if (::lseek(fd, 0, SEEK_SET) < 0) return WriteError(strPath, errno);
  if (CStatus status = WriteAll(fd, strText); !status.IsOk())
    return CStatus::Error("INI write " + strPath, status.Message());
  if (::ftruncate(fd, static_cast<off_t>(strText.size())) != 0) return WriteError(strPath, errno);
  if (::fsync(fd) != 0) return WriteError(strPath, errno);
  return CStatus::Ok();
}

// Writes the whole file to the file the path names (links followed). A file that exists must be
// writable by this user, as the companion's profile write demands; the check is the kernel's own
// (opening it for writing), so access lists and read-only mounts count too. Where a new file
// beside it can stand in for the old one (one link, and we can give the new file the old one's
// owner, group and mode) it is replaced atomically; otherwise it is rewritten in place. Extended
// attributes and access lists of the old file do not pass to a replacement.
CStatus WriteIniFile(const std::string& strPath, const CIniFile& file) {
  std::string strText = file.Text();
  CResult<std::string> target = ResolveLinks(strPath);
  if (!target.IsOk()) return target.Status();
  const std::string& strTarget = target.Value();

  // Non-blocking only so that a pipe at the path cannot hang the program; it is refused below.
  int fd = ::open(strTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) return WriteError(strPath, errno);
    return *ReplaceAtomically(strTarget, strText, nullptr);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int nErr = errno;
    ::close(fd);
    return WriteError(strPath, nErr);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return CStatus::Error("INI write " + strPath, "not a regular file");
  }
  if (st.st_nlink == 1) {
    std::optional<CStatus> replaced = ReplaceAtomically(strTarget, strText, &st);
    if (replaced) {
      ::close(fd);
      return *replaced;
    }
  }
  CStatus status = RewriteInPlace(fd, strPath, strText);
  if (::close(fd) != 0 && status.IsOk()) status = WriteError(strPath, errno);
  return status;
}

// "settings-<hash of the real path>.lock": every link to one file gives one name.
std::string LockFileName(const std::string& strTarget) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(strTarget, error), error);
  return "settings-" + HashText(error ? strTarget : real.string()) + ".lock";
}

// Holds the settings file locked from before the read until after the write of one key, so two
// writers of ours never both read the old text and the second write drops the first's key: the
// window and several quorvel-cli sync processes share the file. The lock cannot sit on the file
// itself (the atomic replace renames a new inode over it, and a writer waiting on the old inode
// would go on with a file nobody reads any more) nor on its folder (any user who may read the
// folder could hold that lock and stop every writer). It is a lock file in the user's own lock
// folder, named by the settings file's real path, so no other user can take it. The wait is
// bounded and ends early when the stop check says so; both fail the write with the reason.
// Where the lock folder cannot be had, the write fails with the reason too. Released when the
// object ends.
class CSettingsLock {
 public:
  CStatus Take(const std::string& strTarget, int nWaitMs, const std::function<bool()>& stopCheck) {
    CResult<CPrivateFolder> folder = CPrivateFolder::Open(CPrivateFolder::LockPath(), "settings lock folder");
    if (!folder.IsOk()) return CStatus::Error("INI write " + strTarget, folder.Status().ToString());
    std::string strLock = folder.Value().File(LockFileName(strTarget));
    m_fd = ::open(strLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) return CStatus::Error("INI write " + strTarget, "lock " + strLock + ": " + std::strerror(errno));
    constexpr int kPollMs = 20;
    for (int nWaited = 0;; nWaited += kPollMs) {
      if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return CStatus::Ok();
      if (errno != EWOULDBLOCK && errno != EINTR) return CStatus::Error("INI write " + strTarget, std::strerror(errno));
      if (stopCheck && stopCheck()) return CStatus::Error("INI write " + strTarget, "stopped while waiting for the lock");
      if (nWaited >= nWaitMs) {
        std::string strWait = nWaitMs % 1000 == 0 ? std::to_string(nWaitMs / 1000) + " s" : std::to_string(nWaitMs) + " ms";
        return CStatus::Error("INI write " + strTarget,
                              "another writer of this user held the lock " + strLock + " for " + strWait + "; not written");
      }
      ::usleep(kPollMs * 1000);
    }
  }
  CSettingsLock() = default;
  ~CSettingsLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing the last descriptor releases the lock
  }
  CSettingsLock(const CSettingsLock&) = delete;
  CSettingsLock& operator=(const CSettingsLock&) = delete;

 private:
  int m_fd = -1;
};

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

CStatus CheckNames(std::string_view strSection, std::string_view strKey) {
  if (!CProfile::IsValidSectionName(strSection))
    return CStatus::Error("INI write", "section name \"" + std::string(strSection) +
                                           "\" cannot be stored in a settings file");
  std::string_view strName = Trim(strKey);  // written trimmed, so checked trimmed
  if (strName.empty() || HasLineBreak(strKey) || strKey.find('=') != std::string_view::npos ||
      strName.front() == '[' || strName.front() == ';')
    return CStatus::Error("INI write",
                          "key \"" + std::string(strKey) + "\" cannot be stored in a settings file");
  return CStatus::Ok();
}

}  // namespace

std::function<bool()> CProfile::s_stopCheck;

CProfile::CProfile(std::string strPath) : m_strPath(std::move(strPath)) {}

std::string CProfile::LockFile() const {
  return CPrivateFolder::LockPath() + "/" + LockFileName(ResolveLinks(m_strPath).IsOk() ? ResolveLinks(m_strPath).Value() : m_strPath);
}

void CProfile::SetStopCheck(std::function<bool()> stopCheck) { s_stopCheck = std::move(stopCheck); }

bool CProfile::IsValidSectionName(std::string_view strSection) {
  return !Trim(strSection).empty() && !HasLineBreak(strSection) &&
         strSection.find(']') == std::string_view::npos;
}

std::string CProfile::GetProfileString(std::string_view strSection, std::string_view strKey,
                                       std::string_view strDefault) const {
  auto file = ReadIniFile(m_strPath);
  if (!file.IsOk()) return std::string(strDefault);
  auto range = FindSection(file.Value(), strSection);
  if (!range) return std::string(strDefault);
  auto nLine = FindKey(file.Value(), *range, strKey);
  if (!nLine) return std::string(strDefault);
  return std::string(ValueOf(file.Value().arrLines[*nLine].strText));
}

int CProfile::GetProfileInt(std::string_view strSection, std::string_view strKey,
                            int nDefault) const {
  // A value that cannot be missing distinguishes "key absent" from "key empty".
  static constexpr char kMissing[] = "\n";
  std::string strValue = GetProfileString(strSection, strKey, kMissing);
  if (strValue == kMissing) return nDefault;
  return CNumberRules::SettingInteger(strValue);
}

CStatus CProfile::WriteProfileString(std::string_view strSection, std::string_view strKey,
                                     std::string_view strValue) {
  if (CStatus status = CheckNames(strSection, strKey); !status.IsOk()) return status;
  if (HasLineBreak(strValue))
    return CStatus::Error("INI write", "a value with a line break cannot be stored in a settings file");
  // Read, change and write under one lock, in the folder of the file the links lead to (the
  // folder every writer of that file locks, whichever link it came through).
  CResult<std::string> target = ResolveLinks(m_strPath);
  if (!target.IsOk()) return target.Status();
  CSettingsLock lock;
  if (CStatus locked = lock.Take(target.Value(), m_nLockWaitMs, s_stopCheck); !locked.IsOk()) return locked;
  auto read = ReadIniFile(m_strPath);
  if (!read.IsOk()) return read.Status();
  CIniFile& file = read.Value();
  // Names are written trimmed, as they are found.
  std::string strLine = std::string(Trim(strKey)) + "=" + std::string(strValue);

  auto range = FindSection(file, strSection);
  if (!range) {
    file.Insert(file.arrLines.size(), "[" + std::string(Trim(strSection)) + "]");
    file.Insert(file.arrLines.size(), strLine);
  } else if (auto nLine = FindKey(file, *range, strKey)) {
    file.arrLines[*nLine].strText = strLine;
  } else {
    // After the last non-blank line of the section, so blank separators stay where they were.
    size_t nInsert = range->nEnd;
    while (nInsert > range->nBegin && Trim(file.arrLines[nInsert - 1].strText).empty()) --nInsert;
    file.Insert(nInsert, strLine);
  }
  return WriteIniFile(m_strPath, file);
}
