// Which help file opens, how (the desktop's opener, else the program's own help window), and what
// the operator is told when none can be.
#include "ui/helplauncher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <filesystem>

#include "ui/desktopopener.h"
#include "ui/helpwindow.h"

#include "common/texts.h"
#include "recordingmessageservice.h"
#include "tempdir.h"

namespace {

struct CHelpCase {
  const char* szName;
  bool bChm;
  bool bHtml;
  bool bViewerWorks;
  bool bInsideWorks;     // the program's own help window can show the file
  const char* szOpened;  // file name handed to the viewer, or "" for none
  const char* szInside;  // file name handed to the program's help window, or "" for none
  const char* szMessage; // start of the message shown, or "" for none
  const char* szMessagePathFile;  // the file named in the message
};

TEST(HelpLauncherTest, OpensCompiledHelpElseManualElseSaysWhatIsMissing) {
  const CHelpCase arrCases[] = {
      {"CompiledHelpPreferred", true, true, true, true, "Quorvel Manual.chm", "", "", ""},
      {"ManualStandsInForMissingCompiledHelp", false, true, true, true, "Quorvel Manual.html", "", "", ""},
      {"NeitherFileNamesTheCompiledHelp", false, false, true, true, "", "", kText::kHelpMissing,
       "Quorvel Manual.chm"},
      {"NoDesktopViewerOpensTheManualInside", false, true, false, true, "Quorvel Manual.html",
       "Quorvel Manual.html", "", ""},
      {"NeitherWayNamesTheFileItTried", false, true, false, false, "Quorvel Manual.html", "Quorvel Manual.html",
       kText::kHelpNotOpened, "Quorvel Manual.html"},
  };
  for (const CHelpCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    CTempDir dir;
    if (row.bChm) WriteWholeFile(dir.File("Quorvel Manual.chm"), "ITSF");
    if (row.bHtml) WriteWholeFile(dir.File("Quorvel Manual.html"), "<html></html>");
    CRecordingMessageService messages;
    std::vector<std::string> arrOpened, arrInside;
    CHelpLauncher help(
        dir.File("Quorvel Manual.chm"), messages,
        [&](const QUrl& url) {
          arrOpened.push_back(url.toLocalFile().toStdString());
          return row.bViewerWorks;
        },
        [&](const std::string& strFile) {
          arrInside.push_back(strFile);
          return row.bInsideWorks;
        });
    CStatus status = help.ShowHelp();
    EXPECT_EQ(status.IsOk(), *row.szMessage == '\0');
    if (*row.szOpened)
      EXPECT_EQ(arrOpened, std::vector<std::string>{dir.File(row.szOpened)});
    else
      EXPECT_TRUE(arrOpened.empty());
    if (*row.szInside)
      EXPECT_EQ(arrInside, std::vector<std::string>{dir.File(row.szInside)});
    else
      EXPECT_TRUE(arrInside.empty());
    if (*row.szMessage) {
      EXPECT_EQ(messages.Texts(),
                std::vector<std::string>{row.szMessage + dir.File(row.szMessagePathFile)});
      EXPECT_EQ(messages.Shown()[0].strCaption, kText::kAppTitle);
    } else {
      EXPECT_TRUE(messages.Shown().empty());
    }
  }
}

TEST(HelpLauncherTest, FolderNamedLikeTheHelpFileIsNotOpened) {
  CTempDir dir;
  std::filesystem::create_directory(dir.File("Quorvel Manual.chm"));
  CRecordingMessageService messages;
  bool bOpened = false;
  CHelpLauncher help(dir.File("Quorvel Manual.chm"), messages, [&](const QUrl&) {
    bOpened = true;
    return true;
  });
  EXPECT_FALSE(help.ShowHelp().IsOk());
  EXPECT_FALSE(bOpened);
  EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST(HelpLauncherTest, AnInstalledProgramFindsTheManualUnderShare) {
  CTempDir dir;
  std::filesystem::create_directories(dir.File("bin"));
  std::filesystem::create_directories(dir.File("share/quorvel/help"));
  WriteWholeFile(dir.File("share/quorvel/help/Quorvel Manual.html"), "<html></html>");
  CRecordingMessageService messages;
  CHelpLauncher help(dir.File("bin") + "//Quorvel Manual.chm", messages, [](const QUrl&) { return true; });
  EXPECT_EQ(help.ResolveHelpFile(), dir.File("share/quorvel/help/Quorvel Manual.html"));
}

// A fake desktop opener: records its argument and ends with the given code (or keeps running).
std::string FakeOpener(const CTempDir& dir, const std::string& strBody) {
  std::string strPath = dir.File("fake-open");
  WriteWholeFile(strPath, "#!/bin/sh\necho \"$1\" > '" + dir.File("opened.txt") + "'\n" + strBody + "\n");
  ::chmod(strPath.c_str(), 0755);
  return strPath;
}

TEST(DesktopOpenerTest, OpenedOnlyWhenTheOpenerProgramSucceedsOrKeepsRunning) {
  struct CRow {
    const char* szName;
    const char* szBody;  // "" for no program at all
    bool bOpened;
  };
  for (const CRow& row : {CRow{"Succeeds", "exit 0", true}, CRow{"NoProgramForTheFile", "exit 3", false},
                          CRow{"ViewerInTheForeground", "exec sleep 1", true}, CRow{"Missing", "", false}}) {
    SCOPED_TRACE(row.szName);
    CTempDir dir;
    std::string strProgram = *row.szBody ? FakeOpener(dir, row.szBody) : dir.File("no-such-opener");
    WriteWholeFile(dir.File("manual.html"), "<html></html>");
    CDesktopOpener opener(strProgram, 500);
    EXPECT_EQ(opener.Open(QUrl::fromLocalFile(QString::fromStdString(dir.File("manual.html")))), row.bOpened);
    if (*row.szBody) {
      EXPECT_EQ(ReadWholeFile(dir.File("opened.txt")), dir.File("manual.html") + "\n") << "the file, as a path";
    }
  }
  // The viewer left running ends, and its process object goes with it.
  QTest::qWait(1500);
  EXPECT_FALSE(CDesktopOpener("surely-no-such-program-here").Open(QUrl::fromLocalFile("/tmp/x.html")));
}

TEST(HelpLauncherTest, WithoutADesktopOpenerTheManualOpensInTheHelpWindow) {
  CTempDir dir;
  WriteWholeFile(dir.File("Quorvel Manual.html"),
                 "<html><head><title>Quorvel Manual</title></head><body><h1>Manual</h1>"
                 "<a href=\"second.html\">next</a></body></html>");
  WriteWholeFile(dir.File("second.html"), "<html><head><title>Second</title></head><body>two</body></html>");
  CRecordingMessageService messages;
  std::string strOpener = FakeOpener(dir, "exit 4");
  CHelpLauncher help(dir.File("Quorvel Manual.chm"), messages,
                     [&](const QUrl& url) { return CDesktopOpener(strOpener, 2000).Open(url); });
  ASSERT_TRUE(help.ShowHelp().IsOk());
  EXPECT_TRUE(messages.Shown().empty());
  CHelpWindow* pWindow = help.HelpWindow();
  ASSERT_NE(pWindow, nullptr);
  EXPECT_TRUE(pWindow->isVisible());
  EXPECT_EQ(pWindow->windowTitle(), "Quorvel Manual");
  EXPECT_EQ(pWindow->Browser()->source().toLocalFile().toStdString(), dir.File("Quorvel Manual.html"));
  EXPECT_NE(pWindow->Browser()->toPlainText().indexOf("Manual"), -1);
  // Its links are followed inside, and Back returns.
  pWindow->Browser()->setSource(QUrl("second.html"));
  EXPECT_EQ(pWindow->windowTitle(), "Second");
  pWindow->Browser()->backward();
  EXPECT_EQ(pWindow->windowTitle(), "Quorvel Manual");
  // Opening again reuses the one window.
  ASSERT_TRUE(help.ShowHelp().IsOk());
  EXPECT_EQ(help.HelpWindow(), pWindow);

  // The compiled help cannot be shown inside: the operator is told.
  WriteWholeFile(dir.File("Quorvel Manual.chm"), "ITSF");
  CHelpLauncher compiled(dir.File("Quorvel Manual.chm"), messages, [](const QUrl&) { return false; });
  EXPECT_FALSE(compiled.ShowHelp().IsOk());
  EXPECT_EQ(compiled.HelpWindow(), nullptr);
  EXPECT_EQ(messages.Shown().size(), 1u);
}

// Help asked for while a window runs modally (Connect Database at start-up, the main window after
// it) opens the help window as that window's own: a real click on Close and a key that scrolls
// reach it instead of being held back by the modal window, and it is placed beside its owner,
// not over its buttons.
TEST(HelpLauncherTest, TheHelpWindowTakesInputWhileAModalWindowRuns) {
  std::string strManual = std::string(QUORVEL_SOURCE_DIR) + "/res/help/Quorvel Manual.html";
  CRecordingMessageService messages;
  CHelpLauncher help(std::string(QUORVEL_SOURCE_DIR) + "/res/help/Quorvel Manual.chm", messages,
                     [](const QUrl&) { return false; });
  QDialog owner;
  owner.setWindowTitle("Connect Database");
  owner.setWindowModality(Qt::ApplicationModal);
  owner.setGeometry(20, 40, 300, 220);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  ASSERT_EQ(QApplication::activeModalWidget(), &owner);

  ASSERT_TRUE(help.ShowHelp().IsOk());
  CHelpWindow* pWindow = help.HelpWindow();
  ASSERT_NE(pWindow, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
  EXPECT_EQ(pWindow->parentWidget(), &owner);
  EXPECT_TRUE(pWindow->isWindow());
  EXPECT_FALSE(pWindow->frameGeometry().intersects(owner.frameGeometry())) << "beside its owner, not over it";

  QTextBrowser* pBrowser = pWindow->Browser();
  ASSERT_EQ(pBrowser->verticalScrollBar()->value(), 0);
  QTest::keyClick(pWindow->windowHandle(), Qt::Key_PageDown);
  EXPECT_GT(pBrowser->verticalScrollBar()->value(), 0) << "a key scrolls the manual";
  auto* pClose = pWindow->findChild<QPushButton*>("m_btnClose");
  ASSERT_NE(pClose, nullptr);
  QTest::mouseClick(pWindow->windowHandle(), Qt::LeftButton, {}, pClose->mapTo(pWindow, pClose->rect().center()));
  EXPECT_FALSE(pWindow->isVisible()) << "Close takes the click";
  EXPECT_TRUE(owner.isVisible());
  owner.hide();
}

// Every picture of the manual shows in the help window where it belongs: in a paragraph of its
// own, its line as high as the picture (no blank gap where it should be), the picture itself
// loaded from beside the manual.
TEST(HelpLauncherTest, TheManualsPicturesShowInTheHelpWindowWithoutGaps) {
  std::string strManual = std::string(QUORVEL_SOURCE_DIR) + "/res/help/Quorvel Manual.html";
  CHelpWindow window;
  window.resize(900, 700);
  ASSERT_TRUE(window.ShowFile(QString::fromStdString(strManual)));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTextDocument* pDocument = window.Browser()->document();
  int nPictures = 0;
  for (QTextBlock block = pDocument->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().charFormat().isImageFormat()) continue;
      QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
      SCOPED_TRACE(picture.name().toStdString());
      ++nPictures;
      QVariant resource = pDocument->resource(QTextDocument::ImageResource, QUrl(picture.name()));
      ASSERT_EQ(resource.typeId(), QMetaType::QPixmap) << "loaded";
      QPixmap pixmap = resource.value<QPixmap>();
      EXPECT_FALSE(pixmap.isNull());
      EXPECT_TRUE(block.text().trimmed().remove(QChar::ObjectReplacementCharacter).isEmpty())
          << "a paragraph of its own: " << block.text().toStdString();
      double dShownHeight = picture.width() > 0 ? pixmap.height() * picture.width() / pixmap.width() : pixmap.height();
      QRectF rect = pDocument->documentLayout()->blockBoundingRect(block);
      EXPECT_LT(rect.height(), dShownHeight + 30) << "no blank gap around it";
      EXPECT_LE(rect.right(), window.Browser()->viewport()->width()) << "as wide as the window at most";
    }
  }
  EXPECT_GE(nPictures, 8);
}

TEST(HelpLauncherTest, TheManualShowsInTheHelpWindowWithEveryImageItNames) {
  std::string strManual = std::string(QUORVEL_SOURCE_DIR) + "/res/help/Quorvel Manual.html";
  CHelpWindow window;
  ASSERT_TRUE(window.ShowFile(QString::fromStdString(strManual)));
  EXPECT_FALSE(window.Browser()->toPlainText().isEmpty());
  std::string strText = ReadWholeFile(strManual);
  size_t nImages = 0;
  for (size_t nAt = strText.find("src=\""); nAt != std::string::npos; nAt = strText.find("src=\"", nAt + 1)) {
    size_t nStart = nAt + 5;
    std::string strImage = strText.substr(nStart, strText.find('"', nStart) - nStart);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(QUORVEL_SOURCE_DIR) + "/res/help/" + strImage))
        << strImage;
    ++nImages;
  }
  EXPECT_GT(nImages, 0u) << "the manual shows the windows";
}

}  // namespace
