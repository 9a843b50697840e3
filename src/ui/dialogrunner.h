// CDialogRunner: the one way a modal window is run, so that tests can script a window instead of
// waiting on it. The program uses CExecDialogRunner (the dialog's own event loop); tests use a
// runner that calls a script. Borrowed by everything that opens a window; it must outlive them.
// UI thread only.
#pragma once

class QDialog;

class CDialogRunner {
 public:
  virtual ~CDialogRunner() = default;
  // Runs dialog modally and returns its result code (QDialog::Accepted, QDialog::Rejected, the
  // code given to done(), or the button a QMessageBox was closed with). Never fails: a window
  // that cannot be shown comes back as if it had been cancelled.
  virtual int RunModal(QDialog& dialog) = 0;
};
