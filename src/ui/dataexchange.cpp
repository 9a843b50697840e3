/*
 * Each step is two-way: while loading it writes the member into the control, while saving it reads
 * and checks the control's text into the member. The first failure is recorded by Fail, which
 * shows the message and puts the focus on the control; every step checks Failed first, so the rest
 * of the pass does nothing after it.
 */
#include "ui/dataexchange.h"

#include <QLabel>
#include <QLineEdit>
#include <optional>

#include "common/messageservice.h"
#include "common/numberrules.h"
#include "common/textutil.h"
#include "common/texts.h"

namespace {

std::string ToStd(const QString& strText) { return strText.toStdString(); }
QString ToQt(const std::string& strText) { return QString::fromStdString(strText); }

}  // namespace

// Only a line edit gets its text selected; any other control just takes the focus.
void CDataExchange::Fail(QWidget* pControl, std::string strMessage) {
  m_pFailedControl = pControl;
  m_messages.Show(CMessage::App(std::move(strMessage), EMessageIcon::Warning));
  pControl->setFocus(Qt::OtherFocusReason);
  if (auto* pEdit = qobject_cast<QLineEdit*>(pControl)) pEdit->selectAll();
}

void CDataExchange::Text(QLineEdit* pEdit, std::string& strValue) {
  if (Failed()) return;
  if (m_bSaveAndValidate)
    strValue = ToStd(pEdit->text());
  else
    pEdit->setText(ToQt(strValue));
}

void CDataExchange::Text(QLabel* pLabel, std::string& strValue) {
  if (Failed()) return;
  if (m_bSaveAndValidate)
    strValue = ToStd(pLabel->text());
  else
    pLabel->setText(ToQt(strValue));
}

void CDataExchange::Integer(QLineEdit* pEdit, int& nValue) {
  if (Failed()) return;
  if (!m_bSaveAndValidate) {
    pEdit->setText(QString::number(nValue));
    return;
  }
  // When the text does not parse, Fail is called and nValue keeps its old value.
  std::optional<int> value = CNumberRules::FieldInteger(ToStd(pEdit->text()));
  if (!value) return Fail(pEdit, kText::kEnterInteger);
  nValue = *value;
}

void CDataExchange::IntegerRange(QLineEdit* pEdit, int nValue, int nMin, int nMax) {
  if (Failed() || !m_bSaveAndValidate) return;
  // For nMin 1 and nMax 10, a stored 0 fails with %1 and %2 filled in as "1" and "10".
  if (nValue >= nMin && nValue <= nMax) return;
  std::string strMessage = kText::kEnterIntegerBetween;
  ReplaceAll(strMessage, "%1", std::to_string(nMin));
  ReplaceAll(strMessage, "%2", std::to_string(nMax));
  Fail(pEdit, std::move(strMessage));
}

void CDataExchange::Number(QLineEdit* pEdit, double& dValue) {
  if (Failed()) return;
  if (!m_bSaveAndValidate) {
    pEdit->setText(ToQt(CNumberRules::FieldText(dValue)));
    return;
  }
  std::optional<double> value = CNumberRules::FieldNumber(ToStd(pEdit->text()));
  if (!value) return Fail(pEdit, kText::kEnterNumber);
  dValue = *value;
}

void CDataExchange::NumberAtLeast(QLineEdit* pEdit, double& dValue, double dMin) {
  // Number parses into a copy, so a typed -5 with dMin 0 fails and leaves dValue at its last good
  // value; while loading, Number only shows dValue.
  double dTyped = dValue;
  Number(pEdit, dTyped);
  if (Failed() || !m_bSaveAndValidate) return;
  if (dTyped >= dMin) {
    dValue = dTyped;
    return;
  }
  std::string strMessage = kText::kEnterNumberAtLeast;
  ReplaceAll(strMessage, "%1", CNumberRules::FieldText(dMin));
  Fail(pEdit, std::move(strMessage));
}
