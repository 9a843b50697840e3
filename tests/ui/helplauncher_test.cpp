// Which help file opens, and what the operator is told when none can be.
#include "ui/helplauncher.h"

#include <gtest/gtest.h>

#include <QUrl>

#include "common/texts.h"
#include "recordingmessageservice.h"
#include "tempdir.h"

namespace {

struct CHelpCase {
  const char* szName;
  bool bChm;
  bool bHtml;
  bool bViewerWorks;
  const char* szOpened;  // file name handed to the viewer, or "" for none
  const char* szMessage; // start of the message shown, or "" for none
  const char* szMessagePathFile;  // the file named in the message
};

TEST(HelpLauncherTest, OpensCompiledHelpElseManualElseSaysWhatIsMissing) {
  const CHelpCase arrCases[] = {
      {"CompiledHelpPreferred", true, true, true, "Quorvel Manual.chm", "", ""},
      {"ManualStandsInForMissingCompiledHelp", false, true, true, "Quorvel Manual.html", "", ""},
      {"NeitherFileNamesTheCompiledHelp", false, false, true, "", kText::kHelpMissing,
       "Quorvel Manual.chm"},
      {"NoViewerNamesTheFileItTried", false, true, false, "Quorvel Manual.html",
       kText::kHelpNotOpened, "Quorvel Manual.html"},
  };
  for (const CHelpCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    CTempDir dir;
    if (row.bChm) WriteWholeFile(dir.File("Quorvel Manual.chm"), "ITSF");
    if (row.bHtml) WriteWholeFile(dir.File("Quorvel Manual.html"), "<html></html>");
    CRecordingMessageService messages;
    std::vector<std::string> arrOpened;
    CHelpLauncher help(dir.File("Quorvel Manual.chm"), messages, [&](const QUrl& url) {
      arrOpened.push_back(url.toLocalFile().toStdString());
      return row.bViewerWorks;
    });
    CStatus status = help.ShowHelp();
    EXPECT_EQ(status.IsOk(), *row.szMessage == '\0');
    if (*row.szOpened)
      EXPECT_EQ(arrOpened, std::vector<std::string>{dir.File(row.szOpened)});
    else
      EXPECT_TRUE(arrOpened.empty());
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

}  // namespace
