// CTransferLog: the record of the update passes. Each pass report becomes timestamped lines (the
// time, the store well, the pass's summary line, then its detail lines indented, failures
// included), which the window shows in its log pane and appends to a log file in the user's state
// folder. The file is rotated by size (transfer.log, transfer.log.1 … transfer.log.N), so a cycle
// that runs for weeks never fills the disk. Owns nothing but its settings; one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"

struct CPassReport;

class CTransferLog {
 public:
  static constexpr char kFileName[] = "transfer.log";
  static constexpr std::uintmax_t kDefaultMaxBytes = 1024 * 1024;
  static constexpr int kDefaultKeepFiles = 4;

  // Logs into strDirectory/transfer.log; the file is rotated once it has reached nMaxBytes, and
  // nKeepFiles older files are kept.
  explicit CTransferLog(std::string strDirectory, std::uintmax_t nMaxBytes = kDefaultMaxBytes,
                        int nKeepFiles = kDefaultKeepFiles);

  // $XDG_STATE_HOME/quorvel, or ~/.local/state/quorvel when XDG_STATE_HOME is unset or not an
  // absolute path (as the base-directory rules ask); "" when neither is known.
  static std::string DefaultDirectory();

  // How the lines name a store well: "well NAME (UID)", or "well (UID)" for a well without a name.
  static std::string WellText(const std::string& strWellName, const std::string& strWellUid);
  // The lines of one pass: "YYYY-MM-DD hh:mm:ss  " + WellText + ": SUMMARY", then each detail line
  // indented by four blanks. Local time.
  static std::vector<std::string> FormatPass(const CPassReport& report, std::chrono::system_clock::time_point when,
                                             const std::string& strWellName, const std::string& strWellUid);
  // One timestamped line of its own (a start, a stop).
  static std::string FormatEvent(const std::string& strText, std::chrono::system_clock::time_point when);

  // Appends the lines to the file, creating the folder (mode 0700, it holds well names and
  // database UWIs) and rotating first when the file is full. Fails with the path and the system's
  // reason; lines that could not be written are not kept for later.
  CStatus Append(const std::vector<std::string>& arrLines);

  std::string FilePath() const;

 private:
  CStatus Rotate();

  std::string m_strDirectory;
  std::uintmax_t m_nMaxBytes;
  int m_nKeepFiles;
};
