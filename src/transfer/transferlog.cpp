#include "transfer/transferlog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "transfer/updatepass.h"

namespace fs = std::filesystem;

namespace {

constexpr char kContext[] = "Transfer log";

std::string LocalTimeText(std::chrono::system_clock::time_point when) {
  std::time_t tWhen = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&tWhen, &local);
  char szTime[32];
  std::strftime(szTime, sizeof szTime, "%Y-%m-%d %H:%M:%S", &local);
  return szTime;
}

CStatus SystemError(const std::string& strWhat, const std::string& strPath, const std::error_code& error) {
  return CStatus::Error(kContext, strWhat + " " + strPath + ": " + error.message());
}

}  // namespace

CTransferLog::CTransferLog(std::string strDirectory, std::uintmax_t nMaxBytes, int nKeepFiles)
    : m_strDirectory(std::move(strDirectory)), m_nMaxBytes(nMaxBytes), m_nKeepFiles(nKeepFiles) {}

std::string CTransferLog::DefaultDirectory() {
  const char* szState = std::getenv("XDG_STATE_HOME");
  if (szState != nullptr && szState[0] == '/') return (fs::path(szState) / "quorvel").string();
  const char* szHome = std::getenv("HOME");
  if (szHome != nullptr && szHome[0] != '\0') return (fs::path(szHome) / ".local" / "state" / "quorvel").string();
  return "";
}

std::string CTransferLog::FilePath() const { return (fs::path(m_strDirectory) / kFileName).string(); }

std::string CTransferLog::WellText(const std::string& strWellName, const std::string& strWellUid) {
  return "well " + (strWellName.empty() ? "" : strWellName + " ") + "(" + strWellUid + ")";
}

std::vector<std::string> CTransferLog::FormatPass(const CPassReport& report,
                                                  std::chrono::system_clock::time_point when,
                                                  const std::string& strWellName, const std::string& strWellUid) {
  std::vector<std::string> arrLines;
  arrLines.push_back(LocalTimeText(when) + "  " + WellText(strWellName, strWellUid) + ": " + report.SummaryLine());
  for (const std::string& strLine : report.Lines()) arrLines.push_back("    " + strLine);
  return arrLines;
}

std::string CTransferLog::FormatEvent(const std::string& strText, std::chrono::system_clock::time_point when) {
  return LocalTimeText(when) + "  " + strText;
}

CStatus CTransferLog::Rotate() {
  std::error_code error;
  fs::path file = FilePath();
  std::uintmax_t nSize = fs::file_size(file, error);
  if (error || nSize < m_nMaxBytes) return CStatus::Ok();  // a missing file is simply started
  // transfer.log.N-1 → .N … transfer.log → .1; the oldest falls off the end.
  for (int n = m_nKeepFiles - 1; n >= 1; --n) {
    fs::path from = file.string() + "." + std::to_string(n);
    if (!fs::exists(from, error)) continue;
    fs::rename(from, file.string() + "." + std::to_string(n + 1), error);
    if (error) return SystemError("cannot rotate", from.string(), error);
  }
  if (m_nKeepFiles < 1) {
    fs::remove(file, error);
    if (error) return SystemError("cannot remove", file.string(), error);
    return CStatus::Ok();
  }
  fs::rename(file, file.string() + ".1", error);
  if (error) return SystemError("cannot rotate", file.string(), error);
  return CStatus::Ok();
}

CStatus CTransferLog::Append(const std::vector<std::string>& arrLines) {
  if (m_strDirectory.empty())
    return CStatus::Error(kContext, "no folder for the transfer log: neither XDG_STATE_HOME nor HOME is set");
  std::error_code error;
  if (!fs::is_directory(m_strDirectory, error)) {
    fs::create_directories(m_strDirectory, error);
    if (error) return SystemError("cannot create", m_strDirectory, error);
    // Only the leaf is ours to restrict; parents made on the way keep the usual mode.
    if (::chmod(m_strDirectory.c_str(), S_IRWXU) != 0)
      return SystemError("cannot restrict", m_strDirectory, std::error_code(errno, std::generic_category()));
  }
  CStatus rotated = Rotate();
  if (!rotated.IsOk()) return rotated;
  std::ofstream out(FilePath(), std::ios::app | std::ios::binary);
  if (!out) return SystemError("cannot open", FilePath(), std::error_code(errno, std::generic_category()));
  for (const std::string& strLine : arrLines) out << strLine << '\n';
  out.flush();
  if (!out) return SystemError("cannot write", FilePath(), std::error_code(errno, std::generic_category()));
  return CStatus::Ok();
}
