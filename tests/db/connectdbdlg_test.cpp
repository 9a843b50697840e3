// The Connect Database window, scripted headless through the dialog runner against the real
// drivers: which sources it offers, the input it requires, the settings it reads and writes, and
// that a failed connect keeps the window and the input and leaves no connection behind.
#include "db/connectdbdlg.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

#include "common/profile.h"
#include "common/texts.h"
#include "db/dynadatabase.h"
#include "db/odbcstatement.h"
#include "dbtestenv.h"
#include "recordingmessageservice.h"
#include "scripteddialogrunner.h"
#include "tempdir.h"

namespace {

// Each list entry is the data source name followed by its driver in parentheses. The test
// connecting through kPgEntry later expects m_strDSN to be only the part before the parentheses,
// "Lithovar PG Test".
const char kSQLiteEntry[] = "Lithovar SQLite Test (Quorvel SQLite3)";
const char kPgEntry[] = "Lithovar PG Test (Quorvel PostgreSQL)";

// What the operator does in one Connect attempt.
struct CInput {
  std::string strEntry;
  std::string strUserId;
  std::string strPassword;
};

class ConnectDatabaseDlgTest : public ::testing::Test {
 protected:
  // m_dir is declared before m_profile, so the temporary folder exists before the profile's path
  // is built from it.
  ConnectDatabaseDlgTest() : m_profile(m_dir.File("LITHOVAR32.INI")) {}

  // Fills the window as the operator would and presses Connect; returns the window's result.
  static int Attempt(QDialog& dialog, const CInput& input) {
    QListWidget* pList = dialog.findChild<QListWidget*>("m_listDatabases");
    QList<QListWidgetItem*> arrItems = pList->findItems(QString::fromStdString(input.strEntry), Qt::MatchExactly);
    if (!arrItems.isEmpty()) pList->setCurrentItem(arrItems.front());
    dialog.findChild<QLineEdit*>("m_editUserId")->setText(QString::fromStdString(input.strUserId));
    dialog.findChild<QLineEdit*>("m_editPassword")->setText(QString::fromStdString(input.strPassword));
    dialog.findChild<QPushButton*>("m_btnConnect")->click();
    return dialog.result();
  }

  // input is copied into the queued step, which then does not depend on the caller's object once
  // Run returns.
  int Run(CConnectDatabaseDlg& dialog, const CInput& input) {
    m_runner.Queue([input](QDialog& d) { return Attempt(d, input); });
    return m_runner.RunModal(dialog);
  }

  static CInput PgLogin() { return {kPgEntry, CDbTestEnvironment::PgUser(), CDbTestEnvironment::PgPassword()}; }

