/*
 * LoadMessages asks CStoreMessages for the wellbore's lines, keeps their CR-LF joined text for
 * MessageText, and shows the lines joined by line feeds. A failed request goes to the message
 * service.
 */
#include "ui/messagedlg.h"

#include <QApplication>
#include <QPushButton>

#include "common/messageservice.h"
#include "common/texts.h"
#include "transfer/storemessages.h"

CMessageDlg::CMessageDlg(CStoreQuery& store, CMessageService& messages, std::string strWellUid,
                         std::string strWellboreUid, QWidget* pParent)
    : QDialog(pParent),
      m_store(store),
      m_messages(messages),
      m_strWellUid(std::move(strWellUid)),
      m_strWellboreUid(std::move(strWellboreUid)) {
  m_ui.setupUi(this);
  connect(m_ui.m_btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

CMessageDlg::~CMessageDlg() = default;

void CMessageDlg::LoadMessages() {
  // Both are cleared first, so a failed reload shows nothing instead of earlier messages.
  m_strMessageText.clear();
  m_ui.m_editMessages->clear();
  // The wait cursor covers only the blocking store call and is restored before any message box.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CResult<std::vector<std::string>> lines = CStoreMessages::Load(m_store, m_strWellUid, m_strWellboreUid);
  QApplication::restoreOverrideCursor();
  if (!lines.IsOk()) {
    m_messages.Show(CMessage::App(kText::kMessagesNotRead + lines.Status().ToString(), EMessageIcon::Warning));
    return;
  }
  m_strMessageText = CStoreMessages::JoinText(lines.Value());
  // The edit control takes line feeds; the carriage returns of the text would show as boxes.
  QStringList arrShown;
  for (const std::string& strLine : lines.Value()) arrShown << QString::fromStdString(strLine);
  m_ui.m_editMessages->setPlainText(arrShown.join('\n'));
}
