#include "ui/desktopopener.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

bool CDesktopOpener::Open(const QUrl& url) const {
  QString strProgram = QString::fromStdString(m_strProgram);
  if (!strProgram.contains('/')) strProgram = QStandardPaths::findExecutable(strProgram);
  if (strProgram.isEmpty()) return false;
  auto pProcess = std::make_unique<QProcess>();
  pProcess->setProgram(strProgram);
  pProcess->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
  pProcess->setStandardOutputFile(QProcess::nullDevice());
  pProcess->setStandardErrorFile(QProcess::nullDevice());
  pProcess->start();
  if (!pProcess->waitForStarted(m_nWaitMs)) return false;
  if (pProcess->waitForFinished(m_nWaitMs))
    return pProcess->exitStatus() == QProcess::NormalExit && pProcess->exitCode() == 0;
  // Still running: a viewer in the foreground. Deleting the process object would end it, so it
  // is let go and removes itself when the viewer ends.
  QProcess* pRunning = pProcess.release();
  QObject::connect(pRunning, &QProcess::finished, pRunning, &QObject::deleteLater);
  return true;
}
