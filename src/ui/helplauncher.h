// CHelpLauncher: opens the program's help file with the desktop's default viewer. The compiled
// help file cannot be read everywhere, so an HTML manual of the same name stands in when the
// compiled one is missing: beside the program (the build tree) or, for an installed program, in
// ../share/quorvel/help from the program's folder. When the desktop has no viewer, or its opener
// fails, the manual opens in the program's own help window, as a window of the one that runs
// modally at the time (so that it takes input beside it, and closes with it), placed beside it.
// Borrows the message service; the help window belongs to the window it was opened over, or to
// the launcher when there was none. The opener and the in-program viewer are seams so tests never
// start a viewer. UI thread only.
#pragma once

#include <QPointer>
#include <functional>
#include <string>

#include "common/status.h"
#include "ui/helpwindow.h"

class CMessageService;
class QUrl;
class QWidget;

class CHelpLauncher {
 public:
  // Hands a file URL to the desktop; false when nothing could be started.
  using FOpener = std::function<bool(const QUrl&)>;
  // Shows a file in the program; false when it cannot (it is not HTML, or not readable).
  using FViewer = std::function<bool(const std::string& strFile)>;

  // strHelpPath: the full path of the compiled help file ("... /Quorvel Manual.chm"). Without an
  // opener the desktop's (CDesktopOpener); without a viewer the program's help window.
  CHelpLauncher(std::string strHelpPath, CMessageService& messages, FOpener opener = {}, FViewer viewer = {});
  ~CHelpLauncher();

  const std::string& HelpPath() const { return m_strHelpPath; }
  // The file that ShowHelp would open: the help file when it exists, else the HTML manual
  // beside it, else the installed manual, else empty.
  std::string ResolveHelpFile() const;
  // Opens the help at its default topic: with the desktop's viewer, else in the program's help
  // window, as a window of pAskedFrom (the window whose F1 asked; without one, the window that
  // runs modally now). Fails, after telling the operator with the path, when no file exists or
  // neither way can show it.
  CStatus ShowHelp(QWidget* pAskedFrom = nullptr);
  // The program's help window, once the default viewer has opened it (else null; null again once
  // the window it was opened over has closed for good).
  CHelpWindow* HelpWindow() const { return m_pWindow.data(); }

 private:
  std::string m_strHelpPath;
  CMessageService& m_messages;
  FOpener m_opener;
  FViewer m_viewer;
  CStatus ShowHelpFile();
  // Shows strFile in the help window, a window of the one that asked (see ShowHelp).
  bool ShowInHelpWindow(const std::string& strFile);

  QPointer<CHelpWindow> m_pWindow;
  QPointer<QWidget> m_pAskedFrom;  // set for the length of one ShowHelp
};
