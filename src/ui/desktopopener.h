// CDesktopOpener: hands a file to the desktop's default opener (xdg-open) and tells whether it
// opened. A program that is missing, cannot start or ends with a failure code counts as not
// opened (xdg-open ends with one when the desktop has no program for the file); one still
// running after a short wait has started a viewer in the foreground and counts as opened, and is
// left to run. The program is a seam, so tests point it at a script. UI thread only; Open blocks
// for at most the wait.
#pragma once

#include <string>

class QUrl;

class CDesktopOpener {
 public:
  explicit CDesktopOpener(std::string strProgram = "xdg-open", int nWaitMs = 3000)
      : m_strProgram(std::move(strProgram)), m_nWaitMs(nWaitMs) {}

  bool Open(const QUrl& url) const;

 private:
  std::string m_strProgram;
  int m_nWaitMs;
};
