// CConnectDatabaseDlg: the Connect Database window shown at start-up. It offers the data sources
// whose entry contains "Lithovar", takes user ID and password, and connects; it ends with
// kConnected (1000) only with an open connection, which the caller then takes with
// TakeDatabase(). A failed attempt leaves no connection and keeps the input. Borrows the settings
// file and the message service (both must outlive it); owns its data source lister and, until
// taken, the connection. Run it through the dialog runner. UI thread only.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include "db/datasource.h"
#include "ui_connectdbdlg.h"

class CDynaDatabase;
class CMessageService;
class CProfile;

class CConnectDatabaseDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kConnected = 1000;
  static constexpr char kSection[] = "General";

  // Fills the list from the driver manager and the settings (see InitDialog).
  CConnectDatabaseDlg(CProfile& profile, CMessageService& messages, QWidget* pParent = nullptr);
  ~CConnectDatabaseDlg() override;

  // The open connection after kConnected; null before, after a failure, or once taken.
  std::unique_ptr<CDynaDatabase> TakeDatabase();
  // A second connection with the same login, opened right after the first while the typed
  // password is still at hand (the log's stream writes through one of its own); not opened
  // unless asked for before Connect. Null when not asked for, not yet connected, or it failed
  // (SecondProblem says why).
  void SetSecondConnectionWanted(bool bWanted) { m_bSecondWanted = bWanted; }
  std::unique_ptr<CDynaDatabase> TakeSecondDatabase();
  const CStatus& SecondProblem() const { return m_secondProblem; }
  // Called with the help topic on F1; nothing happens without one.
  void SetHelpHandler(std::function<void(const std::string&)> fnHelp) { m_fnHelp = std::move(fnHelp); }

  // Moves control values into the members (bSave) or members into the controls.
  void UpdateData(bool bSave);

  // Members, as the caller takes them after kConnected.
  std::string m_strDatabase;  // "<name> (<description>)" as listed
  std::string m_strServerType;
  std::string m_strPassword;
  std::string m_strUserId = "lithovar";
  bool m_bQuickDictionaryLoad = false;
  bool m_bBackupDatabase = true;
  std::string m_strDSN;
  bool m_bShowQuickDictionaryLoad = false;

 public slots:
  // The Connect button: checks the input, connects, ends with kConnected or explains why not.
  void OnConnect();

 protected:
  void keyPressEvent(QKeyEvent* pEvent) override;

 private:
  // Lists the offered sources, reads the settings, selects the last used entry (or the first).
  void InitDialog();

  Ui::ConnectDatabaseDlg m_ui;
  CProfile& m_profile;
  CMessageService& m_messages;
  CDataSource m_dataSource;
  std::unique_ptr<CDynaDatabase> m_pSecondDatabase;
  bool m_bSecondWanted = false;
  CStatus m_secondProblem;
  std::unique_ptr<CDynaDatabase> m_pDatabase;
  std::function<void(const std::string&)> m_fnHelp;
};
