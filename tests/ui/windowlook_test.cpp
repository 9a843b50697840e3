// The window at its opening size: every control visible, inside the window and clear of the
// others (a layout fault shows as clipped or overlapping controls). Set QUORVEL_SCREENSHOT_DIR
// to keep pictures of the windows for a look by eye.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "quorveldlgfixture.h"
#include "storereplies.h"
#include "ui/aboutdlg.h"

namespace {

void KeepPicture(QWidget& widget, const char* szName, const CTempDir& dir) {
  QPixmap picture = widget.grab();
  EXPECT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(QString::fromStdString(dir.File(szName))));
  QByteArray strKeepDir = qgetenv("QUORVEL_SCREENSHOT_DIR");
  if (!strKeepDir.isEmpty()) picture.save(QString::fromUtf8(strKeepDir) + "/" + szName);
}

// The visible controls an operator reads or uses, in window coordinates.
std::vector<std::pair<QString, QRect>> VisibleControls(QWidget& window) {
  std::vector<std::pair<QString, QRect>> arrControls;
  for (QWidget* pChild : window.findChildren<QWidget*>()) {
    bool bControl = qobject_cast<QLabel*>(pChild) || qobject_cast<QLineEdit*>(pChild) ||
                    qobject_cast<QAbstractButton*>(pChild) || qobject_cast<QTreeWidget*>(pChild) ||
                    qobject_cast<QPlainTextEdit*>(pChild);
    if (!bControl || !pChild->isVisible() || pChild->parentWidget() != &window) continue;
    arrControls.emplace_back(pChild->objectName(),
                             QRect(pChild->mapTo(&window, QPoint(0, 0)), pChild->size()));
  }
  return arrControls;
}

class WindowLookTest : public CQuorvelDlgFixture {};

TEST_F(WindowLookTest, ControlsFitTheOpeningSizeWithoutOverlap) {
  m_transport.QueueReply(storereplies::VersionReplyWith("1.4.1.1"));
  m_transport.QueueReply(storereplies::CapabilitiesReply({"well"}));
  m_transport.QueueReply(storereplies::WellsReply(
      {{"w-1", "Alder 1", "42-001", "Block 4", "drilling", "North Ops"},
       {"w-2", "Birch 2", "42-002", "Block 5", "active", "North Ops"}}));
  Dlg().OnConnect();
  WellTree()->topLevelItem(0)->setExpanded(true);
  Dlg().show();

  auto arrControls = VisibleControls(Dlg());
  EXPECT_EQ(arrControls.size(), 25u);  // 10 labels (the status line too), 7 edits, 5 buttons, 2 trees, the log pane
  QRect window = Dlg().rect();
  for (size_t i = 0; i < arrControls.size(); ++i) {
    const auto& [strName, rect] = arrControls[i];
    EXPECT_TRUE(window.contains(rect)) << strName.toStdString() << " is clipped";
    EXPECT_GT(rect.width(), 8) << strName.toStdString();
    for (size_t j = i + 1; j < arrControls.size(); ++j)
      EXPECT_FALSE(rect.intersects(arrControls[j].second))
          << strName.toStdString() << " overlaps " << arrControls[j].first.toStdString();
  }
  KeepPicture(Dlg(), "quorvel-main.png", m_dir);
}

TEST_F(WindowLookTest, AboutBoxShowsIconNameVersionsAndOk) {
  CAboutDlg dlg;
  dlg.show();
  auto arrControls = VisibleControls(dlg);
  EXPECT_EQ(arrControls.size(), 4u);  // icon, name, versions, OK
  for (const auto& [strName, rect] : arrControls)
    EXPECT_TRUE(dlg.rect().contains(rect)) << strName.toStdString() << " is clipped";
  KeepPicture(dlg, "quorvel-about.png", m_dir);
}

}  // namespace
