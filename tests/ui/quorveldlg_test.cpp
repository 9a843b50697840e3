// The main window's fields, validation, closing, menus, About and help: the faults an operator
// would meet (a wrong format shown, a bad value silently kept or lost, a window that closes
// with an invalid field or will not close without one).
#include "ui/quorveldlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "common/texts.h"
#include "quorveldlgfixture.h"
#include "ui/aboutdlg.h"

namespace {

// Adds helpers on top of the shared fixture, which builds the dialog with a recording message
// service and a scripted runner.
class QuorvelDlgTest : public CQuorvelDlgFixture {
 protected:
  // Shown and active, as the operator sees it, so keys reach it the way they do on screen.
  void ShowActive() {
    Dlg().show();
    // Without an active window, key clicks and focus checks behave unlike on screen.
    QApplication::setActiveWindow(&Dlg());
  }
  // One valid value in every field, each different from the initial ones (interval 5, lag 20), so
  // a test can tell whether the fields were read.
  void TypeValidFields() {
    Type("m_editServer", "typed.example");
    Type("m_editUserID", "typed-user");
    Type("m_editPassword", "typed-pw");
    Type("m_editMaxSurveyFetched", "12.5");
    Type("m_editMaxLogFetched", "33.25");
    Type("m_editUpdateInterval", "7");
    Type("m_editDataLagDepth", "4.5");
  }
};

TEST_F(QuorvelDlgTest, ShowsInitialValuesInWindowFormats) {
  EXPECT_EQ(Edit("m_editServer")->text(), kTestServer);
  EXPECT_EQ(Edit("m_editUserID")->text(), "");
  EXPECT_EQ(Edit("m_editPassword")->text(), "");
  EXPECT_EQ(Edit("m_editUpdateInterval")->text(), "5");
  EXPECT_EQ(Edit("m_editMaxLogFetched")->text(), "-1");
  EXPECT_EQ(Edit("m_editMaxSurveyFetched")->text(), "-1");
  EXPECT_EQ(Edit("m_editDataLagDepth")->text(), "20");
  // Password must be masked.
  EXPECT_EQ(Edit("m_editPassword")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Dlg().windowTitle(), "Quorvel");
  EXPECT_FALSE(Dlg().windowIcon().isNull());
}

TEST_F(QuorvelDlgTest, HiddenControlsExistButAreNotShown) {
  Dlg().show();
  EXPECT_TRUE(DataObjectList()->isHidden());
  EXPECT_TRUE(DataObjectList()->isSortingEnabled());
  auto* pStatic = Find<QLabel>("m_staticWellInfo");
  EXPECT_TRUE(pStatic->isHidden());
  // The label is empty until m_strWellInfo is filled by selecting a well.
  EXPECT_EQ(pStatic->text(), "");  // shows m_strWellInfo, not its placeholder
}

TEST_F(QuorvelDlgTest, ControlsCarryTheirLabels) {
  struct CLabelCase {
    const char* szLabel;
    const char* szText;
    const char* szBuddy;
  };
  // Each label's buddy is checked by object name, so renaming a control breaks the matching row
  // here.
  const CLabelCase arrCases[] = {
      {"m_labelServer", "Server", "m_editServer"},
      {"m_labelUserID", "Userid:", "m_editUserID"},
      {"m_labelPassword", "Password", "m_editPassword"},
      {"m_labelSelectWell", "Select Well", "m_treeWells"},
      {"m_labelUpdateInterval", "Update Interval (min)", "m_editUpdateInterval"},
      {"m_labelMaxLogFetched", "Max Log/Curve Fetched", "m_editMaxLogFetched"},
      {"m_labelMaxSurveyFetched", "Max Survey Fetched", "m_editMaxSurveyFetched"},
      {"m_labelDataLagDepth", "Data Lag Depth", "m_editDataLagDepth"},
      {"m_labelCheckData", "Check the Data to Update", "m_treeData"},
  };
  for (const CLabelCase& row : arrCases) {
    SCOPED_TRACE(row.szLabel);
    auto* pLabel = Find<QLabel>(row.szLabel);
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->text(), row.szText);
    ASSERT_NE(pLabel->buddy(), nullptr);
    EXPECT_EQ(pLabel->buddy()->objectName(), row.szBuddy);
  }
  // The five push buttons, with the texts the operator sees.
  const std::pair<const char*, const char*> arrButtons[] = {
      {"m_btnConnect", "Connect"},          {"m_btnLoadSelection", "Load Selection"},
      {"m_btnSaveSelection", "Save Selection"}, {"m_btnStart", "Start"},
      {"m_btnExit", "Exit"}};
  for (const auto& [szName, szText] : arrButtons) EXPECT_EQ(Button(szName)->text(), szText);
  // No default button: Enter typed in a field must never close the window.
  for (const auto& [szName, szText] : arrButtons) EXPECT_FALSE(Button(szName)->isDefault()) << szName;
}

