/*
 * Writes export text through a temporary file that mkstemp creates beside the target, so the final
 * rename or link stays on one file system. Every failure after the temporary exists goes through
 * fail(), which closes the descriptor if it is still open, unlinks the temporary and returns a
 * status naming the path, the step and errno's text.
 */
#include "db/export/exportfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

CStatus Errno(const std::string& strPath, const char* pszStep) {
  return CStatus::Error(strPath, std::string(pszStep) + ": " + std::strerror(errno));
}

mode_t NewFileMode() {
  // The umask can only be read by setting it, so it is set to 0 and restored at once; a mask of
  // 022 gives 0644.
  mode_t nMask = ::umask(0);
  ::umask(nMask);
  return 0666 & ~nMask;
}

}  // namespace

CStatus CExportFile::Write(const std::string& strPath, std::string_view strText, bool bOverwrite) {
  if (strPath.empty()) return CStatus::Error("export", "no file name");
  std::filesystem::path path(strPath);
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::string strTemp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(strTemp.data());
  if (fd < 0) return Errno(strPath, "create");
  auto fail = [&](const char* pszStep) {
    CStatus status = Errno(strPath, pszStep);
    if (fd >= 0) ::close(fd);
    ::unlink(strTemp.c_str());
    return status;
  };
  // mkstemp creates the file readable by its owner only; this widens it to what a plain create
  // would give.
  if (::fchmod(fd, NewFileMode()) != 0) return fail("chmod");
  const char* p = strText.data();
  size_t nLeft = strText.size();
  while (nLeft > 0) {
    ssize_t nWritten = ::write(fd, p, nLeft);
    if (nWritten < 0) {
      // A write interrupted by a signal is retried, and a short write just advances p and loops.
      if (errno == EINTR) continue;
      return fail("write");
    }
    p += nWritten;
    nLeft -= static_cast<size_t>(nWritten);
  }
  if (::fsync(fd) != 0) return fail("sync");
  int nClosed = ::close(fd);
  // This is set before the result is checked, so fail() does not close the descriptor a second
  // time.
  fd = -1;
  if (nClosed != 0) return fail("close");
  if (bOverwrite) {
    if (::rename(strTemp.c_str(), strPath.c_str()) != 0) return fail("rename");
  } else {
    // link() takes the name only when nothing holds it; the temporary name then goes.
    if (::link(strTemp.c_str(), strPath.c_str()) != 0) {
      if (errno == EEXIST) {
        ::unlink(strTemp.c_str());
        return CStatus::Error(strPath, "the file exists already (not overwritten)");
      }
      // Some file systems (FAT, a few network shares) have no hard links: there the check
      // and the rename are two steps.
      if (errno != EPERM && errno != EOPNOTSUPP) return fail("link");
      std::error_code error;
      if (std::filesystem::exists(path, error)) {
        ::unlink(strTemp.c_str());
        return CStatus::Error(strPath, "the file exists already (not overwritten)");
      }
      if (::rename(strTemp.c_str(), strPath.c_str()) != 0) return fail("rename");
      return CStatus::Ok();
    }
    ::unlink(strTemp.c_str());
  }
  return CStatus::Ok();
}
