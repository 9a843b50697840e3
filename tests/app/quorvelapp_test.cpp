// Start-up: where the settings and help files are looked for, and that the main window comes up
// with what the settings file says, through the dialog runner, with nothing left waiting.
#include "app/quorvelapp.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QUrl>
#include <filesystem>

#include "recordingmessageservice.h"
#include "scripteddialogrunner.h"
#include "tempdir.h"
#include "ui/quorveldlg.h"
#include "witsml/httptransport.h"
#include "witsml/storesettings.h"

namespace {

TEST(QuorvelAppTest, SettingsAndHelpLieBesideTheProgram) {
  const struct {
    const char* szName;
    const char* szProgram;
    const char* szSettings;
    const char* szHelp;
  } arrCases[] = {
      {"InstalledProgram", "/opt/quorvel/bin/quorvel", "/opt/quorvel/bin/LITHOVAR32.INI",
       "/opt/quorvel/bin/Quorvel Manual.chm"},
      {"FolderWithBlanks", "/home/op/Drilling Tools/quorvel", "/home/op/Drilling Tools/LITHOVAR32.INI",
       "/home/op/Drilling Tools/Quorvel Manual.chm"},
      {"ProgramInRoot", "/quorvel", "/LITHOVAR32.INI", "/Quorvel Manual.chm"},
  };
  for (const auto& row : arrCases) {
    SCOPED_TRACE(row.szName);
    EXPECT_EQ(CQuorvelApp::SettingsPathFor(row.szProgram), row.szSettings);
    EXPECT_EQ(CQuorvelApp::HelpPathFor(row.szProgram), row.szHelp);
  }
}

TEST(QuorvelAppTest, BuildPutsTheManualBesideTheProgram) {
  EXPECT_TRUE(std::filesystem::is_regular_file(QUORVEL_BIN_DIR "/Quorvel Manual.html"));
}

// A transport that must not be used: start-up alone sends nothing to the store.
class CSilentTransport : public CHttpTransport {
 public:
  CHttpReply Post(const CHttpRequest&) override {
    ADD_FAILURE() << "start-up sent a store request";
    return {};
  }
};

class QuorvelAppStartTest : public ::testing::Test {
 protected:
  QuorvelAppStartTest()
      : m_strProgram(m_dir.File("quorvel")),
        m_app(m_strProgram, m_messages, m_runner,
              [this](const CStoreSettings& settings) {
                m_arrTransportSettings.push_back(settings);
                return std::make_unique<CSilentTransport>();
              },
              [this](const QUrl& url) {
                m_arrOpened.push_back(url.toLocalFile().toStdString());
                return true;
              }) {}

  CTempDir m_dir;
  std::string m_strProgram;
  CRecordingMessageService m_messages;
  CScriptedDialogRunner m_runner;
  std::vector<CStoreSettings> m_arrTransportSettings;
  std::vector<std::string> m_arrOpened;
  CQuorvelApp m_app;
};

TEST_F(QuorvelAppStartTest, MainWindowRunsWithServerFromSettingsFile) {
  WriteWholeFile(m_dir.File("LITHOVAR32.INI"),
                 "[Store]\r\nDefault Server=store.settings.example\r\nCA Bundle=/etc/ca.pem\r\n");
  std::string strServerShown;
  m_runner.Queue([&strServerShown](QDialog& dialog) {
    EXPECT_NE(qobject_cast<CQuorvelDlg*>(&dialog), nullptr);
    if (auto* pServer = dialog.findChild<QLineEdit*>("m_editServer"))
      strServerShown = pServer->text().toStdString();
    return static_cast<int>(QDialog::Rejected);  // the close box
  });

  EXPECT_EQ(m_app.InitInstance(), 0);

  ASSERT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_EQ(m_runner.Runs()[0].strTitle, "Quorvel");
  EXPECT_EQ(strServerShown, "store.settings.example");
  ASSERT_EQ(m_arrTransportSettings.size(), 1u);
  EXPECT_EQ(m_arrTransportSettings[0].strCaBundle, "/etc/ca.pem");
  EXPECT_EQ(m_app.Profile().Path(), m_dir.File("LITHOVAR32.INI"));
  EXPECT_TRUE(m_messages.Shown().empty());
  EXPECT_EQ(m_app.ExitInstance(), 0);
}

TEST_F(QuorvelAppStartTest, MissingSettingsFileIsNotCreatedByStartUp) {
  m_runner.QueueAccept();
  EXPECT_EQ(m_app.InitInstance(), 0);
  EXPECT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("LITHOVAR32.INI")));
}

TEST_F(QuorvelAppStartTest, HelpInTheWindowOpensTheManualBesideTheProgram) {
  WriteWholeFile(m_dir.File("Quorvel Manual.html"), "<html></html>");
  m_runner.Queue([](QDialog& dialog) {
    static_cast<CQuorvelDlg&>(dialog).OnHelp();
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(m_app.InitInstance(), 0);
  EXPECT_EQ(m_app.HelpPath(), m_dir.File("Quorvel Manual.chm"));
  EXPECT_EQ(m_arrOpened, std::vector<std::string>{m_dir.File("Quorvel Manual.html")});
}

}  // namespace
