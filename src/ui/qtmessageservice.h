// CQtMessageService: operator messages as Qt message boxes, run through the dialog runner like
// every other modal window. Caption, icon and buttons are exactly those of the message; an empty
// caption stays empty. Borrows the runner, which must outlive it. UI thread only.
#pragma once

#include "common/messageservice.h"

class CDialogRunner;
class QMessageBox;

class CQtMessageService : public CMessageService {
 public:
  explicit CQtMessageService(CDialogRunner& runner) : m_runner(runner) {}

  // A box closed without one of its buttons (Escape, close box) answers Cancel, or No when the
  // box has no Cancel button.
  EMessageAnswer Show(const CMessage& message) override;

  // Builds the box Show runs (for tests that look at it without running it). Parent: the
  // active window, so the box is centred on it.
  static void Configure(QMessageBox& box, const CMessage& message);

 private:
  CDialogRunner& m_runner;
};
