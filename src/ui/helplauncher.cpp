/*
 * Finds the help file to show and shows it. ResolveHelpFile picks the first file that exists out
 * of three: the given path, the same name with an .html extension, and that name in the installed
 * share tree. ShowHelpFile hands the file to the opener, tries the viewer only when the opener
 * fails, and reports through the message service when neither can show it. ShowHelp records the
 * asking window for one call, so that ShowInHelpWindow, the default viewer, can parent the shared
 * help window to it.
 */
#include "ui/helplauncher.h"

#include <QApplication>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "common/messageservice.h"
#include "common/texts.h"
#include "ui/desktopopener.h"
#include "ui/helpwindow.h"

namespace {

// Any filesystem error, such as a missing path or no permission, counts as not a file instead of
// throwing.
bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

CHelpLauncher::CHelpLauncher(std::string strHelpPath, CMessageService& messages, FOpener opener, FViewer viewer)
    : m_strHelpPath(std::move(strHelpPath)),
      m_messages(messages),
      m_opener(std::move(opener)),
      m_viewer(std::move(viewer)) {
  // The defaults are set in the body, so an empty std::function from the caller also gets them;
  // the viewer captures this and is only valid while this launcher lives.
  if (!m_opener) m_opener = [](const QUrl& url) { return CDesktopOpener().Open(url); };
  if (!m_viewer) m_viewer = [this](const std::string& strFile) { return ShowInHelpWindow(strFile); };
}

// m_pWindow is a QPointer, so it is already null once a parent has destroyed the window.
CHelpLauncher::~CHelpLauncher() {
  // A window opened over another belongs to it; one opened over none is the launcher's.
  if (m_pWindow != nullptr && m_pWindow->parent() == nullptr) delete m_pWindow.data();
}

bool CHelpLauncher::ShowInHelpWindow(const std::string& strFile) {
  std::filesystem::path path(strFile);
  // Only HTML pages are shown in the program; a compiled help file returns false and ShowHelpFile
  // reports it.
  if (path.extension() != ".html" && path.extension() != ".htm") return false;
  // While a window runs modally every other window is shut off from input, unless it is a child of
  // that window: the help window becomes one of the window that asked for it.
  QWidget* pOwner = m_pAskedFrom;
  // Owner order: the window that asked, else the window running modally, else the active one; with
  // none the help window stays top-level and the launcher owns it.
  if (pOwner == nullptr) pOwner = QApplication::activeModalWidget();
  if (pOwner == nullptr) pOwner = QApplication::activeWindow();
  if (pOwner != nullptr && pOwner == m_pWindow) pOwner = m_pWindow->parentWidget();  // asked from itself
  bool bNew = m_pWindow == nullptr;
  if (bNew) m_pWindow = new CHelpWindow(pOwner);
  else if (m_pWindow->parentWidget() != pOwner) m_pWindow->setParent(pOwner, m_pWindow->windowFlags());
  // An unreadable file leaves a new window created but hidden, and that window is reused on the
  // next call.
  if (!m_pWindow->ShowFile(QString::fromStdString(strFile))) return false;
  // Only a new or hidden window is placed, so a visible window the operator has moved stays where
  // it is.
  if (pOwner != nullptr && (bNew || !m_pWindow->isVisible())) m_pWindow->PlaceBeside(*pOwner);
  m_pWindow->show();
  m_pWindow->raise();
  m_pWindow->activateWindow();
  return true;
}

// Example: for /opt/app/bin/Manual.chm it tries that file, then /opt/app/bin/Manual.html, then
// Manual.html in the help folder under /opt/app/share, normalised to drop the "..".
std::string CHelpLauncher::ResolveHelpFile() const {
  std::filesystem::path helpPath(m_strHelpPath);
  if (IsFile(helpPath)) return m_strHelpPath;
  std::filesystem::path manualPath = helpPath;
  manualPath.replace_extension(".html");
  if (IsFile(manualPath)) return manualPath.string();
  // Installed: the program in <prefix>/bin, the manual in <prefix>/share/quorvel/help.
  std::filesystem::path installedPath =
      helpPath.parent_path() / ".." / "share" / "quorvel" / "help" / manualPath.filename();
  if (IsFile(installedPath)) return installedPath.lexically_normal().string();
  return {};
}

CStatus CHelpLauncher::ShowHelp(QWidget* pAskedFrom) {
  // Cleared after the call, so a later ShowHelp without a window falls back to the modal or active
  // window rather than a stale one.
  m_pAskedFrom = pAskedFrom;
  CStatus shown = ShowHelpFile();
  m_pAskedFrom = nullptr;
  return shown;
}

CStatus CHelpLauncher::ShowHelpFile() {
  std::string strFile = ResolveHelpFile();
  if (strFile.empty()) {
    m_messages.Show(CMessage::App(kText::kHelpMissing + m_strHelpPath, EMessageIcon::Warning));
    return CStatus::Error("Help", "missing " + m_strHelpPath);
  }
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(strFile));
  // The viewer runs only when the opener returns false, so a desktop viewer that starts keeps the
  // help window shut.
  if (!m_opener(url) && !m_viewer(strFile)) {
    m_messages.Show(CMessage::App(kText::kHelpNotOpened + strFile, EMessageIcon::Warning));
    return CStatus::Error("Help", "no viewer for " + strFile);
  }
  return CStatus::Ok();
}
