#include "ui/aboutdlg.h"

#include "ui/uiresources.h"

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
  InitUiResources();
  m_ui.setupUi(this);
  setWindowIcon(AppIcon());
}