  CTempDir m_dir;
  CProfile m_profile;
  CRecordingMessageService m_messages;
  CScriptedDialogRunner m_runner;
};

// Returns the entries in the widget's own order, so comparisons against it also check the sort.
std::vector<std::string> ListedEntries(QDialog& dialog) {
  QListWidget* pList = dialog.findChild<QListWidget*>("m_listDatabases");
  std::vector<std::string> arrEntries;
  for (int i = 0; i < pList->count(); ++i) arrEntries.push_back(pList->item(i)->text().toStdString());
  return arrEntries;
}

// Only sources whose names start with "Lithovar" are listed, sorted by their full text ("A…"
// before "PG" before "SQLite"). With an empty settings file, the user id starts as "lithovar" and
// nothing is shown to the operator.
TEST_F(ConnectDatabaseDlgTest, OffersOnlyLithovarSourcesSorted) {
  CConnectDatabaseDlg dialog(m_profile, m_messages);
  EXPECT_EQ(ListedEntries(dialog),
            (std::vector<std::string>{"Lithovar A Name Longer Than Thi (Quorvel SQLite3)", kPgEntry, kSQLiteEntry}));
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Connect Database");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("m_editUserId")->text().toStdString(), "lithovar");
  EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(ConnectDatabaseDlgTest, ConnectsWritesTheEntryAndHandsOverTheConnection) {
  CConnectDatabaseDlg dialog(m_profile, m_messages);
  ASSERT_EQ(Run(dialog, PgLogin()), CConnectDatabaseDlg::kConnected);
  // The text after << is only built when the expectation fails, that is, when at least one message
  // was shown.
  EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Texts().front();
  EXPECT_EQ(dialog.m_strDSN, "Lithovar PG Test");
  EXPECT_EQ(dialog.m_strServerType, "MICROSOFT JET");
  EXPECT_EQ(dialog.m_strUserId, CDbTestEnvironment::PgUser());
  // The whole entry text, driver included, is stored as the last used database, and Quick
  // Dictionary Load is written as "n".
  EXPECT_EQ(m_profile.GetProfileString("General", "Database Name", "<none>"), kPgEntry);
  EXPECT_EQ(m_profile.GetProfileString("General", "Quick Dictionary Load", "<none>"), "n");
  std::unique_ptr<CDynaDatabase> pDatabase = dialog.TakeDatabase();
  ASSERT_TRUE(pDatabase);
  EXPECT_TRUE(pDatabase->IsOpen());
  EXPECT_TRUE(pDatabase->IsDynaset()) << "dynaset is the default for this server type";
  EXPECT_TRUE(pDatabase->ExecuteSQL("SELECT COUNT(*) FROM LV_WELL").IsOk());
  // TakeDatabase gives up ownership, so a second call returns null.
  EXPECT_FALSE(dialog.TakeDatabase()) << "handed over once";
}

TEST_F(ConnectDatabaseDlgTest, SettingsFileThatTakesNothingIsReportedAndTheConnectionStands) {
  // A path below a plain file can be written by nobody, root included.
  WriteWholeFile(m_dir.File("plain"), "");
  // Any write to this path fails with ENOTDIR, because its parent is a file. The connect must
  // still succeed, with exactly one message naming the path and the system's reason.
  CProfile profile(m_dir.File("plain") + "/LITHOVAR32.INI");
  CConnectDatabaseDlg dialog(profile, m_messages);
  ASSERT_EQ(Run(dialog, PgLogin()), CConnectDatabaseDlg::kConnected);
  ASSERT_EQ(m_messages.Shown().size(), 1u);
  std::string strText = m_messages.Texts().front();
  EXPECT_NE(strText.find("could not be saved"), std::string::npos) << strText;
  EXPECT_NE(strText.find(profile.Path()), std::string::npos) << strText;
  EXPECT_NE(strText.find("Not a directory"), std::string::npos) << strText;
  EXPECT_TRUE(dialog.TakeDatabase()) << "the connection is handed over all the same";
}

struct CMissingCase {
  const char* szName;
  CInput input;
};

TEST_F(ConnectDatabaseDlgTest, UserIdAndPasswordAreRequired) {
  const CMissingCase arrCases[] = {
      {"NoPassword", {kSQLiteEntry, "lithovar", ""}},
      {"NoUserId", {kSQLiteEntry, "", "secret"}},
  };
  // Each case builds a fresh dialog and clears the recorded messages. The only message expected is
  // the missing-input text, and the stored database name must remain unwritten.
  for (const CMissingCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    m_messages.Clear();
    CConnectDatabaseDlg dialog(m_profile, m_messages);
    EXPECT_NE(Run(dialog, c.input), CConnectDatabaseDlg::kConnected);
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kDbInputMissing});
    EXPECT_FALSE(dialog.TakeDatabase());
    EXPECT_EQ(m_profile.GetProfileString("General", "Database Name", "<none>"), "<none>");
  }
}

