#include "transfer/etptokensource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/profile.h"

namespace {

// A token is a line of text; a larger file is not a token file (and is not read into memory).
constexpr size_t kMaxTokenBytes = 64 * 1024;

std::string Trimmed(const std::string& strText) {
  size_t nFirst = strText.find_first_not_of(" \t\r");
  if (nFirst == std::string::npos) return "";
  size_t nLast = strText.find_last_not_of(" \t\r");
  return strText.substr(nFirst, nLast - nFirst + 1);
}

// The reason a file opened as fd may not hold a secret of uidOwner; "" when it may.
std::string OpenedFileProblem(int fd, uid_t uidOwner) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "its state cannot be read";
  if (!S_ISREG(st.st_mode)) return "it is no regular file";
  if (st.st_uid != uidOwner) return "it belongs to another user";
  if ((st.st_mode & 077) != 0) {
    char szMode[8];
    std::snprintf(szMode, sizeof szMode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("other users may read or change it (mode ") + szMode + ")";
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxTokenBytes) return "it is too large for a token";
  return "";
}

}  // namespace

std::string CEtpTokenSource::FromEnvironment() {
  const char* pszToken = std::getenv(kEnvironmentName);
  return pszToken != nullptr ? Trimmed(pszToken) : "";
}

CResult<std::string> CEtpTokenSource::FromFile(const std::string& strPath, uid_t uidOwner) {
  const std::string strContext = "ETP token file " + strPath;
  // Checked on the opened file, so the file read is the file checked.
  int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return CStatus::Error(strContext, "cannot be opened");
  std::string strProblem = OpenedFileProblem(fd, uidOwner);
  std::string strText;
  if (strProblem.empty()) {
    char buffer[4096];
    ssize_t nRead = 0;
    while ((nRead = ::read(fd, buffer, sizeof buffer)) > 0 && strText.size() < kMaxTokenBytes)
      strText.append(buffer, static_cast<size_t>(nRead));
    if (nRead < 0) strProblem = "it cannot be read";
  }
  ::close(fd);
  if (!strProblem.empty())
    return CStatus::Error(strContext, "is not used: " + strProblem + "; make it yours alone (chmod 600)");
  std::string strToken = Trimmed(strText.substr(0, strText.find('\n')));
  if (strToken.empty()) return CStatus::Error(strContext, "holds no token");
  return strToken;
}

CResult<std::string> CEtpTokenSource::ForWindow(const CProfile& profile) {
  if (std::string strToken = FromEnvironment(); !strToken.empty()) return strToken;
  std::string strPath = profile.GetProfileString(kSection, kTokenFileKey, "");
  if (strPath.empty()) return std::string();
  return FromFile(strPath, ::geteuid());
}
