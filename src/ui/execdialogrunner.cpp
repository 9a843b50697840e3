/*
 * Runs a dialog in its own event loop through QDialog::exec.
 */
#include "ui/execdialogrunner.h"

#include <QDialog>

int CExecDialogRunner::RunModal(QDialog& dialog) { return dialog.exec(); }
