// CScriptedDialogRunner: the dialog runner for tests. Each modal window is handed to the next
// queued script, which may look at it, fill fields and click, and returns the window's result
// code; the window is never shown and nothing waits on it. A window with no script left is
// recorded and comes back as cancelled. UI thread only.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/dialogrunner.h"

class CScriptedDialogRunner : public CDialogRunner {
 public:
  using FScript = std::function<int(QDialog&)>;

  // What was run: the dialog's class, object name and caption at the time it was run, and a
  // message box's text.
  struct CRun {
    std::string strClass;
    std::string strTitle;
    std::string strName;
    std::string strText;
  };

  void Queue(FScript script) { m_queScripts.push_back(std::move(script)); }
  // A script that accepts whatever window comes next.
  void QueueAccept() {
    Queue([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
  }
  // A script for the next message box: answers with the given button.
  void QueueMessageAnswer(QMessageBox::StandardButton eButton) {
    Queue([eButton](QDialog&) { return static_cast<int>(eButton); });
  }

  int RunModal(QDialog& dialog) override {
    auto* pBox = qobject_cast<QMessageBox*>(&dialog);
    m_arrRuns.push_back({dialog.metaObject()->className(), dialog.windowTitle().toStdString(),
                         dialog.objectName().toStdString(), pBox ? pBox->text().toStdString() : std::string()});
    if (m_queScripts.empty()) return QDialog::Rejected;
    FScript script = std::move(m_queScripts.front());
    m_queScripts.pop_front();
    return script(dialog);
  }

  const std::vector<CRun>& Runs() const { return m_arrRuns; }
  size_t PendingScripts() const { return m_queScripts.size(); }

 private:
  std::deque<FScript> m_queScripts;
  std::vector<CRun> m_arrRuns;
};
