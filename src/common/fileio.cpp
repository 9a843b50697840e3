/*
 * Reads a file whole through one descriptor, refusing anything but a regular file and stopping
 * once the text passes a byte limit, and writes a buffer completely. Failures come back as status
 * values carrying the system's reason, with the path as context when reading.
 */
#include "common/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

CResult<std::string> ReadRegularFile(const std::string& strPath, bool bMissingIsEmpty, size_t nMaxBytes) {
  // O_NONBLOCK: opening a pipe does not wait for a writer; it is refused below.
  int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT && bMissingIsEmpty) return std::string();
    return CStatus::Error("read " + strPath, std::strerror(errno));
  }
  struct stat st {};
  // The check uses fstat on the open descriptor, so it concerns the very file being read, not
  // whatever the path names later.
  std::string strWhy = RegularFileProblem(fd, st);
  if (strWhy.empty() && static_cast<unsigned long long>(st.st_size) > nMaxBytes)
    strWhy = "larger than " + std::to_string(nMaxBytes / (1024 * 1024)) + " MB";
  std::string strText;
  // The size is checked again while reading: the file may grow meanwhile.
  char buffer[65536];
  while (strWhy.empty()) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried; zero bytes means end of file and ends the loop
    // without a reason.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) strWhy = std::strerror(errno);
    if (n <= 0) break;
    // A chunk that would pass nMaxBytes sets the reason, which ends the loop; the partial text is
    // then dropped.
    if (strText.size() + static_cast<size_t>(n) > nMaxBytes)
      strWhy = "larger than " + std::to_string(nMaxBytes / (1024 * 1024)) + " MB";
    else
      strText.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!strWhy.empty()) return CStatus::Error("read " + strPath, strWhy);
  return strText;
}

std::string RegularFileProblem(int fd, struct stat& st) {
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  return S_ISREG(st.st_mode) ? "" : "not a regular file";
}

CStatus WriteAll(int fd, std::string_view strText) {
  size_t nDone = 0;
  while (nDone < strText.size()) {
    ssize_t n = ::write(fd, strText.data() + nDone, strText.size() - nDone);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The context is left empty, so the caller supplies its own.
      return CStatus::Error("", std::strerror(errno));
    }
    // A short write only advances nDone, and the loop writes the rest.
    nDone += static_cast<size_t>(n);
  }
  return CStatus::Ok();
}
