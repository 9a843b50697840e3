// CPassFailureBox: the one message box a failed update pass shows, with every failure of that pass
// in it in the order they happened. The window shows it only after the pass has been logged, so the
// log pane, the status line and the transfer log never wait on the operator. The next tick of the
// update timer closes a box nobody has answered (Dismiss): a window left alone through a store
// outage goes on with its passes, and shows only the latest failed pass. Borrows the dialog runner,
// which must outlive it; owned by the window. UI thread only.
#pragma once

#include <string>
#include <vector>

class CDialogRunner;
class QMessageBox;
class QWidget;

class CPassFailureBox {
 public:
  explicit CPassFailureBox(CDialogRunner& dialogs) : m_dialogs(dialogs) {}

  // Runs the box modally over pParent and returns when it is closed, by the operator or by
  // Dismiss. Shows nothing when arrFailures is empty. Not re-entered: a call while a box is open
  // shows nothing.
  void Show(const std::vector<std::string>& arrFailures, QWidget* pParent);
  // Closes the open box as if OK had been pressed; nothing when none is open.
  void Dismiss();
  bool IsOpen() const { return m_pOpen != nullptr; }

  // The box's text: the failures, one paragraph each, each as the system words it.
  static std::string Text(const std::vector<std::string>& arrFailures);

 private:
  CDialogRunner& m_dialogs;
  QMessageBox* m_pOpen = nullptr;  // the box while it runs; it lives on Show's stack
};
