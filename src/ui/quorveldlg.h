// CQuorvelDlg: the program's main window. It shows what the operator types (store connection,
// update settings), the store's wells and the data to follow, and runs Connect. The store
// connection fields live in the CStoreSession it borrows (the window hands them over whenever it
// reads its controls); the work itself is done by plain classes, and the window turns their
// results into the message boxes the operator sees. Messages, modal windows and help go through
// the services it borrows; all of them, and the database connection, must outlive it. It owns the
// update timer and the transfer log. Its form is res/quorveldlg.ui.
//
// Start hands the frozen selection (m_update) to a CWellFollower, the engine quorvel-cli sync runs
// too: it holds the well's claim, the marks and the log's stream, and runs the passes; the window
// supplies the update timer, the pass thread and the status line.
//
// Threads. The window and everything it owns live on the UI thread. An update pass runs on a
// thread of its own (one at a time, started and joined by RunUpdatePass) while the UI thread
// goes on serving its event loop, in a local loop that ends when the pass ends. During a pass the
// pass thread alone uses the store session, the database connection, the settings file and the
// follower's frozen selection; the window keeps off them: the connection fields are handed to the
// session only after the pass, and Connect, Stored Data, View Messages, Load and Save Selection
// say to try again later. The pass thread touches nothing of the window but m_bStopPass (an
// atomic) and the progress it posts to the UI thread (queued); the companion notice, the marks
// shown, the log lines and the failure box all come after the pass, on the UI thread. Store
// requests outside a pass (Connect, listing a well's data) still run on the UI thread.
//
// Streaming. With a live-data endpoint in the settings file, Start also has the follower stream
// the frozen log (CLogStreamFeed) on a thread of its own into the second database connection start-up hands over
// (never the passes' connection); the passes leave the log out while it streams. The stream's
// events reach the UI thread queued: its folded lines go to the log pane and the transfer log,
// its throttled notices to the companion, and the status line says "streaming" with the time of
// the last row. Stop and closing stop the stream (what it wrote stays); a refused session is a log
// line with the reason, and the passes poll the log again.
#pragma once

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <optional>
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "common/status.h"
#include "transfer/passgate.h"
#include "transfer/wellfollower.h"
#include "ui/passfailurebox.h"
#include "transfer/updateobject.h"
#include "transfer/updatepass.h"
#include "witsml/storeanswer.h"
#include "ui_quorveldlg.h"
#include "witsml/datatreenode.h"

class CDialogRunner;
class CDynaDatabase;
class CHelpLauncher;
class CMessageService;
class CProfile;
class CResponseDocument;
class CStoreSession;
class CTransferLog;
class CUpdateTimer;
class CWellObj;
class QFileDialog;
class QTimer;
class QTreeWidgetItem;
struct CDataTreeNode;
struct CConnectOutcome;

class CQuorvelDlg : public QDialog {
  Q_OBJECT

 public:
  CQuorvelDlg(CStoreSession& session, CMessageService& messages, CDialogRunner& dialogs,
              CHelpLauncher& help, QWidget* pParent = nullptr);
  ~CQuorvelDlg() override;

  // Field exchange, in the window's fixed order. Loading (false) shows the members in the
  // controls and always succeeds. Saving (true) reads the controls into the members; it fails at
  // the first control that does not validate, after showing its message and focusing it, and
  // the members exchanged before that control keep their new values.
  bool DoDataExchange(bool bSaveAndValidate);

  // Sends m_strRequest to the store with the server, user id and password typed in the window
  // and leaves the result text in the session (empty after any failure). An HTTP failure is
  // shown as "HTTP file error" with its status text and the reason in words; failures below HTTP
  // go to the transport log.
  // A field that does not validate is reported and does not stop the request.
  CStoreAnswer PostToStore();
  // The last answer as a document (an empty one when it is not XML).
  CResponseDocument LoadResponseDocument() const;

