// CMessageDlg: the Messages window: the store's messages of the ticked wellbore, one text line per
// field, for reading. Whatever the operator types into the text goes nowhere. It borrows the store
// query and the message service, which must outlive it; the caller fills it (LoadMessages) and runs
// it modally through the dialog runner. Its form is res/messagedlg.ui. UI thread only.
#pragma once

#include <QDialog>
#include <string>

#include "ui_messagedlg.h"

class CMessageService;
class CStoreQuery;

class CMessageDlg : public QDialog {
  Q_OBJECT

 public:
  CMessageDlg(CStoreQuery& store, CMessageService& messages, std::string strWellUid, std::string strWellboreUid,
              QWidget* pParent = nullptr);
  ~CMessageDlg() override;

  // Asks the store for the wellbore's messages and shows them; a failed request is reported and
  // leaves the text empty.
  void LoadMessages();
  // The text as loaded: each line ended by a carriage return and a line feed.
  const std::string& MessageText() const { return m_strMessageText; }

 private:
  Ui::CMessageDlg m_ui;
  CStoreQuery& m_store;
  CMessageService& m_messages;
  std::string m_strWellUid;
  std::string m_strWellboreUid;
  std::string m_strMessageText;
};