// Backends of this process's test database, once the server has noticed closed sessions.
int ServerConnectionsSettled() {
  int nCount = -1;
  for (int i = 0; i < 200 && nCount != 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    CDynaDatabase admin;
    EXPECT_TRUE(admin.Open(CDbTestEnvironment::kAdminDSN, false, false,
                           CDbTestEnvironment::ConnectString(EDriver::PostgreSQL), false).IsOk());
    CODBCStatement statement(admin);
    EXPECT_TRUE(statement.Allocate().IsOk());
    EXPECT_TRUE(statement.Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?",
                                  {CSqlParam::Text(CDbTestEnvironment::PgDatabase())}).IsOk());
    std::string strCount;
    bool bNull = false;
    EXPECT_TRUE(statement.Fetch(SQL_FETCH_NEXT, 0).IsOk());
    EXPECT_TRUE(statement.GetText(1, strCount, bNull).IsOk());
    // std::stoi throws if the count cannot be parsed, which aborts the test rather than returning
    // a wrong number.
    nCount = std::stoi(strCount);
  }
  return nCount;
}

// A rejected login keeps the window, both fields and the list. It shows one message that starts
// with kDbConnectFailed and carries the server's reason without the typed password. The server
// count proves no session was left open, and the settings file stays untouched until a connect
// succeeds.
TEST_F(ConnectDatabaseDlgTest, WrongPasswordKeepsTheWindowAndInputAndLeavesNoConnection) {
  CConnectDatabaseDlg dialog(m_profile, m_messages);
  CInput wrong = PgLogin();
  wrong.strPassword = "not-the-password";
  EXPECT_NE(Run(dialog, wrong), CConnectDatabaseDlg::kConnected);
  ASSERT_EQ(m_messages.Shown().size(), 1u);
  const std::string& strText = m_messages.Shown()[0].strText;
  // rfind with position 0 matches only at the start, so this is a starts-with check.
  EXPECT_EQ(strText.rfind(kText::kDbConnectFailed, 0), 0u) << strText;
  EXPECT_NE(strText.find("password authentication failed"), std::string::npos) << strText;
  EXPECT_EQ(strText.find("not-the-password"), std::string::npos) << "the password is never shown";
  EXPECT_FALSE(dialog.TakeDatabase());
  EXPECT_EQ(dialog.findChild<QLineEdit*>("m_editPassword")->text().toStdString(), "not-the-password");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("m_editUserId")->text().toStdString(), CDbTestEnvironment::PgUser());
  EXPECT_EQ(ListedEntries(dialog).size(), 3u);
  EXPECT_EQ(ServerConnectionsSettled(), 0);
  EXPECT_EQ(m_profile.GetProfileString("General", "Database Name", "<none>"), "<none>");

  // The operator corrects the password in the same window.
  EXPECT_EQ(Run(dialog, PgLogin()), CConnectDatabaseDlg::kConnected);
  EXPECT_TRUE(dialog.TakeDatabase());
}

struct COptionCase {
  const char* szName;
  const char* szDynaset;    // nullptr: key missing
  const char* szCursorLib;  // nullptr: key missing
  bool bDynaset;
  bool bCursorLib;
};

// Exactly "y" switches an option on, and "Y" counts as off. With both keys missing, Dynaset is on
// and the cursor library is off. Each case gets its own temporary settings file, so one case's
// writes cannot leak into the next. The SQLite source accepts any password.
TEST_F(ConnectDatabaseDlgTest, OnlyAnExactLowerCaseYSwitchesAnOptionOn) {
  const COptionCase arrCases[] = {
      {"DefaultsForThisServerType", nullptr, nullptr, true, false},
      {"UpperCaseYCountsAsNo", "Y", "Y", false, false},
      {"LowerCaseY", "y", "y", true, true},
      {"ExplicitNo", "n", "n", false, false},
  };
  for (const COptionCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CTempDir dir;
    CProfile profile(dir.File("LITHOVAR32.INI"));
    if (c.szDynaset) {
      ASSERT_TRUE(profile.WriteProfileString("General", "Dynaset", c.szDynaset).IsOk());
    }
    if (c.szCursorLib) {
      ASSERT_TRUE(profile.WriteProfileString("General", "CursorLib", c.szCursorLib).IsOk());
    }
    CConnectDatabaseDlg dialog(profile, m_messages);
    ASSERT_EQ(Run(dialog, {kSQLiteEntry, "lithovar", "any"}), CConnectDatabaseDlg::kConnected);
    std::unique_ptr<CDynaDatabase> pDatabase = dialog.TakeDatabase();
    ASSERT_TRUE(pDatabase);
    EXPECT_EQ(pDatabase->IsDynaset(), c.bDynaset);
    EXPECT_EQ(pDatabase->UsesCursorLibrary(), c.bCursorLib);
  }
}