// Builds one line per menu and one indented line per item, with its shortcut after a tab, and
// compares the whole menu bar at once.
TEST_F(QuorvelDlgTest, MenusOfferMessagesStoredDataHelpAndAbout) {
  auto* pMenuBar = Find<QMenuBar>("m_menuBar");
  ASSERT_NE(pMenuBar, nullptr);
  std::vector<std::string> arrLines;
  for (QAction* pMenuAction : pMenuBar->actions()) {
    arrLines.push_back(pMenuAction->text().toStdString());
    // Assumes every menu bar action carries a menu; a plain action would give a null pointer here.
    for (QAction* pItem : pMenuAction->menu()->actions()) {
      // Separators have no text and are left out of the compared lines.
      if (pItem->isSeparator()) continue;
      std::string strLine = "  " + pItem->text().toStdString();
      if (!pItem->shortcut().isEmpty()) strLine += "\t" + pItem->shortcut().toString().toStdString();
      arrLines.push_back(strLine);
    }
  }
  EXPECT_EQ(arrLines, (std::vector<std::string>{"Messages", "  View Messages", "Data", "  &Stored Data...", "Help",
                                                "  Help Topics\tF1", "  &About Quorvel..."}));
}

// One row per control that can fail: what was typed there, the message, and what every member
// holds afterwards (members exchanged before the failing control keep their new values, the
// interval is stored before its range is checked, later members keep their old values).
struct CValidationCase {
  // Object name of the line edit that gets the bad text.
  const char* szName;
  const char* szControl;
  // The text that must fail; the four double and int fields below are the members expected
  // afterwards.
  const char* szTyped;
  const char* szMessage;
  double dMaxSurvey;
  double dMaxLog;
  int nInterval;
  double dLag;
};

TEST_F(QuorvelDlgTest, FailingFieldStopsExchangeAndKeepsEarlierMembers) {
  // The rows show the exchange order: server, max survey, max log, interval, lag. For example,
  // "1.5x" in max log keeps survey at 12.5 but leaves log at -1, interval 5 and lag 20.
  const CValidationCase arrCases[] = {
      {"IntervalZeroIsStoredAndOutOfRange", "m_editUpdateInterval", "0",
       "Enter an integer between 1 and 1000.", 12.5, 33.25, 0, 20},
      {"Interval1001IsStoredAndOutOfRange", "m_editUpdateInterval", "1001",
       "Enter an integer between 1 and 1000.", 12.5, 33.25, 1001, 20},
      {"IntervalTextIsNotAnInteger", "m_editUpdateInterval", "abc", "Enter an integer.", 12.5,
       33.25, 5, 20},
      {"IntervalFractionIsNotAnInteger", "m_editUpdateInterval", "1.5", "Enter an integer.", 12.5,
       33.25, 5, 20},
      {"MaxLogTrailingJunkIsNotANumber", "m_editMaxLogFetched", "1.5x", "Enter a number.", 12.5,
       -1, 5, 20},
      {"MaxSurveyTextIsNotANumber", "m_editMaxSurveyFetched", "abc", "Enter a number.", -1, -1, 5,
       20},
      {"LagCommaDecimalIsNotANumber", "m_editDataLagDepth", "4,5", "Enter a number.", 12.5, 33.25,
       7, 20},
      {"LagEmptyIsNotANumber", "m_editDataLagDepth", "", "Enter a number.", 12.5, 33.25, 7, 20},
      {"LagNegativeIsRefusedAndNotStored", "m_editDataLagDepth", "-0.01", "Enter a number not less than 0.", 12.5,
       33.25, 7, 20},
  };
  for (const CValidationCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    // A fresh dialog per row, so members start at -1, -1, 5 and 20 and earlier rows leave nothing
    // behind.
    CQuorvelDlg dlg(m_session, m_messages, m_runner, m_help);
    dlg.show();
    // Shown and active so the focus check below can see which field took focus.
    QApplication::setActiveWindow(&dlg);
    auto Set = [&dlg](const char* szControl, const char* szText) {
      dlg.findChild<QLineEdit*>(szControl)->setText(szText);
    };
    Set("m_editServer", "typed.example");
    Set("m_editMaxSurveyFetched", "12.5");
    Set("m_editMaxLogFetched", "33.25");
    Set("m_editUpdateInterval", "7");
    Set("m_editDataLagDepth", "4.5");
    // Overwrites the valid text typed above in the one failing field only.
    Set(row.szControl, row.szTyped);
    // Cleared so the single message checked below comes from this exchange alone.
    m_messages.Clear();

    // true reads the fields into the members; false means one field failed and the exchange
    // stopped there.
    EXPECT_FALSE(dlg.DoDataExchange(true));

    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].strText, row.szMessage);
    EXPECT_EQ(m_messages.Shown()[0].strCaption, kText::kAppTitle);
    // The server comes first in the order, so it is stored in every row.
    EXPECT_EQ(m_session.Server(), "typed.example");
    EXPECT_EQ(dlg.m_dMaxSurveyFetched, row.dMaxSurvey);
    EXPECT_EQ(dlg.m_dMaxLogFetched, row.dMaxLog);
    EXPECT_EQ(dlg.m_nUpdateInterval, row.nInterval);
    EXPECT_EQ(dlg.m_dDataLagDepth, row.dLag);
    QWidget* pFailing = dlg.findChild<QLineEdit*>(row.szControl);
    EXPECT_EQ(QApplication::focusWidget(), pFailing);
    // The bad text is selected as well as focused, so the operator can retype it at once.
    EXPECT_EQ(dlg.findChild<QLineEdit*>(row.szControl)->selectedText(), row.szTyped);
    dlg.hide();
  }
}

