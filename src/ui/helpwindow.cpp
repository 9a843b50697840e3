/*
 * Builds the in-program help dialog: a QTextBrowser under a row of Back, Forward, Contents and
 * Close buttons. Back and Forward are enabled only while the browser reports history in that
 * direction, and the window title follows the title of the page shown. ShowFile loads a readable
 * local file as the browser's source. PlaceBeside sizes the window and moves it next to its owner
 * on the owner's screen.
 */
#include "ui/helpwindow.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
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
  // External links are handed to the desktop instead of replacing the manual in the pane.
  m_pBrowser->setOpenExternalLinks(true);
  auto* pBack = new QPushButton("&Back", this);
  auto* pForward = new QPushButton("&Forward", this);
  auto* pHome = new QPushButton("&Contents", this);
  auto* pClose = new QPushButton("Close", this);
  pClose->setObjectName("m_btnClose");
  pBack->setObjectName("m_btnBack");
  pForward->setObjectName("m_btnForward");
  pHome->setObjectName("m_btnHome");
  connect(pBack, &QPushButton::clicked, m_pBrowser, &QTextBrowser::backward);
  connect(pForward, &QPushButton::clicked, m_pBrowser, &QTextBrowser::forward);
  // Contents returns to the first document in the browser's history.
  connect(pHome, &QPushButton::clicked, m_pBrowser, &QTextBrowser::home);
  connect(pClose, &QPushButton::clicked, this, &QDialog::close);
  connect(m_pBrowser, &QTextBrowser::backwardAvailable, pBack, &QPushButton::setEnabled);
  connect(m_pBrowser, &QTextBrowser::forwardAvailable, pForward, &QPushButton::setEnabled);
  // The title follows each page; a page without a title falls back to the fixed caption.
  connect(m_pBrowser, &QTextBrowser::sourceChanged, this, [this] {
    QString strTitle = m_pBrowser->documentTitle();
    setWindowTitle(strTitle.isEmpty() ? QString("Quorvel Help") : strTitle);
  });
  // Both start disabled, because a fresh browser has no history and sends no signal until it does.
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
  // Keys scroll the manual from the start.
  m_pBrowser->setFocus();
}

void CHelpWindow::PlaceBeside(const QWidget& owner) {
  QScreen* pScreen = owner.screen();
  if (pScreen == nullptr) return;
  constexpr int kGap = 8;
  const QRect available = pScreen->availableGeometry();
  const QRect ownerFrame = owner.frameGeometry();
  // The frame this window adds around its contents, as far as it is known before it shows.
  const QSize frameExtra = frameGeometry().size() - size();
  const int nRightRoom = available.right() - ownerFrame.right() - kGap - frameExtra.width();
  const int nLeftRoom = ownerFrame.left() - available.left() - kGap - frameExtra.width();
  // Example: with a screen 0 to 1919 wide, an owner frame 100 to 899 and no frame extra, the right
  // room is 1919-899-8=1012 and the left room is 100-0-8=92, so the window goes right at x=908 and
  // keeps its width of 900. Ties go right.
  const bool bRight = nRightRoom >= nLeftRoom;
  const int nRoom = bRight ? nRightRoom : nLeftRoom;
  // When even the better side has less than kMinWidth, the window keeps its size and position,
  // over the owner.
  if (nRoom < kMinWidth) return;
  const int nWidth = std::min(width(), nRoom);
  // The width is only narrowed, never grown; the height is capped at the usable height of the
  // screen.
  const int nHeight = std::min(height(), available.height() - frameExtra.height());
  resize(nWidth, nHeight);
  // On the left, the window's right frame edge ends kGap before the owner.
  const int nX = bRight ? ownerFrame.right() + 1 + kGap : ownerFrame.left() - kGap - nWidth - frameExtra.width();
  // The top follows the owner's top but is clamped so the window stays within the available area
  // vertically.
  const int nY = std::clamp(ownerFrame.top(), available.top(), available.bottom() - nHeight - frameExtra.height());
  move(nX, nY);
}

bool CHelpWindow::ShowFile(const QString& strPath) {
  QFileInfo info(strPath);
  // A path that is missing, a directory or unreadable is refused before the browser is touched, so
  // the current page stays.
  if (!info.isFile() || !info.isReadable()) return false;
  // An absolute file URL lets the browser resolve the manual's relative links and images against
  // its folder.
  m_pBrowser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  return true;
}
