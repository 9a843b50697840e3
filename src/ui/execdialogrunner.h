// CExecDialogRunner: the program's dialog runner; shows the dialog and runs its own event loop
// until it closes. UI thread only.
#pragma once

#include "ui/dialogrunner.h"

class CExecDialogRunner : public CDialogRunner {
 public:
  int RunModal(QDialog& dialog) override;
};
