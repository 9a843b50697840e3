/*
 * Runs the start-up connect window. The constructor hides three controls, wires the buttons and
 * calls InitDialog, which lists the offered data sources and preselects the last one used.
 * OnConnect copies the controls into the public members, opens the connection (and a second one
 * when asked), clears the password, saves the choice and closes with kConnected. Each Take method
 * then hands its connection over once and leaves null behind.
 */
#include "db/connectdbdlg.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "common/messageservice.h"
#include "db/databaseconnector.h"
#include "common/profile.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "db/datasourceentry.h"
#include "db/dynadatabase.h"

namespace {

QString ToQt(const std::string& str) { return QString::fromStdString(str); }
std::string FromQt(const QString& str) { return str.toStdString(); }

}  // namespace

CConnectDatabaseDlg::CConnectDatabaseDlg(CProfile& profile, CMessageService& messages, QWidget* pParent)
    : QDialog(pParent), m_profile(profile), m_messages(messages) {
  m_ui.setupUi(this);
  m_ui.m_checkQuickDictionaryLoad->hide();
  m_ui.m_checkBackupDatabase->hide();
  m_ui.m_btnChangePassword->hide();  // its click does nothing in this system
  connect(m_ui.m_btnConnect, &QPushButton::clicked, this, &CConnectDatabaseDlg::OnConnect);
  connect(m_ui.m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  InitDialog();
}

CConnectDatabaseDlg::~CConnectDatabaseDlg() = default;

std::unique_ptr<CDynaDatabase> CConnectDatabaseDlg::TakeDatabase() { return std::move(m_pDatabase); }
std::unique_ptr<CDynaDatabase> CConnectDatabaseDlg::TakeSecondDatabase() { return std::move(m_pSecondDatabase); }

void CConnectDatabaseDlg::InitDialog() {
  // Centres the window on the primary screen's free area; with no screen it stays where Qt placed
  // it.
  if (QScreen* pScreen = QGuiApplication::primaryScreen())
    move(pScreen->availableGeometry().center() - rect().center());

  // Every data source whose name or description carries "Lithovar"; the list sorts itself.
  m_ui.m_listDatabases->clear();
  std::string strEntry;
  CResult<bool> more = m_dataSource.GetFirstDataSource(strEntry);
  // Stops on the first error or when the lister has no more entries; the entries found so far stay
  // listed and the error is shown once.
  for (; more.IsOk() && more.Value(); more = m_dataSource.GetNextDataSource(strEntry))
    if (CDataSourceEntry::IsOffered(strEntry)) m_ui.m_listDatabases->addItem(ToQt(strEntry));
  if (!more.IsOk()) m_messages.Show(CMessage::App(more.Status().ToString(), EMessageIcon::Error));

  m_bQuickDictionaryLoad = false;
  // Only a stored value of exactly "y" turns backup on; a missing key gives the default "y".
  m_bBackupDatabase = m_profile.GetProfileString(kSection, "Backup Database", "y") == "y";

  // The entry of the last connection (its start, any case), else the first entry.
  std::string strLast = m_profile.GetProfileString(kSection, "Database Name", "");
  if (!strLast.empty()) {
    for (int i = 0; i < m_ui.m_listDatabases->count(); ++i) {
      std::string strItem = FromQt(m_ui.m_listDatabases->item(i)->text());
      // The first row in list order whose text starts with the stored name, ignoring case, is
      // chosen, so a name that starts several entries selects the earliest.
      if (StartsWithNoCase(strItem, strLast)) {
        m_ui.m_listDatabases->setCurrentRow(i);
        break;
      }
    }
  }
  if (m_ui.m_listDatabases->currentRow() < 0 && m_ui.m_listDatabases->count() > 0)
    m_ui.m_listDatabases->setCurrentRow(0);
  // Puts the members into the controls, so the user ID shows "lithovar" until another is typed.
  UpdateData(false);
}

void CConnectDatabaseDlg::UpdateData(bool bSave) {
  if (bSave) {
    QListWidgetItem* pItem = m_ui.m_listDatabases->currentItem();
    // With no row selected the name is empty, which OnConnect refuses; password and user ID are
    // cut to their first 20 UTF-16 units.
    m_strDatabase = pItem != nullptr ? FromQt(pItem->text()) : std::string();
    m_strPassword = FromQt(m_ui.m_editPassword->text().left(20));
    m_strUserId = FromQt(m_ui.m_editUserId->text().left(20));
    m_bBackupDatabase = m_ui.m_checkBackupDatabase->isChecked();
    // The quick-load box is read only when shown, so a hidden box never changes the member.
    if (m_bShowQuickDictionaryLoad) m_bQuickDictionaryLoad = m_ui.m_checkQuickDictionaryLoad->isChecked();
    return;
  }
  m_ui.m_editPassword->setText(ToQt(m_strPassword));
  m_ui.m_editUserId->setText(ToQt(m_strUserId));
  m_ui.m_checkBackupDatabase->setChecked(m_bBackupDatabase);
  if (m_bShowQuickDictionaryLoad) m_ui.m_checkQuickDictionaryLoad->setChecked(m_bQuickDictionaryLoad);
}

void CConnectDatabaseDlg::OnConnect() {
  UpdateData(true);
  if (m_strDatabase.empty() || m_strUserId.empty() || m_strPassword.empty()) {
    m_messages.Show(CMessage::App(kText::kDbInputMissing));
    return;
  }
  std::optional<std::string> strDSN = CDataSourceEntry::DataSourceName(m_strDatabase);
  // An entry without a data source name ends the attempt with no message here.
  if (!strDSN) return;
  m_strDSN = *strDSN;
  m_strServerType = CDataSourceEntry::ServerType(m_strDatabase);

  // Connect gets a copy, so m_strPassword stays as typed for the second connection whatever
  // Connect does with its argument.
  std::string strPassword = m_strPassword;
  CDatabaseConnector::COpened opened =
      CDatabaseConnector::Connect(m_profile, m_strDSN, m_strServerType, m_strUserId, strPassword);
  switch (opened.eOutcome) {
    case CDatabaseConnector::EOutcome::Connected: {
      m_pDatabase = std::move(opened.pDatabase);
      if (m_bSecondWanted) {
        std::string strSecondPassword = m_strPassword;
        CDatabaseConnector::COpened second =
            CDatabaseConnector::Connect(m_profile, m_strDSN, m_strServerType, m_strUserId, strSecondPassword);
        m_pSecondDatabase = std::move(second.pDatabase);
        // Ok when the second one opened, else its own error, else a refusal text when its status
        // gives no reason; a failed second connection never stops the first from being returned.
        m_secondProblem = m_pSecondDatabase ? CStatus::Ok()
                          : !second.status.IsOk() ? second.status
                                                  : CStatus::Error("", kText::kDbConnectRefused);
      }
      // The connection is open: the typed password is not kept past this point.
      CDynaDatabase::ClearSecret(m_strPassword);
      m_ui.m_editPassword->clear();
      // The connection stands either way; a settings file that takes nothing is said once, with
      // its path and the reason, rather than the next start silently forgetting the choice.
      CStatus status = m_profile.WriteProfileString(kSection, "Database Name", m_strDatabase);
      // The quick-load choice is written only after the name was, so one failing settings file
      // yields one warning.
      if (status.IsOk())
        status = m_profile.WriteProfileString(kSection, "Quick Dictionary Load", m_bQuickDictionaryLoad ? "y" : "n");
      if (!status.IsOk())
        m_messages.Show(CMessage::App(kText::kDatabaseChoiceNotSaved + status.ToString(), EMessageIcon::Warning));
      done(kConnected);
      return;
    }
    // Refused and Failed clear nothing, so the user can correct the input and press Connect again.
    case CDatabaseConnector::EOutcome::Refused:
      m_messages.Show(CMessage::App(kText::kDbConnectRefused));
      return;
    case CDatabaseConnector::EOutcome::Failed:
      m_messages.Show(CMessage::App(kText::kDbConnectFailed + opened.status.Message()));
      return;
  }
}

void CConnectDatabaseDlg::keyPressEvent(QKeyEvent* pEvent) {
  // F1 is consumed even with no handler, so it never reaches QDialog; every other key keeps
  // QDialog's handling, such as Escape rejecting.
  if (pEvent->key() == Qt::Key_F1) {
    if (m_fnHelp) m_fnHelp(kText::kDbHelpTopic);
    pEvent->accept();
    return;
  }
  QDialog::keyPressEvent(pEvent);
}
