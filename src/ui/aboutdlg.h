// CAboutDlg: the About box (the program's icon and name, its version and build, and the versions of
// the libraries it runs on, OK). Its form is res/aboutdlg.ui.
// Run modally through the dialog runner by whoever opens it. UI thread only.
#pragma once

#include <QDialog>
#include <string>

#include "ui_aboutdlg.h"

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* pParent = nullptr);
  // "Version …", the build, then Qt, libcurl, pugixml and unixODBC as this process uses them.
  static std::string VersionText();

 private:
  Ui::CAboutDlg m_ui;
};
