// CHelpLauncher: opens the program's help file with the desktop's default viewer. The compiled
// help file cannot be read everywhere, so an HTML manual of the same name beside it stands in when
// the compiled one is missing. Borrows the message service; the opener is a seam so tests never
// start a viewer. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "common/status.h"

class CMessageService;
class QUrl;

class CHelpLauncher {
 public:
  // Hands a file URL to the desktop; false when nothing could be started.
  using FOpener = std::function<bool(const QUrl&)>;

  // strHelpPath: the full path of the compiled help file ("... /Quorvel Manual.chm").
  CHelpLauncher(std::string strHelpPath, CMessageService& messages, FOpener opener = {});

  const std::string& HelpPath() const { return m_strHelpPath; }
  // The file that ShowHelp would open: the help file when it exists, else the HTML manual
  // beside it when that exists, else empty.
  std::string ResolveHelpFile() const;
  // Opens the help at its default topic. Fails, after telling the operator with the path, when
  // neither file exists or the desktop has no viewer for it.
  CStatus ShowHelp();

 private:
  std::string m_strHelpPath;
  CMessageService& m_messages;
  FOpener m_opener;
};
