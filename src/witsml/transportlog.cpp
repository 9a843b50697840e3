/*
 * Writes the last transport error by splitting the path at its final slash, opening the folder and
 * the file through the private-folder checks, and writing one escaped line; every failure returns
 * silently.
 */
#include "witsml/transportlog.h"

#include <unistd.h>

#include "common/fileio.h"
#include "common/privatefolder.h"
#include "common/textutil.h"

void CTransportLog::WriteTransportError(const std::string& strText) {
  size_t nSlash = m_strPath.rfind('/');
  // An empty path, a path with no slash or one ending in a slash gives no file name, so nothing is
  // written.
  if (nSlash == std::string::npos || nSlash + 1 == m_strPath.size()) return;
  CResult<CPrivateFolder> folder = CPrivateFolder::Open(m_strPath.substr(0, nSlash), "transport log");
  if (!folder.IsOk()) return;
  CResult<int> file = folder.Value().OpenFile(m_strPath.substr(nSlash + 1), false);
  if (!file.IsOk()) return;
  std::string strLine = EscapeControls(strText) + "\n";
  (void)WriteAll(file.Value(), strLine);
  ::close(file.Value());
}
