// Start-up and shut-down against the real parts: the program's DDE service in a private socket
// folder, the Connect Database dialog on a private SQLite data source through the ODBC driver
// manager, and the main window, each run through the scripted dialog runner.
#include "app/quorvelapp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>

#include "appodbcenv.h"
#include "db/connectdbdlg.h"
#include "db/dynadatabase.h"
#include "recordingmessageservice.h"
#include "scripteddialogrunner.h"
#include "tempdir.h"
#include "ui/helpwindow.h"
#include "ui/quorveldlg.h"
#include "witsml/httptransport.h"
#include "witsml/storesettings.h"

namespace {

constexpr char kPassword[] = "secret";

// Names each row of a table-driven test after its pszName.
template <class TCase>
std::string CaseName(const ::testing::TestParamInfo<TCase>& caseInfo) {
  return caseInfo.param.pszName;
}

TEST(QuorvelAppPathTest, SettingsAndHelpLieBesideTheProgram) {
  const struct {
    const char* szName;
    const char* szProgram;
    const char* szSettings;
    const char* szHelp;
  } arrCases[] = {
      {"InstalledProgram", "/opt/quorvel/bin/quorvel", "/opt/quorvel/bin//LITHOVAR32.INI",
       "/opt/quorvel/bin/Quorvel Manual.chm"},
      {"FolderWithBlanks", "/home/op/Drilling Tools/quorvel", "/home/op/Drilling Tools//LITHOVAR32.INI",
       "/home/op/Drilling Tools/Quorvel Manual.chm"},
      {"ProgramInRoot", "/quorvel", "//LITHOVAR32.INI", "/Quorvel Manual.chm"},
      {"DotInFolderName", "/opt/quorvel.d/quorvel", "/opt/quorvel.d//LITHOVAR32.INI",
       "/opt/quorvel.d/Quorvel Manual.chm"},
  };
  for (const auto& row : arrCases) {
    SCOPED_TRACE(row.szName);
    EXPECT_EQ(CQuorvelApp::SettingsPathFor(row.szProgram), row.szSettings);
    EXPECT_EQ(CQuorvelApp::HelpPathFor(row.szProgram), row.szHelp);
  }
}

TEST(QuorvelAppPathTest, BuildPutsTheManualBesideTheProgram) {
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

// A program of the build's bin folder, run until it ends while this thread's event loop keeps
// running (so the program's own DDE service can answer it). Gives its exit code, -1 when it
// could not run or did not end within the guard.
int RunServedProcess(const QString& strProgram, const QStringList& arrArgs) {
  QProcess process;
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer guard;  // only keeps a broken run from hanging the suite
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  process.start(QStringLiteral(QUORVEL_BIN_DIR "/") + strProgram, arrArgs);
  guard.start(60000);
  loop.exec();
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class QuorvelAppStartTest : public ::testing::Test {
 public:
  QuorvelAppStartTest() : m_strProgram((m_dir.Path() / "bin" / "quorvel").string()) {
    std::filesystem::create_directories(m_dir.Path() / "bin");
    m_strDdeDir = m_dir.File("dde");
    ::setenv("QUORVEL_DDE_DIR", m_strDdeDir.c_str(), 1);
    ::unsetenv("QUORVEL_INI");  // the file beside the program unless a test says otherwise
    m_pApp = std::make_unique<CQuorvelApp>(
        m_strProgram, m_messages, m_runner,
        [this](const CStoreSettings& settings) {
          m_arrTransportSettings.push_back(settings);
          return std::make_unique<CSilentTransport>();
        },
        [this](const QUrl& url) {
          m_arrOpened.push_back(url.toLocalFile().toStdString());
          return m_bDesktopOpens;
        });
  }
  ~QuorvelAppStartTest() override {
    m_pApp.reset();  // ends the DDE instance before its folder goes
    if (m_pPeer) {
      m_pPeer->terminate();
      m_pPeer->waitForFinished();
    }
  }

  std::string BesideProgram(const char* szName) const { return (m_dir.Path() / "bin" / szName).string(); }

  // Picks the test data source (the only one offered), types the password and connects.
  void QueueConnect() {
    m_runner.Queue([](QDialog& dialog) {
      auto* pDlg = qobject_cast<CConnectDatabaseDlg*>(&dialog);
      EXPECT_NE(pDlg, nullptr) << "the first window is " << dialog.metaObject()->className();
      if (pDlg == nullptr) return static_cast<int>(QDialog::Rejected);
      pDlg->findChild<QLineEdit*>("m_editPassword")->setText(kPassword);
      pDlg->OnConnect();
      return pDlg->result();
    });
  }
  // The next window must be the main window; fnScript looks at it and closes it.
  void QueueMainWindow(std::function<int(CQuorvelDlg&)> fnScript) {
    m_runner.Queue([fnScript](QDialog& dialog) {
      auto* pDlg = qobject_cast<CQuorvelDlg*>(&dialog);
      EXPECT_NE(pDlg, nullptr) << "the second window is " << dialog.metaObject()->className();
      if (pDlg == nullptr) return static_cast<int>(QDialog::Rejected);
      return fnScript(*pDlg);
    });
  }
  const std::string& DdeDir() const { return m_strDdeDir; }
  // Registers a name in the socket folder from another process (the name in lower case: names
  // are kept without regard to case).
  void StartPeerServing(const char* szService) {
    m_pPeer = std::make_unique<QProcess>();
    m_pPeer->start(QUORVEL_BIN_DIR "/dde_testpeer",
                   {"serve", szService, "--log", QString::fromStdString(m_dir.File("peer.log"))});
    ASSERT_TRUE(m_pPeer->waitForStarted());
    while (!m_pPeer->canReadLine()) ASSERT_TRUE(m_pPeer->waitForReadyRead(30000)) << "the peer never got ready";
    ASSERT_EQ(m_pPeer->readLine().trimmed(), "ready");
  }

 protected:
  CTempDir m_dir;
  std::string m_strProgram;
  std::string m_strDdeDir;
  CRecordingMessageService m_messages;
  CScriptedDialogRunner m_runner;
  std::vector<std::string> m_arrOpened;
  bool m_bDesktopOpens = true;  // whether the desktop's opener shows the help
  std::vector<CStoreSettings> m_arrTransportSettings;
  std::unique_ptr<QProcess> m_pPeer;
  std::unique_ptr<CQuorvelApp> m_pApp;
};

// --- The DDE step comes first and guards everything after it ---

struct CDdeFailureCase {
  const char* pszName;
  std::function<void(QuorvelAppStartTest&)> fnBreak;
};
void PrintTo(const CDdeFailureCase& row, std::ostream* pOut) { *pOut << row.pszName; }

class QuorvelAppDdeFailureTest : public QuorvelAppStartTest,
                                 public ::testing::WithParamInterface<CDdeFailureCase> {};

TEST_P(QuorvelAppDdeFailureTest, NoDatabaseDialogWhenTheServiceCannotBeRegistered) {
  GetParam().fnBreak(*this);
  ASSERT_FALSE(HasFatalFailure());
  QueueConnect();

  EXPECT_NE(m_pApp->InitInstance(), 0);

  ASSERT_EQ(m_messages.Shown().size(), 1u);
  // The fixed text, and on the line below it why.
  const std::string& strText = m_messages.Shown()[0].strText;
  EXPECT_EQ(strText.rfind("Failed to initialize DDE client\n", 0), 0u) << strText;
  EXPECT_GT(strText.size(), std::string("Failed to initialize DDE client\n").size());
  EXPECT_EQ(m_messages.Shown()[0].strCaption, "");
  EXPECT_EQ(m_messages.Shown()[0].eButtons, EMessageButtons::Ok);
  EXPECT_TRUE(m_runner.Runs().empty()) << "a window ran: " << m_runner.Runs()[0].strClass;
  EXPECT_EQ(m_pApp->Database(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(BesideProgram("LITHOVAR32.INI")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuorvelAppDdeFailureTest,
    ::testing::Values(
        CDdeFailureCase{"ServiceHeldByAnotherProgram",
                        [](QuorvelAppStartTest& test) { test.StartPeerServing("quorvel"); }},
        CDdeFailureCase{"SocketFolderOpenToOthers",
                        [](QuorvelAppStartTest& test) {
                          std::filesystem::create_directories(test.DdeDir());
                          ::chmod(test.DdeDir().c_str(), 0777);
                        }}),
    CaseName<CDdeFailureCase>);

// --- The Connect Database dialog decides whether the main window runs ---

TEST_F(QuorvelAppStartTest, CancelledDatabaseDialogEndsWithoutMainWindow) {
  m_runner.Queue([](QDialog& dialog) {
    EXPECT_NE(qobject_cast<CConnectDatabaseDlg*>(&dialog), nullptr);
    return static_cast<int>(QDialog::Rejected);
  });
  m_runner.QueueAccept();  // would take a main window, if one came

  EXPECT_NE(m_pApp->InitInstance(), 0);

  ASSERT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_EQ(m_runner.Runs()[0].strTitle, "Connect Database");
  ASSERT_EQ(m_messages.Shown().size(), 1u);
  EXPECT_EQ(m_messages.Shown()[0].strText, "Failed to connect to database.");
  EXPECT_EQ(m_messages.Shown()[0].strCaption, "Quorvel");
  EXPECT_EQ(m_messages.Shown()[0].eIcon, EMessageIcon::Error);
  EXPECT_EQ(m_pApp->Database(), nullptr);
}

TEST_F(QuorvelAppStartTest, DialogEndedWithConnectCodeButNoConnectionCountsAsFailure) {
  m_runner.Queue([](QDialog&) { return CConnectDatabaseDlg::kConnected; });
  EXPECT_NE(m_pApp->InitInstance(), 0);
  EXPECT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Failed to connect to database."});
}

TEST_F(QuorvelAppStartTest, MainWindowGetsTheConnectionTheDialogOpened) {
  QueueConnect();
  CDynaDatabase* pWindowDatabase = nullptr;
  bool bOpenInWindow = false;
  QueueMainWindow([&](CQuorvelDlg& dlg) {
    pWindowDatabase = dlg.m_pDatabase;
    bOpenInWindow = pWindowDatabase != nullptr && pWindowDatabase->IsOpen();
    EXPECT_EQ(dlg.StreamDatabase(), nullptr) << "no endpoint, no second connection";
    return static_cast<int>(QDialog::Rejected);
  });

  EXPECT_EQ(m_pApp->InitInstance(), 0);

  ASSERT_EQ(m_runner.Runs().size(), 2u);
  EXPECT_EQ(m_runner.Runs()[1].strTitle, "Quorvel");
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Shown()[0].strText;
  ASSERT_NE(m_pApp->Database(), nullptr);
  EXPECT_EQ(pWindowDatabase, m_pApp->Database());
  EXPECT_TRUE(bOpenInWindow);
  EXPECT_EQ(m_pApp->Database()->GetDSN(), CAppOdbcEnvironment::kDSN);
  EXPECT_EQ(m_pApp->m_strDataSource, CAppOdbcEnvironment::kDSN);
  EXPECT_EQ(m_pApp->m_strServerType, "MICROSOFT JET");
  EXPECT_EQ(m_pApp->m_strDbUserID, "lithovar");
  // The connection is open; the password is kept nowhere.
}

// The log's stream writes through a connection of its own, opened with the dialog's login (the
// password is kept nowhere afterwards), and only when the settings name a live-data endpoint.
TEST_F(QuorvelAppStartTest, AnEndpointInTheSettingsOpensASecondConnectionForTheStream) {
  WriteWholeFile(BesideProgram("LITHOVAR32.INI"), "[Store]\nETP Endpoint=wss://store.example:8443/etp\n");
  QueueConnect();
  bool bSecondOpen = false, bDistinct = false;
  QueueMainWindow([&](CQuorvelDlg& dlg) {
    const CDynaDatabase* pSecond = dlg.StreamDatabase();
    bSecondOpen = pSecond != nullptr && pSecond->IsOpen();
    bDistinct = pSecond != dlg.m_pDatabase;
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(m_pApp->InitInstance(), 0);
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Shown()[0].strText;
  EXPECT_TRUE(bSecondOpen);
  EXPECT_TRUE(bDistinct);
}

TEST_F(QuorvelAppStartTest, SettingsGoToTheFileBesideTheProgram) {
  QueueConnect();
  QueueMainWindow([](CQuorvelDlg&) { return static_cast<int>(QDialog::Rejected); });

  EXPECT_EQ(m_pApp->InitInstance(), 0);

  EXPECT_EQ(m_pApp->Profile().Path(), CQuorvelApp::SettingsPathFor(m_strProgram));
  // The dialog remembers the source it connected to; the write lands beside the program.
  ASSERT_TRUE(std::filesystem::is_regular_file(BesideProgram("LITHOVAR32.INI")));
  EXPECT_EQ(CProfile(BesideProgram("LITHOVAR32.INI")).GetProfileString("General", "Database Name", ""),
            std::string(CAppOdbcEnvironment::kDSN) + " (" + CAppOdbcEnvironment::kDescription + ")");
  EXPECT_EQ(m_pApp->HelpPath(), BesideProgram("Quorvel Manual.chm"));
}

TEST_F(QuorvelAppStartTest, GivenSettingsFileWinsOverQuorvelIniWhichWinsOverTheProgramFolder) {
  struct {
    const char* szName;
    const char* szGiven;
    const char* szEnvironment;
    const char* szExpected;
  } arrCases[] = {
      {"EnvironmentOnly", "", "env.ini", "env.ini"},
      {"GivenAndEnvironment", "given.ini", "env.ini", "given.ini"},
  };
  for (const auto& c : arrCases) {
    ::setenv("QUORVEL_INI", m_dir.File(c.szEnvironment).c_str(), 1);
    CQuorvelApp app(m_strProgram, m_messages, m_runner, [](const CStoreSettings&) {
      return std::make_unique<CSilentTransport>();
    });
    if (*c.szGiven) app.SetGivenSettingsPath(m_dir.File(c.szGiven));
    QueueConnect();
    QueueMainWindow([](CQuorvelDlg&) { return static_cast<int>(QDialog::Rejected); });
    EXPECT_EQ(app.InitInstance(), 0) << c.szName;
    ::unsetenv("QUORVEL_INI");
    EXPECT_EQ(app.Profile().Path(), m_dir.File(c.szExpected)) << c.szName;
    EXPECT_NE(CProfile(m_dir.File(c.szExpected)).GetProfileString("General", "Database Name", ""), "") << c.szName;
    app.ExitInstance();
  }
  EXPECT_FALSE(std::filesystem::exists(BesideProgram("LITHOVAR32.INI")));
}

TEST_F(QuorvelAppStartTest, MainWindowAndStoreTransportUseTheSettingsFile) {
  WriteWholeFile(BesideProgram("LITHOVAR32.INI"),
                 "[Store]\r\nDefault Server=store.settings.example\r\nCA Bundle=/etc/ca.pem\r\n");
  QueueConnect();
  std::string strServerShown;
  QueueMainWindow([&strServerShown](CQuorvelDlg& dlg) {
    if (auto* pServer = dlg.findChild<QLineEdit*>("m_editServer")) strServerShown = pServer->text().toStdString();
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(m_pApp->InitInstance(), 0);
  EXPECT_EQ(strServerShown, "store.settings.example");
  ASSERT_EQ(m_arrTransportSettings.size(), 1u);
  EXPECT_EQ(m_arrTransportSettings[0].strCaBundle, "/etc/ca.pem");
}

// --- Shut-down releases the connection once, however the window was closed ---

// Holds the database file's write lock for as long as the connection stays open.
CStatus LockDatabaseFile(CDynaDatabase& database) {
  for (const char* pszSQL : {"PRAGMA locking_mode=EXCLUSIVE", "CREATE TABLE IF NOT EXISTS T_LOCK (N INTEGER)",
                             "INSERT INTO T_LOCK VALUES (1)"}) {
    CStatus status = database.ExecuteSQL(pszSQL);
    if (!status.IsOk()) return status;
  }
  return CStatus::Ok();
}

// Whether another connection can write to the database file now.
CStatus WriteFromAnotherConnection() {
  CDynaDatabase database;
  CResult<bool> open = database.Open(CAppOdbcEnvironment::kDSN, false, false,
                                     CDynaDatabase::BuildConnectString("lithovar", kPassword), false);
  if (!open.IsOk()) return open.Status();
  return database.ExecuteSQL("INSERT INTO T_LOCK VALUES (2)");
}

struct CCloseCase {
  const char* pszName;
  std::function<int(CQuorvelDlg&)> fnClose;
};
void PrintTo(const CCloseCase& row, std::ostream* pOut) { *pOut << row.pszName; }

class QuorvelAppCloseTest : public QuorvelAppStartTest, public ::testing::WithParamInterface<CCloseCase> {};

TEST_P(QuorvelAppCloseTest, ConnectionReleasedOnceAfterTheWindowCloses) {
  QueueConnect();
  bool bWindowClosed = false;
  QueueMainWindow([&bWindowClosed](CQuorvelDlg& dlg) {
    EXPECT_TRUE(LockDatabaseFile(*dlg.m_pDatabase).IsOk());
    int nResult = GetParam().fnClose(dlg);
    bWindowClosed = !dlg.isVisible();
    return nResult;
  });

  EXPECT_EQ(m_pApp->InitInstance(), 0);
  EXPECT_TRUE(bWindowClosed);
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Shown()[0].strText;
  // Still held: the lock is real, and nothing released the connection behind the owner's back.
  EXPECT_FALSE(WriteFromAnotherConnection().IsOk());

  EXPECT_EQ(m_pApp->ExitInstance(), 0);
  EXPECT_EQ(m_pApp->Database(), nullptr);
  CStatus write = WriteFromAnotherConnection();
  EXPECT_TRUE(write.IsOk()) << "the connection is still open: " << write.ToString();
  // Nothing left to release: a second call and the destructor do nothing (a second delete would
  // be reported by the sanitizer build).
  EXPECT_EQ(m_pApp->ExitInstance(), 0);
  m_pApp.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuorvelAppCloseTest,
    ::testing::Values(CCloseCase{"ExitButton",
                                 [](CQuorvelDlg& dlg) {
                                   dlg.show();
                                   dlg.OnOK();
                                   return dlg.result();
                                 }},
                      CCloseCase{"CloseBox",
                                 [](CQuorvelDlg& dlg) {
                                   dlg.show();
                                   dlg.close();
                                   return dlg.result();
                                 }}),
    CaseName<CCloseCase>);

// --- While the window runs ---

TEST_F(QuorvelAppStartTest, OwnServiceAnswersWhileTheWindowRuns) {
  QueueConnect();
  int nPokeResult = -1;
  QueueMainWindow([&nPokeResult](CQuorvelDlg&) {
    // The peer's poke on the System topic is refused (1) once a conversation was opened;
    // 2 means nobody answered the connect.
    nPokeResult = RunServedProcess("dde_testpeer", {"poke", "QUORVEL", "System", "Topics", "x"});
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(m_pApp->InitInstance(), 0);
  EXPECT_EQ(nPokeResult, 1);
}

TEST_F(QuorvelAppStartTest, HelpInBothWindowsOpensTheManualBesideTheProgram) {
  WriteWholeFile(BesideProgram("Quorvel Manual.html"), "<html></html>");
  m_runner.Queue([](QDialog& dialog) {
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &f1);
    auto& dlg = static_cast<CConnectDatabaseDlg&>(dialog);
    dlg.findChild<QLineEdit*>("m_editPassword")->setText(kPassword);
    dlg.OnConnect();
    return dlg.result();
  });
  QueueMainWindow([](CQuorvelDlg& dlg) {
    dlg.OnHelp();
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(m_pApp->InitInstance(), 0);
  EXPECT_EQ(m_arrOpened, std::vector<std::string>(2, BesideProgram("Quorvel Manual.html")));
}

// Without a desktop opener the manual opens in the help window, a window of the one whose F1
// asked (Connect Database, then the main window), so it takes input while that one runs modally.
TEST_F(QuorvelAppStartTest, WithoutADesktopOpenerHelpIsAWindowOfTheWindowThatAsked) {
  WriteWholeFile(BesideProgram("Quorvel Manual.html"), "<html><title>Quorvel Manual</title><p>Manual</p></html>");
  m_bDesktopOpens = false;
  std::vector<std::string> arrOwners;
  auto ownerOfHelp = [&arrOwners](QDialog& dialog) {
    auto* pHelp = dialog.findChild<CHelpWindow*>();
    arrOwners.push_back(pHelp != nullptr && pHelp->isWindow() && pHelp->isVisible()
                            ? pHelp->parentWidget()->metaObject()->className()
                            : "no help window");
  };
  m_runner.Queue([&](QDialog& dialog) {
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &f1);
    ownerOfHelp(dialog);
    auto& dlg = static_cast<CConnectDatabaseDlg&>(dialog);
    dlg.findChild<QLineEdit*>("m_editPassword")->setText(kPassword);
    dlg.OnConnect();
    return dlg.result();
  });
  QueueMainWindow([&](CQuorvelDlg& dlg) {
    dlg.OnHelp();
    ownerOfHelp(dlg);
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(m_pApp->InitInstance(), 0);
  EXPECT_EQ(arrOwners, (std::vector<std::string>{"CConnectDatabaseDlg", "CQuorvelDlg"}));
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
}

TEST_F(QuorvelAppStartTest, MissingHelpFileIsReportedWithItsPath) {
  QueueConnect();
  QueueMainWindow([](CQuorvelDlg& dlg) {
    dlg.OnHelp();
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(m_pApp->InitInstance(), 0);
  EXPECT_TRUE(m_arrOpened.empty());
  ASSERT_EQ(m_messages.Shown().size(), 1u);
  EXPECT_NE(m_messages.Shown()[0].strText.find(BesideProgram("Quorvel Manual.chm")), std::string::npos);
}

}  // namespace
