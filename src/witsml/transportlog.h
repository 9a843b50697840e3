// CTransportLog: the error file of the store transport (witlog.txt in the user's state folder).
// It holds only the last failure: every write replaces the file's content. The file lives in a
// folder of the user's own (CPrivateFolder), is never reached through a link and never one that
// another user made; control characters of the store's text are written escaped, so a reply
// cannot forge lines. A failure to write it is ignored, as there is nowhere better to report it.
// Not thread-safe.
#pragma once

#include <string>

class CTransportLog {
 public:
  // strPath: the file; "" writes nothing.
  explicit CTransportLog(std::string strPath) : m_strPath(std::move(strPath)) {}
  virtual ~CTransportLog() = default;

  // WriteTransportError: replaces the file's content with strText and a line end.
  virtual void WriteTransportError(const std::string& strText);
  const std::string& Path() const { return m_strPath; }

 private:
  std::string m_strPath;
};