  // The UWI of the database well chosen at the last Start.
  std::string GetSelectedUWI() const { return m_strSelectedUWI; }
  // The open database connection (not owned); set by start-up before the window runs.
  void SetDatabase(CDynaDatabase* pDatabase) { m_pDatabase = pDatabase; }
  // The settings file service (not owned) where each store well keeps its update settings; set
  // by start-up before the window runs. Without one, wells show the default settings.
  void SetProfile(CProfile* pProfile) { m_pProfile = pProfile; }
  // How a pass tells the companion application about new data; set by start-up. Without one no
  // notice is sent.
  void SetCompanionNotifier(CUpdatePass::FNotifier notify) { m_notify = std::move(notify); }
  // The second database connection the log's stream writes through (owned from now on); set by
  // start-up when the settings name a live-data endpoint. Without one, Start says why the log is
  // polled.
  void SetStreamDatabase(std::unique_ptr<CDynaDatabase> pDatabase);
  // That connection; null without one.
  const CDynaDatabase* StreamDatabase() const { return m_pStreamDatabase.get(); }
  // Whether the frozen log comes by the stream now (the passes leave it out).
  bool IsStreaming() const { return m_pFollower != nullptr && m_pFollower->IsStreaming(); }

  // One pass of the update cycle for m_update into the well of GetSelectedUWI(), run by the plain
  // CUpdatePass (well lookup, wellbore, rig, trajectories, log) on the pass thread while the
  // window's events go on being served, its progress in the status line; then, on the UI thread,
  // the companion notice, the advanced marks into the fields, the pass into the log pane and the
  // transfer log (at the time it started) and the status line, and only then its failures, all
  // in one box. Stop during the pass ends it at its next page. Returns the pass's report (an
  // empty one, doing nothing, when a pass is running already). Needs the database and the
  // settings file.
  CPassReport RunUpdatePass();
  // Whether a pass is running on the pass thread now.
  bool IsPassRunning() const { return m_bPassRunning; }

  // Command handlers, public so that start-up and tests reach them as the operator does.
  // Connect: version check, capabilities, wells, well tree. A rejected version leaves the
  // previous wells and tree in place; one box says why (a refused user ID or password included).
  void OnConnect();
  // Exit: closes the window only when every field validates.
  void OnOK();
  // F1 anywhere in the window: the help file at its default topic.
  void OnHelp();
  void OnAbout();
  // View Messages: the Messages window for the ticked first wellbore of the current well, after
  // the selection checks (which report why it does not open).
  void OnViewMessages();
  // Start/Stop: Start asks for the database well (Select Well), checks and freezes the selection,
  // writes "BHA", arms the timer and runs the first pass at once; an interval outside 1 to 1000
  // refuses Start with the field's message before anything else, and a store well that cannot be
  // followed (no uid) with its message, also written to the transfer log, before Select Well
  // opens. Without a current well (none selected, or forgotten by a second Connect) it says "No
  // Well Selected". Stop disarms the timer; during a pass it asks the pass to end at its next
  // page, and the button reads "Stopping..." (disabled) until it has, the well's claim kept till
  // then.
  void OnStartStop();
  // The update timer's handler: a tick of kUpdateTimerId runs one pass, or, while a pass is still
  // running (a message box of it is open), one pass right after it; a pass's failure box that is
  // still open is closed for it. Other ids are ignored.
  void OnTimer(int nTimerId);
  // Save Selection / Load Selection: the ticks under the first wellbore to and from a selection
  // file chosen in a file window. A file that cannot be written or read is reported with the
  // reason; a save without a ticked first wellbore writes nothing and says nothing.
  void OnSaveSelection();
  void OnLoadSelection();

