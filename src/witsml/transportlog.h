// CTransportLog: the error file of the store transport ("witlog.txt" in the current folder). It
// holds only the last failure: every write replaces the file. A failure to write it is ignored,
// as there is nowhere better to report it. Not thread-safe.
#pragma once

#include <string>

class CTransportLog {
 public:
  explicit CTransportLog(std::string strPath = "witlog.txt") : m_strPath(std::move(strPath)) {}
  virtual ~CTransportLog() = default;

  // WriteTransportError: replaces the file's content with strText and a line end.
  virtual void WriteTransportError(const std::string& strText);
  const std::string& Path() const { return m_strPath; }

 private:
  std::string m_strPath;
};
