// CHelpWindow: the manual shown inside the program, for desktops without a program that opens
// HTML files: a browser pane with back, forward and home, following the manual's own links and
// images. A modeless window; whoever opens it owns it. UI thread only.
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
  QTextBrowser* Browser() const { return m_pBrowser; }

 private:
  QTextBrowser* m_pBrowser;
};