struct CSelectCase {
  const char* szName;
  const char* szDatabaseName;  // nullptr: key missing
  const char* szSelected;
};

// A stored name selects the first entry it is a case-insensitive prefix of, so "lithovar pg"
// selects kPgEntry. A missing or unmatched name falls back to the first listed entry.
TEST_F(ConnectDatabaseDlgTest, SelectsTheLastUsedEntryOrTheFirst) {
  const CSelectCase arrCases[] = {
      {"NothingStored", nullptr, "Lithovar A Name Longer Than Thi (Quorvel SQLite3)"},
      {"PrefixInAnyCase", "lithovar pg", kPgEntry},
      {"WholeEntry", kSQLiteEntry, kSQLiteEntry},
      {"EntryNoLongerThere", "Lithovar Gone (Old Driver)", "Lithovar A Name Longer Than Thi (Quorvel SQLite3)"},
  };
  for (const CSelectCase& c : arrCases) {
    SCOPED_TRACE(c.szName);
    CTempDir dir;
    CProfile profile(dir.File("LITHOVAR32.INI"));
    if (c.szDatabaseName) {
      ASSERT_TRUE(profile.WriteProfileString("General", "Database Name", c.szDatabaseName).IsOk());
    }
    CConnectDatabaseDlg dialog(profile, m_messages);
    QListWidgetItem* pItem = dialog.findChild<QListWidget*>("m_listDatabases")->currentItem();
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->text().toStdString(), c.szSelected);
  }
}

TEST_F(ConnectDatabaseDlgTest, BackupDatabaseIsOnOnlyForY) {
  // With the key missing, backup is on. Writing "n" turns it off.
  EXPECT_TRUE(CConnectDatabaseDlg(m_profile, m_messages).m_bBackupDatabase) << "default";
  ASSERT_TRUE(m_profile.WriteProfileString("General", "Backup Database", "n").IsOk());
  EXPECT_FALSE(CConnectDatabaseDlg(m_profile, m_messages).m_bBackupDatabase);
}

TEST_F(ConnectDatabaseDlgTest, CancelEndsWithoutConnection) {
  CConnectDatabaseDlg dialog(m_profile, m_messages);
  m_runner.Queue([](QDialog& d) {
    d.findChild<QPushButton*>("m_btnCancel")->click();
    return d.result();
  });
  // Cancel ends the modal run as Rejected, and no database is left to take.
  EXPECT_EQ(m_runner.RunModal(dialog), QDialog::Rejected);
  EXPECT_FALSE(dialog.TakeDatabase());
}

TEST_F(ConnectDatabaseDlgTest, F1AsksForTheDialogsHelpTopic) {
  CConnectDatabaseDlg dialog(m_profile, m_messages);
  std::string strTopic;
  dialog.SetHelpHandler([&strTopic](const std::string& s) { strTopic = s; });
  // F1 does not open help itself. It passes the dialog's topic string to the installed handler.
  QTest::keyClick(&dialog, Qt::Key_F1);
  EXPECT_EQ(strTopic, "::/Chapter One-File Menu.htm#a>Tarmisk Help");
}

}  // namespace
