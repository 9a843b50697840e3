/*
 * Takes and holds a per-well advisory lock. Acquire builds the path from Folder and FileName,
 * creates the folders, opens the file and tries a non-blocking exclusive flock. On success the
 * descriptor stays in m_fd and the holder's process id is written into the file; on contention
 * that id is read back and the file is closed. Release closes the descriptor, which drops the
 * lock, and the destructor and move assignment go through it.
 */
#include "common/welllock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps [A-Za-z0-9_-] and writes every other byte as "%" and two upper-case hex digits, so "A/B"
// becomes "A%2FB" and "%" itself becomes "%25", which keeps the encoding one-to-one.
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

std::string FromEnvironment(const char* pszName) {
  const char* pszValue = std::getenv(pszName);
  // Only absolute folders count: a relative one would depend on where the program was started.
  return pszValue != nullptr && pszValue[0] == '/' ? pszValue : "";
}

// Creates each missing folder of the path, private to the user.
bool MakeFolders(const std::string& strPath) {
  // The search starts after the leading slash, so for "/a/b/c" it makes "/a", "/a/b", then the
  // whole path (substr up to npos); a folder that already exists is not an error.
  for (size_t nSlash = strPath.find('/', 1);; nSlash = strPath.find('/', nSlash + 1)) {
    std::string strPart = strPath.substr(0, nSlash);
    if (::mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (nSlash == std::string::npos) return true;
  }
}

}  // namespace

CWellLock::~CWellLock() { Release(); }

CWellLock::CWellLock(CWellLock&& other) noexcept
    : m_fd(other.m_fd), m_strPath(std::move(other.m_strPath)), m_status(std::move(other.m_status)) {
  // The source is left empty so that its destructor and Release never close the descriptor now
  // owned here.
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
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

// Each variable counts only when it holds an absolute path; with none, a /tmp folder named by the
// numeric user id keeps users apart.
std::string CWellLock::Folder() {
  if (std::string strRuntime = FromEnvironment("XDG_RUNTIME_DIR"); !strRuntime.empty()) return strRuntime + "/quorvel";
  if (std::string strState = FromEnvironment("XDG_STATE_HOME"); !strState.empty()) return strState + "/quorvel/locks";
  if (std::string strHome = FromEnvironment("HOME"); !strHome.empty()) return strHome + "/.local/state/quorvel/locks";
  return "/tmp/quorvel-locks-" + std::to_string(::getuid());
}

std::string CWellLock::FileName(const std::string& strWellUid, const std::string& strUWI) {
  std::string strName = Escaped(strWellUid) + "@" + Escaped(strUWI);
  constexpr size_t kMaxStem = 200;  // folder entries end at 255 bytes
  // Over 200 bytes the name keeps its first 183 bytes, then "~" and 16 hex digits, 200 in all, or
  // 205 with ".lock".
  if (strName.size() > kMaxStem) {
    // FNV-1a over the whole name keeps cut names of different wells apart.
    std::uint64_t nHash = 14695981039346656037ull;
    // Hashes the raw uid and UWI, not the escaped name, with a newline between them so that
    // ("ab","c") and ("a","bc") differ.
    for (unsigned char c : strWellUid + '\n' + strUWI) nHash = (nHash ^ c) * 1099511628211ull;
    char szHash[20];
    std::snprintf(szHash, sizeof szHash, "%016llx", static_cast<unsigned long long>(nHash));
    strName = strName.substr(0, kMaxStem - 17) + "~" + szHash;
  }
  return strName + ".lock";
}

CWellLock::EOutcome CWellLock::Acquire(const std::string& strWellUid, const std::string& strUWI, pid_t* pnHolder) {
  Release();
  if (pnHolder != nullptr) *pnHolder = 0;
  std::string strFolder = Folder();
  m_strPath = strFolder + "/" + FileName(strWellUid, strUWI);
  if (!MakeFolders(strFolder)) {
    m_status = CStatus::Error("well lock " + strFolder, std::strerror(errno));
    return EOutcome::Failed;
  }
  int fd = ::open(m_strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    m_status = CStatus::Error("well lock " + m_strPath, std::strerror(errno));
    return EOutcome::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int nErr = errno;
    if (nErr == EWOULDBLOCK && pnHolder != nullptr) {
      char szPid[32] = {};
      // The buffer is zeroed and read one byte short, so the text is terminated; atol stops at the
      // newline, and an empty file leaves 0.
      ssize_t n = ::pread(fd, szPid, sizeof szPid - 1, 0);
      if (n > 0) *pnHolder = static_cast<pid_t>(std::atol(szPid));
    }
    ::close(fd);
    if (nErr == EWOULDBLOCK) return EOutcome::Busy;
    m_status = CStatus::Error("well lock " + m_strPath, std::strerror(nErr));
    return EOutcome::Failed;
  }
  // The holder's process id, for the message of the one refused.
  std::string strPid = std::to_string(::getpid()) + "\n";
  // Truncating first keeps a shorter id from leaving digits of a longer earlier one; a failed
  // write loses only the id, not the lock.
  if (::ftruncate(fd, 0) == 0) (void)::pwrite(fd, strPid.data(), strPid.size(), 0);
  m_fd = fd;
  m_status = CStatus::Ok();
  return EOutcome::Held;
}