TEST_F(QuorvelDlgTest, IntervalLimitsAndBlanksAreAccepted) {
  // Interval bounds 1 and 1000 pass, and surrounding blanks and a leading plus sign are accepted.
  const std::pair<const char*, int> arrCases[] = {{"1", 1}, {"1000", 1000}, {" 9\t", 9}, {"+12", 12}};
  for (const auto& [szTyped, nExpected] : arrCases) {
    SCOPED_TRACE(szTyped);
    Type("m_editUpdateInterval", szTyped);
    EXPECT_TRUE(Dlg().DoDataExchange(true));
    EXPECT_EQ(Dlg().m_nUpdateInterval, nExpected);
  }
  EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(QuorvelDlgTest, LoadingShowsMembersWithFifteenSignificantDigits) {
  // Fifteen significant digits round 0.30000000000000004 to "0.3" and 1/3 to fifteen threes, while
  // 1234.5 keeps its short form.
  Dlg().m_dMaxLogFetched = 0.1 + 0.2;        // 0.30000000000000004 in binary
  Dlg().m_dMaxSurveyFetched = 1234.5;
  Dlg().m_dDataLagDepth = 1.0 / 3.0;
  Dlg().m_nUpdateInterval = 60;
  // false writes members into the fields, the reverse of reading them.
  Dlg().DoDataExchange(false);
  EXPECT_EQ(Edit("m_editMaxLogFetched")->text(), "0.3");
  EXPECT_EQ(Edit("m_editMaxSurveyFetched")->text(), "1234.5");
  EXPECT_EQ(Edit("m_editDataLagDepth")->text(), "0.333333333333333");
  EXPECT_EQ(Edit("m_editUpdateInterval")->text(), "60");
}

TEST_F(QuorvelDlgTest, ExitWithInvalidFieldStaysOpen) {
  ShowActive();
  Type("m_editUpdateInterval", "0");
  // Exit validates first; the zero interval stops the close and shows the range message.
  Button("m_btnExit")->click();
  EXPECT_TRUE(Dlg().isVisible());
  EXPECT_NE(Dlg().result(), QDialog::Accepted);
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Enter an integer between 1 and 1000."});
}

TEST_F(QuorvelDlgTest, ExitWithValidFieldsClosesAndKeepsThem) {
  ShowActive();
  TypeValidFields();
  Button("m_btnExit")->click();
  // With valid fields Exit accepts the dialog and the typed values stay in the session and the
  // members.
  EXPECT_FALSE(Dlg().isVisible());
  EXPECT_EQ(Dlg().result(), QDialog::Accepted);
  EXPECT_EQ(m_session.UserID(), "typed-user");
  EXPECT_EQ(Dlg().m_nUpdateInterval, 7);
  EXPECT_EQ(Dlg().m_dDataLagDepth, 4.5);
}

// Typing the password and pressing Enter used to end the program (and, while running, the
// transfer): Enter in a field now neither closes the window nor validates anything.
TEST_F(QuorvelDlgTest, EnterInAnEditFieldNeverClosesTheWindow) {
  ShowActive();
  TypeValidFields();
  for (const char* szField : {"m_editPassword", "m_editDataLagDepth"}) {
    QTest::keyClick(Edit(szField), Qt::Key_Return);
    QTest::keyClick(Edit(szField), Qt::Key_Enter);
    EXPECT_TRUE(Dlg().isVisible()) << szField;
  }
  // The lag field holds 4.5 from TypeValidFields, so the member still at 20 proves Enter read no
  // field.
  EXPECT_EQ(Dlg().m_dDataLagDepth, 20.0) << "nothing was read from the fields";
}

TEST_F(QuorvelDlgTest, EnterWithInvalidFieldShowsNothingAndStaysOpen) {
  ShowActive();
  Type("m_editMaxLogFetched", "1.5x");
  // The 1.5x text in max log would fail validation, so no message here shows Enter validates
  // nothing.
  QTest::keyClick(Edit("m_editServer"), Qt::Key_Return);
  EXPECT_TRUE(Dlg().isVisible());
  EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(QuorvelDlgTest, EscapeClosesWithoutValidating) {
  ShowActive();
  Type("m_editUpdateInterval", "abc");
  // Escape rejects at once; the member keeps 5 because the abc text is never read.
  QTest::keyClick(Edit("m_editUpdateInterval"), Qt::Key_Escape);
  EXPECT_FALSE(Dlg().isVisible());
  EXPECT_EQ(Dlg().result(), QDialog::Rejected);
  EXPECT_TRUE(m_messages.Shown().empty());
  EXPECT_EQ(Dlg().m_nUpdateInterval, 5);
}

TEST_F(QuorvelDlgTest, CloseBoxClosesWithoutValidating) {
  ShowActive();
  Type("m_editUpdateInterval", "abc");
  // close() returns true because closing is not refused even with an invalid field.
  EXPECT_TRUE(Dlg().close());
  EXPECT_FALSE(Dlg().isVisible());
  EXPECT_EQ(Dlg().result(), QDialog::Rejected);
  EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(QuorvelDlgTest, AboutRunsThroughTheRunnerAndClosesWithOk) {
  bool bSawForm = false;
  // The scripted runner gets the About dialog in place of a real modal run; returning -1 when any
  // expected control is missing makes the test fail.
  m_runner.Queue([&bSawForm](QDialog& dialog) {
    EXPECT_NE(qobject_cast<CAboutDlg*>(&dialog), nullptr);
    auto* pName = dialog.findChild<QLabel*>("m_staticName");
    auto* pIcon = dialog.findChild<QLabel*>("m_staticIcon");
    auto* pOk = dialog.findChild<QPushButton*>("m_btnOK");
    auto* pVersions = dialog.findChild<QLabel*>("m_staticVersions");
    if (!pName || !pIcon || !pOk || !pVersions) return -1;
    bSawForm = pName->text() == "Quorvel" && !pIcon->pixmap().isNull() && pOk->text() == "OK";
    // The program's version and the libraries it runs on, as this process has them.
    std::string strVersions = pVersions->text().toStdString();
    // The text must begin with the version line followed by the build line.
    EXPECT_EQ(strVersions.rfind(std::string("Version ") + QUORVEL_VERSION + "\nBuilt ", 0), 0u) << strVersions;
    // Each library must be named in the text; Qt's version must match the running library.
    for (const std::string& strPart : {std::string("\nQt ") + qVersion(), std::string("\nlibcurl "),
                                       std::string("\npugixml 1."), std::string("\nunixODBC 0")})
      EXPECT_NE(strVersions.find(strPart), std::string::npos) << strPart << " in " << strVersions;
    // Clicking OK sets the dialog's result, which the script hands back as the run's answer.
    pOk->click();
    return dialog.result();
  });
  Find<QAction>("m_actionAbout")->trigger();
  EXPECT_TRUE(bSawForm);
  // The runner records one run, with the dialog's class and title, and the queued script was
  // consumed.
  ASSERT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_EQ(m_runner.Runs()[0].strClass, "CAboutDlg");
  EXPECT_EQ(m_runner.Runs()[0].strTitle, "About Quorvel");
  EXPECT_EQ(m_runner.PendingScripts(), 0u);
}

TEST_F(QuorvelDlgTest, F1InAFieldOpensTheManualBesideTheProgram) {
  // Only the HTML manual exists beside the program, so the launcher falls back to it.
  WriteWholeFile(m_dir.File("Quorvel Manual.html"), "<html></html>");
  ShowActive();
  QTest::keyClick(Edit("m_editUserID"), Qt::Key_F1);
  ASSERT_EQ(m_arrOpenedUrls.size(), 1u);
  EXPECT_EQ(m_arrOpenedUrls[0].toLocalFile().toStdString(), m_dir.File("Quorvel Manual.html"));
  EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(QuorvelDlgTest, F1WithoutHelpFileSaysWhichFileIsMissing) {
  ShowActive();
  // With no help file at all, the message names the compiled help file as the one missing.
  QTest::keyClick(Edit("m_editServer"), Qt::Key_F1);
  EXPECT_TRUE(m_arrOpenedUrls.empty());
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{std::string(kText::kHelpMissing) +
                                                         m_dir.File("Quorvel Manual.chm")});
}

}  // namespace
