/*
 * Turns a CMessage into a QMessageBox, and the button that closed it back into an EMessageAnswer.
 * Configure maps the caption, text, icon, buttons and default button. Show runs the box over the
 * active window through the dialog runner and maps the result code, falling back to EscapeAnswer
 * for any other code.
 */
#include "ui/qtmessageservice.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/dialogrunner.h"

namespace {

QMessageBox::Icon ToQtIcon(EMessageIcon eIcon) {
  switch (eIcon) {
    case EMessageIcon::Information: return QMessageBox::Information;
    case EMessageIcon::Warning: return QMessageBox::Warning;
    case EMessageIcon::Error: return QMessageBox::Critical;
    case EMessageIcon::Question: return QMessageBox::Question;
    // None, and any value outside these cases, gives no icon.
    case EMessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(EMessageButtons eButtons) {
  switch (eButtons) {
    case EMessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case EMessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case EMessageButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // Ok, and any value not listed, gives a single OK button.
    case EMessageButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

// The first button is the default, as on the platform the messages were written for.
QMessageBox::StandardButton DefaultButton(EMessageButtons eButtons) {
  // Example: YesNo and YesNoCancel default to Yes; Ok and OkCancel default to Ok.
  bool bYes = eButtons == EMessageButtons::YesNo || eButtons == EMessageButtons::YesNoCancel;
  return bYes ? QMessageBox::Yes : QMessageBox::Ok;
}

// Escape or the close box: the box's cancel answer.
EMessageAnswer EscapeAnswer(EMessageButtons eButtons) {
  switch (eButtons) {
    case EMessageButtons::Ok: return EMessageAnswer::Ok;
    // A Yes/No box has no Cancel, so its escape answer is No; a lone OK box answers Ok.
    case EMessageButtons::YesNo: return EMessageAnswer::No;
    case EMessageButtons::OkCancel:
    case EMessageButtons::YesNoCancel: break;
  }
  return EMessageAnswer::Cancel;
}

}  // namespace

void CQtMessageService::Configure(QMessageBox& box, const CMessage& message) {
  box.setWindowTitle(QString::fromStdString(message.strCaption));
  box.setText(QString::fromStdString(message.strText));
  box.setTextFormat(Qt::PlainText);  // texts hold store and file names, never markup
  box.setIcon(ToQtIcon(message.eIcon));
  box.setStandardButtons(ToQtButtons(message.eButtons));
  box.setDefaultButton(DefaultButton(message.eButtons));
}

EMessageAnswer CQtMessageService::Show(const CMessage& message) {
  // The box lives on the stack with the active window, possibly null, as its parent, and it is
  // destroyed when Show returns.
  QMessageBox box(QApplication::activeWindow());
  Configure(box, message);
  switch (m_runner.RunModal(box)) {
    case QMessageBox::Ok: return EMessageAnswer::Ok;
    case QMessageBox::Cancel: return EMessageAnswer::Cancel;
    case QMessageBox::Yes: return EMessageAnswer::Yes;
    case QMessageBox::No: return EMessageAnswer::No;
    // Any code other than these four buttons takes the escape answer for the box's buttons.
    default: break;
  }
  return EscapeAnswer(message.eButtons);
}