  static constexpr int kUpdateTimerId = 123;
  // Whether the update cycle runs (the Start/Stop button then reads "Stop").
  bool IsRunning() const { return m_eCycle == ECycle::Running; }
  // The update timer; the window owns it. Tests hand in one they tick themselves.
  void SetUpdateTimer(std::unique_ptr<CUpdateTimer> pTimer);
  // Where pass reports are appended besides the log pane; set by start-up. Without one the
  // passes are shown in the pane only.
  void SetTransferLog(std::unique_ptr<CTransferLog> pLog);
  // Data > Stored Data: the Stored Data window on the database, at the well chosen at the last
  // Start when there is one.
  void OnStoredData();
  // Selection change in the well tree: a well's top-level item makes that well current, reads
  // its update settings into the fields and lists its data; any other item does nothing. A uid
  // that cannot name a settings section is reported and the fields show the defaults.
  void OnWellSelChanged();

  // The current well's data into the data tree (nothing without a current well): one store
  // request for the wellbores and three per wellbore; failed requests add nothing.
  void ListWellData();
  // Freezes the ticks of the data tree into m_update; false when the selection may not be used
  // (see CSelectionRules for the messages). Ticks do not propagate between items.
  bool CheckSelection();
  // The data tree as plain data (identity from each item's data roles); an empty well node when
  // the tree is empty.
  CDataTreeNode ReadDataTree() const;

  // Item data roles of the trees: what each item is, never read back from its text.
  static constexpr int kRoleKind = Qt::UserRole;
  static constexpr int kRoleUid = Qt::UserRole + 1;
  static constexpr int kRoleMnemonic = Qt::UserRole + 2;
  static constexpr int kRoleName = Qt::UserRole + 3;
  static constexpr int kRoleWellIndex = Qt::UserRole + 4;  // well tree: index into the store's wells
  // Update settings and marks.
  int m_nUpdateInterval = 5;  // minutes between passes, 1 to 1000
  double m_dMaxLogFetched = -1.0;
  double m_dMaxSurveyFetched = -1.0;
  double m_dDataLagDepth = 20.0;
  // The selected well's description, held in the hidden static text.
  std::string m_strWellInfo;
  std::string m_strVersion;   // the store's version list from the last Connect
  std::string m_strRequest;   // operation element of the next store request
  std::string m_strSelectedWellItem;
  std::string m_strSelectedUWI;
  // The store's wells in answer order; owned by the session, replaced by Connect.
  const std::vector<CWellObj>& m_arrWells;
  // The well selected in the well tree (points into m_arrWells), or none.
  const CWellObj* m_pCurrentWell = nullptr;
  CDynaDatabase* m_pDatabase = nullptr;
  // The update selection, rebuilt by CheckSelection only.
  CUpdateObject m_update;

 protected:
  // Enter in a field never closes the window (it would end a running transfer).
  void keyPressEvent(QKeyEvent* pEvent) override;
  // Escape and the close box (which ends here too): while a transfer runs they ask first, and
  // closing stops the cycle. During a pass the window closes once the pass has ended at its next
  // page.
  void reject() override;

 private:
  void OnInitDialog();
  // The Server, User ID and Password fields into the session (the server read as an address).
  void HandFieldsToSession();
  // Shows the HTTP failure of an answer the way every store request reports it.
  void ReportHttpFailure(const CStoreAnswer& answer);
  void FillDataObjectList();
  void FillWellTree();
  void ReadWellSettings(const CWellObj& well);
  void FillDataTree(const CDataTreeNode& wellItem);
  static void AddDataItem(QTreeWidgetItem* pParent, const CDataTreeNode& node);
  static CDataTreeNode ReadDataItem(const QTreeWidgetItem* pItem);
  void ShowConnectOutcome(const CConnectOutcome& outcome);

  Ui::CQuorvelDlg m_ui;
  CStoreSession& m_session;
  CMessageService& m_messages;
  CDialogRunner& m_dialogs;
  CHelpLauncher& m_help;
  CProfile* m_pProfile = nullptr;
  // Whether the Server field read last is a store address, and if not why.
  CStatus m_serverField;
  CUpdatePass::FNotifier m_notify;
  // The steps' shared set-up: false (after saying so) without a database or settings file.
  bool CanImport();
  // The marks of m_update into the fields and controls.
  void ShowMarks();

