#include "ui/helpwindow.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/uiresources.h"

CHelpWindow::CHelpWindow(QWidget* pParent) : QDialog(pParent), m_pBrowser(new QTextBrowser(this)) {
  setObjectName("CHelpWindow");
  setWindowTitle("Quorvel Help");
  setWindowIcon(AppIcon());
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  m_pBrowser->setObjectName("m_browser");
  m_pBrowser->setOpenExternalLinks(true);
  auto* pBack = new QPushButton("&Back", this);
  auto* pForward = new QPushButton("&Forward", this);
  auto* pHome = new QPushButton("&Contents", this);
  auto* pClose = new QPushButton("Close", this);
  pBack->setObjectName("m_btnBack");
  pForward->setObjectName("m_btnForward");
  pHome->setObjectName("m_btnHome");
  connect(pBack, &QPushButton::clicked, m_pBrowser, &QTextBrowser::backward);
  connect(pForward, &QPushButton::clicked, m_pBrowser, &QTextBrowser::forward);
  connect(pHome, &QPushButton::clicked, m_pBrowser, &QTextBrowser::home);
  connect(pClose, &QPushButton::clicked, this, &QDialog::close);
  connect(m_pBrowser, &QTextBrowser::backwardAvailable, pBack, &QPushButton::setEnabled);
  connect(m_pBrowser, &QTextBrowser::forwardAvailable, pForward, &QPushButton::setEnabled);
  connect(m_pBrowser, &QTextBrowser::sourceChanged, this, [this] {
    QString strTitle = m_pBrowser->documentTitle();
    setWindowTitle(strTitle.isEmpty() ? QString("Quorvel Help") : strTitle);
  });
  pBack->setEnabled(false);
  pForward->setEnabled(false);
  auto* pButtons = new QHBoxLayout;
  pButtons->addWidget(pBack);
  pButtons->addWidget(pForward);
  pButtons->addWidget(pHome);
  pButtons->addStretch(1);
  pButtons->addWidget(pClose);
  auto* pLayout = new QVBoxLayout(this);
  pLayout->addLayout(pButtons);
  pLayout->addWidget(m_pBrowser, 1);
  resize(900, 700);
}

bool CHelpWindow::ShowFile(const QString& strPath) {
  QFileInfo info(strPath);
  if (!info.isFile() || !info.isReadable()) return false;
  m_pBrowser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  return true;
}
