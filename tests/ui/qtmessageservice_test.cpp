// Message boxes: what the operator sees (caption exactly as given, empty included; icon;
// buttons; default) and how the button pressed comes back as an answer.
#include "ui/qtmessageservice.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QMessageBox>

#include "scripteddialogrunner.h"

namespace {

// Holds what the scripted runner read off the box; eDefault stays NoButton when the box had no
// default button, so a missing default shows up as a mismatch.
struct CBoxSeen {
  QString strTitle;
  QString strText;
  QMessageBox::Icon eIcon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton eDefault = QMessageBox::NoButton;
};

// Queues a script that records the box and answers with nCode.
void QueueLook(CScriptedDialogRunner& runner, CBoxSeen& seen, int nCode) {
  // The script captures seen by reference, so seen must outlive the Show call that runs the
  // script.
  runner.Queue([&seen, nCode](QDialog& dialog) {
    auto* pBox = qobject_cast<QMessageBox*>(&dialog);
    // A dialog that is not a message box is answered with -1, which no standard button carries, so
    // the answer check fails instead of the script crashing.
    if (!pBox) return -1;
    seen.strTitle = pBox->windowTitle();
    seen.strText = pBox->text();
    seen.eIcon = pBox->icon();
    seen.buttons = pBox->standardButtons();
    // Only asked when a default exists; standardButton maps the push button back to its flag, such
    // as QMessageBox::Yes.
    if (pBox->defaultButton()) seen.eDefault = pBox->standardButton(pBox->defaultButton());
    return nCode;
  });
}

// An App message takes the program's title as caption, and an Error icon shows as Critical with a
// lone Ok button.
TEST(QtMessageServiceTest, AppMessageShowsAppTitleTextAndIcon) {
  CScriptedDialogRunner runner;
  CQtMessageService service(runner);
  CBoxSeen seen;
  QueueLook(runner, seen, QMessageBox::Ok);
  EXPECT_EQ(service.Show(CMessage::App("Cannot find WITSML Version", EMessageIcon::Error)),
            EMessageAnswer::Ok);
  EXPECT_EQ(seen.strTitle, "Quorvel");
  EXPECT_EQ(seen.strText, "Cannot find WITSML Version");
  EXPECT_EQ(seen.eIcon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST(QtMessageServiceTest, EmptyCaptionStaysEmpty) {
  CScriptedDialogRunner runner;
  CQtMessageService service(runner);
  CBoxSeen seen;
  // Preset so an empty title afterwards proves the script overwrote it with the box's empty
  // caption rather than leaving the default-constructed QString.
  seen.strTitle = "not looked at";
  QueueLook(runner, seen, QMessageBox::Ok);
  service.Show(CMessage::Plain("Failed to initialize DDE client", ""));
  EXPECT_EQ(seen.strTitle, "");
  EXPECT_EQ(seen.eIcon, QMessageBox::NoIcon);
}

// Text goes to the box unchanged, markup and trailing newline included.
TEST(QtMessageServiceTest, MarkupInTextIsShownAsWritten) {
  CScriptedDialogRunner runner;
  CQtMessageService service(runner);
  CBoxSeen seen;
  QueueLook(runner, seen, QMessageBox::Ok);
  service.Show(CMessage::Plain("<b>Bad Req.</b>\n", "HTTP file error"));
  EXPECT_EQ(seen.strTitle, "HTTP file error");
  EXPECT_EQ(seen.strText, "<b>Bad Req.</b>\n");
}

// nCode is what the runner returns as the dialog result; QDialog::Rejected stands for the box
// closed without pressing a button.
struct CAnswerCase {
  const char* szName;
  EMessageButtons eButtons;
  int nCode;  // what the box was closed with
  QMessageBox::StandardButtons expectedButtons;
  QMessageBox::StandardButton eExpectedDefault;
  EMessageAnswer eExpected;
};

TEST(QtMessageServiceTest, ButtonsDefaultsAndAnswers) {
  const auto kOkCancel = QMessageBox::Ok | QMessageBox::Cancel;
  const auto kYesNo = QMessageBox::Yes | QMessageBox::No;
  const auto kYesNoCancel = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  // Closing maps to the safest answer: Ok for a lone Ok box, Cancel where Cancel is offered, No
  // for Yes/No; the default is always the first button, Ok or Yes.
  const CAnswerCase arrCases[] = {
      {"OkPressed", EMessageButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
       EMessageAnswer::Ok},
      {"OkBoxClosedIsOk", EMessageButtons::Ok, QDialog::Rejected, QMessageBox::Ok,
       QMessageBox::Ok, EMessageAnswer::Ok},
      {"CancelPressed", EMessageButtons::OkCancel, QMessageBox::Cancel, kOkCancel,
       QMessageBox::Ok, EMessageAnswer::Cancel},
      {"OkCancelClosedIsCancel", EMessageButtons::OkCancel, QDialog::Rejected, kOkCancel,
       QMessageBox::Ok, EMessageAnswer::Cancel},
      {"YesPressed", EMessageButtons::YesNo, QMessageBox::Yes, kYesNo, QMessageBox::Yes,
       EMessageAnswer::Yes},
      {"NoPressed", EMessageButtons::YesNo, QMessageBox::No, kYesNo, QMessageBox::Yes,
       EMessageAnswer::No},
      {"YesNoClosedIsNo", EMessageButtons::YesNo, QDialog::Rejected, kYesNo, QMessageBox::Yes,
       EMessageAnswer::No},
      {"YesNoCancelClosedIsCancel", EMessageButtons::YesNoCancel, QDialog::Rejected,
       kYesNoCancel, QMessageBox::Yes, EMessageAnswer::Cancel},
  };
  for (const CAnswerCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    // A new runner and service per row, so each row's one queued script is the only one consumed.
    CScriptedDialogRunner runner;
    CQtMessageService service(runner);
    CBoxSeen seen;
    QueueLook(runner, seen, row.nCode);
    EXPECT_EQ(service.Show(CMessage::App("Save?", EMessageIcon::Question, row.eButtons)),
              row.eExpected);
    EXPECT_EQ(seen.buttons, row.expectedButtons);
    EXPECT_EQ(seen.eDefault, row.eExpectedDefault);
  }
}

}  // namespace