  // ---- The update cycle ----
  // The interval field alone, validated with its own message; false when Start must refuse.
  bool CheckIntervalField();
  void StartCycle();
  // Disarms the cycle; during a pass the rest (the claim let go, the controls, "Stopped") waits
  // for EndCycle after the pass.
  void StopCycle();
  void EndCycle();
  // The pass on the pass thread, served by a local event loop until it ends. bNoticeWanted: the
  // pass asked for the companion notice, which the UI thread sends.
  CPassReport RunPassOffThread(bool& bNoticeWanted);
  void ShowPassProgress(const CPassProgress& progress);
  // True (after saying so) while a pass holds the store session and the database.
  bool RefuseDuringPass();
  // Closes the window with nResult now, or, during a pass, asks it to stop and closes after it.
  void CloseWhenPassEnds(int nResult);
  // The nine controls that could change the frozen selection, disabled while running.
  void EnableSelectionControls(bool bEnable);
  // Runs a pass through the gate, and once more for a tick that fell due during it.
  void RunGatedPasses();
  // The pass's lines, stamped with the time it started, into the log pane and the log file.
  void RecordPass(const CPassReport& report, std::chrono::system_clock::time_point started);
  // A Start refused after it was asked for: the reason in a box and as a line of the log.
  void RefuseStart(const std::string& strWhy);
  void AddLogLines(const std::vector<std::string>& arrLines);
  void ShowStatus();
  // While running: asks whether to stop and close; true when the window may close.
  bool ConfirmClose();

  // ---- Selection file ----
  // The file window of Save or Load Selection, run through the dialog runner; "" when cancelled.
  std::string ChooseSelectionFile(bool bSave);
  static void ApplyTicks(QTreeWidgetItem* pItem, const CDataTreeNode& node);

  std::unique_ptr<CUpdateTimer> m_pTimer;
  CPassGate m_gate;
  CPassFailureBox m_failureBox;
  // The followed well while running (its claim, so quorvel-cli sync and another window on the
  // same settings file keep off it; the frozen selection with its marks; the log's stream); the
  // window supplies the timer, the pass thread and the status line.
  std::unique_ptr<CDynaDatabase> m_pStreamDatabase;  // the stream's connection, outlives m_pFollower
  std::unique_ptr<CWellFollower> m_pFollower;
  std::unique_ptr<CTransferLog> m_pTransferLog;
  bool m_bLogFileFailed = false;  // the log file's failure is shown once, not after every pass
  // ---- The log's stream (see the header comment) ----
  // Starts the frozen log's stream when the settings name an endpoint; a refusal is a log line.
  void StartStream();
  // Stops it and logs its last lines; nothing without one.
  void StopStream();
  // The stream's events since the last look into the pane, the log file and the companion notice.
  void TakeStreamNews();
  // The news lines into the pane and the log file, the notice to the companion.
  void ShowStreamNews(const CLogStreamFeed::CNews& news);
  QTimer* m_pStreamTimer = nullptr;  // while streaming: a quiet minute's line, an owed notice
  QDateTime m_timeLastPass;
  QDateTime m_timeNextDue;
  // ---- The pass thread (see the header comment) ----
  bool m_bPassRunning = false;
  // The update cycle's state; the Start/Stop button's caption shows it, never the other way round.
  enum class ECycle { Stopped, Running, Stopping };
  ECycle m_eCycle = ECycle::Stopped;
  std::atomic<bool> m_bStopPass{false};  // read by the pass thread between pages
  std::string m_strPassProgress;         // the running pass's latest progress, for the status line
  std::optional<int> m_closeAfterPass;   // the window's result once the running pass has ended
};
