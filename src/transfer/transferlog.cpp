/*
 * Turns pass reports and events into timestamped lines with control characters escaped, and
 * appends them to a log file in a private folder, rotated by size. Append opens the folder, lets
 * Rotate shift transfer.log to .1 and the older numbered files up once the size limit is reached,
 * then writes every line in one WriteAll call and closes the descriptor. The formatting functions
 * are static and touch no file.
 */
#include "transfer/transferlog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/fileio.h"
#include "common/privatefolder.h"
#include "common/textutil.h"
#include "transfer/updatepass.h"

namespace fs = std::filesystem;

namespace {

constexpr char kContext[] = "Transfer log";

// localtime_r converts to local calendar time; the 32-byte buffer fits the 19-character
// "YYYY-MM-DD hh:mm:ss" text.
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

std::string CTransferLog::DefaultDirectory() { return CPrivateFolder::StatePath(); }

std::string CTransferLog::FilePath() const { return (fs::path(m_strDirectory) / kFileName).string(); }

std::string CTransferLog::WellText(const std::string& strWellName, const std::string& strWellUid) {
  // Example: name "A-1" and uid "u7" give "well A-1 (u7)"; an empty name gives "well (u7)".
  return "well " + (strWellName.empty() ? "" : strWellName + " ") + "(" + strWellUid + ")";
}

std::vector<std::string> CTransferLog::FormatPass(const CPassReport& report,
                                                  std::chrono::system_clock::time_point when,
                                                  const std::string& strWellName, const std::string& strWellUid) {
  std::vector<std::string> arrLines;
  // Names and messages come from the store and the database: a line break in one must not make
  // a line of its own.
  arrLines.push_back(
      EscapeControls(LocalTimeText(when) + "  " + WellText(strWellName, strWellUid) + ": " + report.SummaryLine()));
  for (const std::string& strLine : report.Lines()) arrLines.push_back("    " + EscapeControls(strLine));
  return arrLines;
}

std::string CTransferLog::FormatEvent(const std::string& strText, std::chrono::system_clock::time_point when) {
  return LocalTimeText(when) + "  " + EscapeControls(strText);
}

CStatus CTransferLog::Rotate() {
  std::error_code error;
  fs::path file = FilePath();
  std::uintmax_t nSize = fs::file_size(file, error);
  // file_size reports an error for a missing file, so that case is not rotated; with a 1 MiB
  // limit, a file of 1048575 bytes stays and one of 1048576 bytes is rotated.
  if (error || nSize < m_nMaxBytes) return CStatus::Ok();  // a missing file is simply started
  // transfer.log.N-1 → .N … transfer.log → .1; the oldest falls off the end.
  for (int n = m_nKeepFiles - 1; n >= 1; --n) {
    fs::path from = file.string() + "." + std::to_string(n);
    if (!fs::exists(from, error)) continue;
    fs::rename(from, file.string() + "." + std::to_string(n + 1), error);
    if (error) return SystemError("cannot rotate", from.string(), error);
  }
  // With nKeepFiles below 1 no older copy is kept, so the full file is deleted instead of renamed.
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
  CResult<CPrivateFolder> folder = CPrivateFolder::Open(m_strDirectory, kContext);
  if (!folder.IsOk()) return folder.Status();
  // Rotation runs before the open, so the descriptor opened next belongs to the fresh or
  // continuing transfer.log and not to a renamed copy.
  CStatus rotated = Rotate();
  if (!rotated.IsOk()) return rotated;
  CResult<int> file = folder.Value().OpenFile(kFileName, true);
  if (!file.IsOk()) return CStatus::Error(kContext, file.Status().ToString());
  std::string strText;
  for (const std::string& strLine : arrLines) strText += strLine + '\n';
  // The lines are joined first so one call writes them all; the descriptor is closed whether or
  // not the write succeeded.
  CStatus written = WriteAll(file.Value(), strText);
  ::close(file.Value());
  if (!written.IsOk()) return CStatus::Error(kContext, "cannot write " + FilePath() + ": " + written.Message());
  return CStatus::Ok();
}
