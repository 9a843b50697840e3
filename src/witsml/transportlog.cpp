#include "witsml/transportlog.h"

#include <cstdio>

void CTransportLog::WriteTransportError(const std::string& strText) {
  // Created anew every time: the file only ever holds the last failure.
  std::FILE* pFile = std::fopen(m_strPath.c_str(), "w");
  if (pFile == nullptr) return;
  std::fputs(strText.c_str(), pFile);
  std::fputc('\n', pFile);
  std::fclose(pFile);
}
