/*
 * Runs one warning box per failed pass and lets the timer close it: Show points m_pOpen at its
 * stack box while RunModal runs, and Dismiss ends that box through done.
 */
#include "ui/passfailurebox.h"

#include <QMessageBox>

#include "common/messageservice.h"
#include "ui/dialogrunner.h"
#include "ui/qtmessageservice.h"

std::string CPassFailureBox::Text(const std::vector<std::string>& arrFailures) {
  std::string strText;
  // Example: {"a","b"} gives "a\n\nb", with no separator before the first.
  for (const std::string& strFailure : arrFailures) strText += (strText.empty() ? "" : "\n\n") + strFailure;
  return strText;
}

void CPassFailureBox::Show(const std::vector<std::string>& arrFailures, QWidget* pParent) {
  if (arrFailures.empty() || m_pOpen != nullptr) return;
  QMessageBox box(pParent);
  box.setObjectName("CPassFailureBox");
  CQtMessageService::Configure(box, CMessage::App(Text(arrFailures), EMessageIcon::Warning));
  m_pOpen = &box;
  m_dialogs.RunModal(box);
  m_pOpen = nullptr;
}

void CPassFailureBox::Dismiss() {
  if (m_pOpen != nullptr) m_pOpen->done(QMessageBox::Ok);
}
