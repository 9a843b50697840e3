// CAboutDlg: the About box (the program's icon and name, OK). Its form is res/aboutdlg.ui.
// Run modally through the dialog runner by whoever opens it. UI thread only.
#pragma once

#include <QDialog>

#include "ui_aboutdlg.h"

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* pParent = nullptr);

 private:
  Ui::CAboutDlg m_ui;
};
