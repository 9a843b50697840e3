/*
 * Takes a store well's lock as a non-waiting exclusive flock on a file whose name comes from the
 * escaped uid and a hash of the settings file's real path. The holder writes its pid and UWI into
 * the file, which a refused Acquire reads back for BusyMessage. The open descriptor is the lock: a
 * move leaves -1 behind, so only one object closes it.
 */
#include "transfer/welllock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/privatefolder.h"
#include "common/textutil.h"

namespace {

// Keeps ASCII letters, digits, '-' and '_' and writes any other byte as '%' plus two upper-case
// hex digits, so "a.b/c" becomes "a%2Eb%2Fc" and no dot or separator reaches the file name.
std::string Escaped(const std::string& strText) {
  std::string strOut;
  for (unsigned char c : strText) {
    bool bPlain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (bPlain) {
      strOut += static_cast<char>(c);
    } else {
      char szHex[4];
      std::snprintf(szHex, sizeof szHex, "%%%02X", c);
      strOut += szHex;
    }
  }
  return strOut;
}

}  // namespace

CWellLock::~CWellLock() { Release(); }

CWellLock::CWellLock(CWellLock&& other) noexcept
    : m_fd(other.m_fd), m_strPath(std::move(other.m_strPath)), m_status(std::move(other.m_status)) {
  other.m_fd = -1;
}

CWellLock& CWellLock::operator=(CWellLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_fd = other.m_fd;
    m_strPath = std::move(other.m_strPath);
    m_status = std::move(other.m_status);
    other.m_fd = -1;
  }
  return *this;
}

void CWellLock::Release() {
  // Closing the descriptor gives up the flock; the file stays, and m_fd = -1 makes a repeated
  // Release do nothing.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

std::string CWellLock::BusyMessage(const std::string& strSettingsFile, const std::string& strWellUid,
                                   const CHolder& holder) const {
  std::string strWho = holder.nPid > 0 ? "process " + std::to_string(holder.nPid) : "another process";
  if (!holder.strUWI.empty()) strWho += " (into database well " + holder.strUWI + ")";
  return "Store well " + strWellUid + " is already followed by " + strWho + " on the settings file " +
         strSettingsFile + "; stop that one first (lock " + m_strPath + ").";
}

std::string CWellLock::Folder() { return CPrivateFolder::LockPath(); }

std::string CWellLock::FileName(const std::string& strSettingsFile, const std::string& strWellUid) {
  std::string strLower = strWellUid;
  for (char& c : strLower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string strStem = Escaped(strLower);
  constexpr size_t kMaxStem = 180;  // folder entries end at 255 bytes
  // Past 180 bytes the stem is cut to 163 and ends in "~" and a hash of the whole lowercased uid,
  // so uids sharing a long prefix are told apart by the hash.
  if (strStem.size() > kMaxStem) strStem = strStem.substr(0, kMaxStem - 17) + "~" + HashText(strLower);
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(strSettingsFile, error), error);
  return strStem + "@" + HashText(error ? strSettingsFile : real.string()) + ".lock";
}

CWellLock::EOutcome CWellLock::Acquire(const std::string& strSettingsFile, const std::string& strWellUid,
                                       const std::string& strUWI, CHolder* pHolder) {
  Release();
  if (pHolder != nullptr) *pHolder = CHolder();
  // A folder of the user's own: a folder another user made first (or a link to one) would let
  // that user hold the lock and keep every sync of this user from starting.
  CResult<CPrivateFolder> folder = CPrivateFolder::Open(Folder(), "well lock folder");
  if (!folder.IsOk()) {
    m_status = folder.Status();
    return EOutcome::Failed;
  }
  m_strPath = folder.Value().File(FileName(strSettingsFile, strWellUid));
  // O_NOFOLLOW refuses a link in place of the file, 0600 keeps a new file to its user, and
  // O_CLOEXEC keeps programs this process runs from inheriting the lock.
  int fd = ::open(m_strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    m_status = CStatus::Error("well lock " + m_strPath, std::strerror(errno));
    return EOutcome::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int nErr = errno;
    if (nErr == EWOULDBLOCK && pHolder != nullptr) {
      // "<pid>\n<uwi>\n", as the holder wrote it.
      char szText[512] = {};
      ssize_t n = ::pread(fd, szText, sizeof szText - 1, 0);
      std::string strText(szText, n > 0 ? static_cast<size_t>(n) : 0);
      size_t nEnd = strText.find('\n');
      // A read error leaves the text empty; "4321\nW1\n" gives pid 4321 and UWI "W1", while text
      // with no line break leaves the holder at pid 0 and an empty UWI.
      if (nEnd != std::string::npos) {
        pHolder->nPid = static_cast<pid_t>(std::atol(strText.substr(0, nEnd).c_str()));
        size_t nUwiEnd = strText.find('\n', nEnd + 1);
        if (nUwiEnd != std::string::npos) pHolder->strUWI = strText.substr(nEnd + 1, nUwiEnd - nEnd - 1);
      }
    }
    ::close(fd);
    if (nErr == EWOULDBLOCK) return EOutcome::Busy;
    m_status = CStatus::Error("well lock " + m_strPath, std::strerror(nErr));
    return EOutcome::Failed;
  }
  // Who holds it, for the message of the one refused (a line break in the UWI cannot split it:
  // only the first line after the pid is read back).
  std::string strUwiLine = strUWI.substr(0, strUWI.find_first_of("\r\n"));
  // The UWI is cut to 400 bytes, so the pid, the UWI and both line breaks fit in the 511 bytes a
  // refused Acquire reads.
  std::string strText = std::to_string(::getpid()) + "\n" + strUwiLine.substr(0, 400) + "\n";
  // Truncating first leaves no tail of an earlier holder's longer text.
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, strText.data(), strText.size(), 0);
  m_fd = fd;
  m_status = CStatus::Ok();
  return EOutcome::Held;
}
