// CHelpWindow: the manual shown inside the program, for desktops without a program that opens
// HTML files: a browser pane with back, forward and home, following the manual's own links and
// images. A modeless window of its own; opened over a window that runs modally it must be that
// window's child (parent), or the modal window keeps every click and key from it. Whoever opens it
// owns it (its Qt parent, when it has one). UI thread only.
#pragma once

#include <QDialog>

class QTextBrowser;
class QUrl;

class CHelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit CHelpWindow(QWidget* pParent = nullptr);

  // Shows the file (an HTML page); false when it cannot be read.
  bool ShowFile(const QString& strPath);
  // Moves the window beside owner on owner's screen, to its right or else its left, narrowed to
  // the room there when it is wider (but never below kMinWidth); over it only when neither side
  // has that much room.
  void PlaceBeside(const QWidget& owner);
  static constexpr int kMinWidth = 360;
  QTextBrowser* Browser() const { return m_pBrowser; }

 private:
  QTextBrowser* m_pBrowser;
};
