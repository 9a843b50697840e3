#include "ui/dataexchange.h"

#include <QLabel>
#include <QLineEdit>
#include <charconv>
#include <cmath>

#include "common/messageservice.h"
#include "common/textutil.h"
#include "common/texts.h"

namespace {

constexpr int kNumberPrecision = 15;

std::string_view TrimBlanks(std::string_view strText) {
  while (!strText.empty() && (strText.front() == ' ' || strText.front() == '\t'))
    strText.remove_prefix(1);
  while (!strText.empty() && (strText.back() == ' ' || strText.back() == '\t'))
    strText.remove_suffix(1);
  return strText;
}

// from_chars takes no "+"; a lone "+" before the digits is allowed, a second sign is not.
bool StripPlus(std::string_view& strText) {
  if (!strText.empty() && strText.front() == '+') {
    strText.remove_prefix(1);
    if (!strText.empty() && (strText.front() == '-' || strText.front() == '+')) return false;
  }
  return !strText.empty();
}

std::string ToStd(const QString& strText) { return strText.toStdString(); }
QString ToQt(const std::string& strText) { return QString::fromStdString(strText); }

}  // namespace

std::optional<int> CDataExchange::ParseInteger(std::string_view strText) {
  strText = TrimBlanks(strText);
  if (!StripPlus(strText)) return std::nullopt;
  int nValue = 0;
  auto [pEnd, error] = std::from_chars(strText.data(), strText.data() + strText.size(), nValue);
  if (error != std::errc() || pEnd != strText.data() + strText.size()) return std::nullopt;
  return nValue;
}

std::optional<double> CDataExchange::ParseNumber(std::string_view strText) {
  strText = TrimBlanks(strText);
  if (!StripPlus(strText)) return std::nullopt;
  double dValue = 0;
  auto [pEnd, error] = std::from_chars(strText.data(), strText.data() + strText.size(), dValue);
  if (error != std::errc() || pEnd != strText.data() + strText.size()) return std::nullopt;
  if (!std::isfinite(dValue)) return std::nullopt;  // "inf" and "nan" are not depths
  return dValue;
}

std::string CDataExchange::FormatNumber(double dValue) {
  char szBuffer[64];
  // to_chars in general form with a precision is printf's "%.*g" without the locale.
  auto [pEnd, error] = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, dValue,
                                     std::chars_format::general, kNumberPrecision);
  if (error != std::errc()) return {};
  return std::string(szBuffer, pEnd);
}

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
  std::optional<int> value = ParseInteger(ToStd(pEdit->text()));
  if (!value) return Fail(pEdit, kText::kEnterInteger);
  nValue = *value;
}

void CDataExchange::IntegerRange(QLineEdit* pEdit, int nValue, int nMin, int nMax) {
  if (Failed() || !m_bSaveAndValidate) return;
  if (nValue >= nMin && nValue <= nMax) return;
  std::string strMessage = kText::kEnterIntegerBetween;
  ReplaceAll(strMessage, "%1", std::to_string(nMin));
  ReplaceAll(strMessage, "%2", std::to_string(nMax));
  Fail(pEdit, std::move(strMessage));
}

void CDataExchange::Number(QLineEdit* pEdit, double& dValue) {
  if (Failed()) return;
  if (!m_bSaveAndValidate) {
    pEdit->setText(ToQt(FormatNumber(dValue)));
    return;
  }
  std::optional<double> value = ParseNumber(ToStd(pEdit->text()));
  if (!value) return Fail(pEdit, kText::kEnterNumber);
  dValue = *value;
}
