// CStoredDataDlg: the Stored Data window. The operator picks a database well and sees what the
// transfer stored for it: its curves (ticked ones drawn as log tracks side by side, depth down,
// one depth range shared by every track, null values as gaps) and its surveys (the selected one
// drawn as a vertical section and a plan view), and exports the ticked curves (every curve when
// none is ticked) as LAS or CSV. It reads the database only and needs no store. Large curves are
// thinned for drawing (CCurveDecimator). Borrows the connection, the message service and the
// dialog runner (the export's file dialog goes through it); they must outlive it. Owns the
// curves read for the current well. Its form is res/storeddatadlg.ui. UI thread only.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "db/export/curveexporter.h"
#include "db/stored/storedwellreader.h"
#include "ui_storeddatadlg.h"

class CDialogRunner;
class CDynaDatabase;
class CMessageService;
class QChartView;
class QTreeWidgetItem;

class CStoredDataDlg : public QDialog {
  Q_OBJECT

 public:
  // Item data role of the lists and the well choice: the curve's mnemonic, the survey's ID, the
  // well's UWI (never read back from the shown text).
  static constexpr int kRoleKey = Qt::UserRole;

  CStoredDataDlg(CDynaDatabase& database, CMessageService& messages, CDialogRunner& dialogs,
                 QWidget* pParent = nullptr);
  ~CStoredDataDlg() override;

  // Lists the database's wells; a failure is shown and leaves the list empty.
  void LoadWells();
  // Makes strUWI the current well, as picking it does; false when the list does not hold it.
  bool SelectWell(const std::string& strUWI);
  std::string CurrentUWI() const;
  // Ticks or unticks a curve of the list by mnemonic (the tracks follow); false when not listed.
  bool SetCurveTicked(const std::string& strMnemonic, bool bTicked);
  std::vector<std::string> TickedCurves() const;
  // Selects a survey by ID (the trajectory views follow); false when not listed.
  bool SelectSurvey(const std::string& strID);

  // The drawn tracks, left to right, and the trajectory views (null before a survey is drawn).
  std::vector<QChartView*> Tracks() const { return m_arrTracks; }
  QChartView* SectionView() const { return m_pSectionView; }
  QChartView* PlanView() const { return m_pPlanView; }

  // Export buttons: a save dialog through the runner, then the export of TickedCurves() (every
  // curve when none is ticked); the dialog asks before replacing a file, so the export replaces.
  void OnExportLas() { Export(EExportFormat::Las); }
  void OnExportCsv() { Export(EExportFormat::Csv); }

 private:
  void OnWellChanged();
  void OnCurveItemChanged(QTreeWidgetItem* pItem, int nColumn);
  void OnSurveyChanged();
  void ListCurves();
  void ListSurveys();
  // Redraws one track per ticked curve.
  void PlotCurves();
  void PlotSurvey(const std::string& strID);
  void ClearTrajectory();
  void Export(EExportFormat eFormat);
  // The curve from the cache, reading it on first use; null (after saying why) when it fails.
  const CStoredCurve* Curve(const std::string& strMnemonic);
  void ShowFailure(const CStatus& status);

  Ui::CStoredDataDlg m_ui;
  CStoredWellReader m_reader;
  CMessageService& m_messages;
  CDialogRunner& m_dialogs;
  std::map<std::string, CStoredCurve> m_mapCurves;  // the current well's curves read so far
  std::vector<QChartView*> m_arrTracks;             // owned by the Logs page
  QChartView* m_pSectionView = nullptr;             // owned by the Trajectory page
  QChartView* m_pPlanView = nullptr;
  bool m_bFilling = false;  // lists being filled: their change signals draw nothing
};
