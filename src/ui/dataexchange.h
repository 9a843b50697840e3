// CDataExchange: one pass of field exchange between a window's controls and its members, in the
// order the window calls it. Loading shows the members in the controls; saving reads and
// validates the controls into the members and stops at the first control that fails: its
// message is shown, it gets the focus with its text selected, and the members exchanged before
// it keep their new values. Borrows the message service. UI thread only.
#pragma once

#include <string>

class CMessageService;
class QLabel;
class QLineEdit;
class QWidget;

class CDataExchange {
 public:
  CDataExchange(bool bSaveAndValidate, CMessageService& messages)
      : m_bSaveAndValidate(bSaveAndValidate), m_messages(messages) {}

  // True once a control failed; every later call then does nothing.
  bool Failed() const { return m_pFailedControl != nullptr; }

  void Text(QLineEdit* pEdit, std::string& strValue);
  void Text(QLabel* pLabel, std::string& strValue);
  // "Enter an integer." when the text is not a whole number that fits (CNumberRules::FieldInteger).
  void Integer(QLineEdit* pEdit, int& nValue);
  // Checks a value already stored by Integer: "Enter an integer between %1 and %2.".
  void IntegerRange(QLineEdit* pEdit, int nValue, int nMin, int nMax);
  // Shown as "%.*g" at precision 15; "Enter a number." when the text is not a finite number
  // (CNumberRules::FieldText and FieldNumber).
  void Number(QLineEdit* pEdit, double& dValue);
  // Number, refusing a value below dMin with "Enter a number not less than %1."; a refused value
  // is not stored, so the member keeps its last good one.
  void NumberAtLeast(QLineEdit* pEdit, double& dValue, double dMin);

 private:
  void Fail(QWidget* pControl, std::string strMessage);

  bool m_bSaveAndValidate;
  CMessageService& m_messages;
  QWidget* m_pFailedControl = nullptr;
};
