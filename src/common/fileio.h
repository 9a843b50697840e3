// Whole-file reading and writing on descriptors, for files whose path may have been chosen or
// replaced by someone else (the shared settings file, selection and job files): a read takes only
// a regular file and only up to a size, so a device, a pipe or an endless file cannot hang or
// exhaust the program. Errors are values naming the path and the system's reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/status.h"

struct stat;

// Files the program reads whole are small; this is far above any real settings or selection file.
inline constexpr size_t kMaxReadFileBytes = 16 * 1024 * 1024;

// The file's text. A missing file is ENOENT in the status's message ("No such file or
// directory"); bMissingIsEmpty makes it an empty text instead.
CResult<std::string> ReadRegularFile(const std::string& strPath, bool bMissingIsEmpty,
                                     size_t nMaxBytes = kMaxReadFileBytes);
// Why the open descriptor is no regular file ("" when it is one); st receives its status.
std::string RegularFileProblem(int fd, struct stat& st);
// Writes all of strText to fd (retrying short writes); the status's message is the reason.
CStatus WriteAll(int fd, std::string_view strText);
