#include "common/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "common/textutil.h"

namespace {


struct CIniFile {
  std::vector<std::string> arrLines;
  std::string strEol = "\n";      // the file's own line ending, kept on rewrite
  bool bFinalEol = true;          // whether the last line ended with a line ending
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

// Reads the file; a missing file is an empty one.
CResult<CIniFile> ReadIniFile(const std::string& strPath) {
  CIniFile file;
  std::ifstream in(strPath, std::ios::binary);
  if (!in) {
    if (errno == ENOENT || errno == 0) return file;
    return CStatus::Error("INI read " + strPath, std::strerror(errno));
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string strAll = buffer.str();
  if (strAll.empty()) return file;
  if (strAll.find("\r\n") != std::string::npos) file.strEol = "\r\n";
  file.bFinalEol = strAll.back() == '\n';
  size_t nStart = 0;
  while (nStart < strAll.size()) {
    size_t nEnd = strAll.find('\n', nStart);
    if (nEnd == std::string::npos) nEnd = strAll.size();
    std::string strLine = strAll.substr(nStart, nEnd - nStart);
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    file.arrLines.push_back(std::move(strLine));
    nStart = nEnd + 1;
  }
  return file;
}

// Index range [first line after the header, end) of a section; nullopt when absent. The first
// section of that name wins, as with the platform's profile functions.
struct CSectionRange {
  size_t nHeader;
  size_t nBegin;
  size_t nEnd;
};

std::optional<CSectionRange> FindSection(const CIniFile& file, std::string_view strSection) {
  for (size_t i = 0; i < file.arrLines.size(); ++i) {
    auto name = SectionOf(file.arrLines[i]);
    if (!name || !EqualsNoCase(*name, strSection)) continue;
    size_t nEnd = i + 1;
    while (nEnd < file.arrLines.size() && !SectionOf(file.arrLines[nEnd])) ++nEnd;
    return CSectionRange{i, i + 1, nEnd};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const CIniFile& file, const CSectionRange& range,
                              std::string_view strKey) {
  for (size_t i = range.nBegin; i < range.nEnd; ++i) {
    auto key = KeyOf(file.arrLines[i]);
    if (key && EqualsNoCase(*key, strKey)) return i;
  }
  return std::nullopt;
}

// Writes the whole file beside the target and renames it over the target, so a crash leaves
// either the old file or the new one, never a truncated one.
CStatus WriteIniFileAtomically(const std::string& strPath, const CIniFile& file) {
  std::string strText;
  for (size_t i = 0; i < file.arrLines.size(); ++i) {
    strText += file.arrLines[i];
    if (i + 1 < file.arrLines.size() || file.bFinalEol) strText += file.strEol;
  }
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(strPath.c_str(), &st) == 0) mode = st.st_mode & 07777;

  std::string strTemp = strPath + ".XXXXXX";
  int fd = ::mkstemp(strTemp.data());
  if (fd < 0) return CStatus::Error("INI write " + strPath, std::strerror(errno));
  size_t nDone = 0;
  while (nDone < strText.size()) {
    ssize_t n = ::write(fd, strText.data() + nDone, strText.size() - nDone);
    if (n < 0) {
      if (errno == EINTR) continue;
      int nErr = errno;
      ::close(fd);
      ::unlink(strTemp.c_str());
      return CStatus::Error("INI write " + strPath, std::strerror(nErr));
    }
    nDone += static_cast<size_t>(n);
  }
  ::fchmod(fd, mode);
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int nErr = errno;
    ::unlink(strTemp.c_str());
    return CStatus::Error("INI write " + strPath, std::strerror(nErr));
  }
  if (::rename(strTemp.c_str(), strPath.c_str()) != 0) {
    int nErr = errno;
    ::unlink(strTemp.c_str());
    return CStatus::Error("INI write " + strPath, std::strerror(nErr));
  }
  return CStatus::Ok();
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

CStatus CheckNames(std::string_view strSection, std::string_view strKey) {
  if (!CProfile::IsValidSectionName(strSection))
    return CStatus::Error("INI write", "section name \"" + std::string(strSection) +
                                           "\" cannot be stored in a settings file");
  if (Trim(strKey).empty() || HasLineBreak(strKey) || strKey.find('=') != std::string_view::npos ||
      strKey.front() == '[' || strKey.front() == ';')
    return CStatus::Error("INI write",
                          "key \"" + std::string(strKey) + "\" cannot be stored in a settings file");
  return CStatus::Ok();
}

}  // namespace

CProfile::CProfile(std::string strPath) : m_strPath(std::move(strPath)) {}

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
  return std::string(ValueOf(file.Value().arrLines[*nLine]));
}

int CProfile::GetProfileInt(std::string_view strSection, std::string_view strKey,
                            int nDefault) const {
  // A value that cannot be missing distinguishes "key absent" from "key empty".
  static constexpr char kMissing[] = "\n";
  std::string strValue = GetProfileString(strSection, strKey, kMissing);
  if (strValue == kMissing) return nDefault;
  size_t i = 0;
  bool bNegative = false;
  if (i < strValue.size() && (strValue[i] == '-' || strValue[i] == '+')) bNegative = strValue[i++] == '-';
  long long nValue = 0;
  for (; i < strValue.size() && strValue[i] >= '0' && strValue[i] <= '9'; ++i) {
    nValue = nValue * 10 + (strValue[i] - '0');
    if (nValue > 0xFFFFFFFFLL) break;
  }
  if (bNegative) nValue = -nValue;
  return static_cast<int>(static_cast<unsigned int>(nValue));  // wraps as the platform's does
}

CStatus CProfile::WriteProfileString(std::string_view strSection, std::string_view strKey,
                                     std::string_view strValue) {
  if (CStatus status = CheckNames(strSection, strKey); !status.IsOk()) return status;
  if (HasLineBreak(strValue))
    return CStatus::Error("INI write", "a value with a line break cannot be stored in a settings file");
  auto read = ReadIniFile(m_strPath);
  if (!read.IsOk()) return read.Status();
  CIniFile& file = read.Value();
  std::string strLine = std::string(strKey) + "=" + std::string(strValue);

  auto range = FindSection(file, strSection);
  if (!range) {
    if (!file.arrLines.empty() && !file.bFinalEol) file.bFinalEol = true;
    file.arrLines.push_back("[" + std::string(strSection) + "]");
    file.arrLines.push_back(strLine);
    file.bFinalEol = true;
  } else if (auto nLine = FindKey(file, *range, strKey)) {
    file.arrLines[*nLine] = strLine;
  } else {
    // After the last non-blank line of the section, so blank separators stay where they were.
    size_t nInsert = range->nEnd;
    while (nInsert > range->nBegin && Trim(file.arrLines[nInsert - 1]).empty()) --nInsert;
    file.arrLines.insert(file.arrLines.begin() + static_cast<long>(nInsert), strLine);
    if (nInsert == file.arrLines.size() - 1) file.bFinalEol = true;
  }
  return WriteIniFileAtomically(m_strPath, file);
}

CStatus CProfile::DeleteProfileKey(std::string_view strSection, std::string_view strKey) {
  if (CStatus status = CheckNames(strSection, strKey); !status.IsOk()) return status;
  auto read = ReadIniFile(m_strPath);
  if (!read.IsOk()) return read.Status();
  CIniFile& file = read.Value();
  auto range = FindSection(file, strSection);
  if (!range) return CStatus::Ok();
  auto nLine = FindKey(file, *range, strKey);
  if (!nLine) return CStatus::Ok();
  file.arrLines.erase(file.arrLines.begin() + static_cast<long>(*nLine));
  return WriteIniFileAtomically(m_strPath, file);
}
