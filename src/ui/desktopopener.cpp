#include "ui/desktopopener.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool CDesktopOpener::Open(const QUrl& url) const {
  QString strProgram = QString::fromStdString(m_strProgram);
  if (!strProgram.contains('/')) strProgram = QStandardPaths::findExecutable(strProgram);
  if (strProgram.isEmpty()) return false;
  // Owned by no one once started: it deletes itself when it ends, so a viewer that keeps
  // running in the foreground is not killed when this returns.
  auto* pProcess = new QProcess;
  pProcess->setProgram(strProgram);
  pProcess->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
  pProcess->setStandardOutputFile(QProcess::nullDevice());
  pProcess->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(pProcess, &QProcess::finished, pProcess, &QObject::deleteLater);
  QObject::connect(pProcess, &QProcess::errorOccurred, pProcess, [pProcess](QProcess::ProcessError eError) {
    if (eError == QProcess::FailedToStart) pProcess->deleteLater();
  });
  pProcess->start();
  if (!pProcess->waitForStarted(m_nWaitMs)) return false;
  if (!pProcess->waitForFinished(m_nWaitMs)) return pProcess->state() == QProcess::Running;
  return pProcess->exitStatus() == QProcess::NormalExit && pProcess->exitCode() == 0;
}
