// CStoredDataDlg: the Stored Data window. The operator picks a database well and sees what the
// transfer stored for it: its curves with their data quality (CCurveCheck's figures), the ticked
// ones drawn as log tracks locked to one depth axis (CLogPlotView: zoom, pan, a typed depth
// range, a cursor read-out; each curve on its own or a shared track, at an automatic or fixed,
// linear or logarithmic scale), and its surveys (the selected one drawn as a 1:1 vertical section
// and a plan view beside a table of its stations); it exports the ticked curves (every curve when
// none is ticked) as LAS or CSV. It reads the database only and needs no store. Borrows the
// connection, the message service and the dialog runner (the export's file dialog goes through
// it); they must outlive it. Owns the curves read for the current well and the operator's track
// and scale choices for them. Its form is res/storeddatadlg.ui. UI thread only.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "db/export/curveexporter.h"
#include "db/stored/curvecheck.h"
#include "db/stored/storedwellreader.h"
#include "ui/viewer/scalechoice.h"
#include "ui_storeddatadlg.h"

class CDialogRunner;
class CDynaDatabase;
class CLogPlotView;
class CLogTrackView;
class CMessageService;
class CXYPlotView;
class QTreeWidgetItem;

class CStoredDataDlg : public QDialog {
  Q_OBJECT

 public:
  // Item data role of the lists and the well choice: the curve's mnemonic, the survey's ID, the
  // well's UWI (never read back from the shown text).
  static constexpr int kRoleKey = Qt::UserRole;
  // Opening a well checks every curve's quality at once while its curves hold no more samples
  // than this together; beyond it a curve is checked when it is selected or ticked.
  static constexpr size_t kGlanceSamples = 2000000;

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
  // Makes a curve of the list the selected one (its panel follows); false when not listed.
  bool SelectCurve(const std::string& strMnemonic);
  // Selects a survey by ID (the trajectory views follow); false when not listed.
  bool SelectSurvey(const std::string& strID);

  // The log tracks and their depth axis; the drawn tracks, left to right; the trajectory views
  // (null before a survey is drawn).
  CLogPlotView* Plot() const { return m_pPlot; }
  std::vector<CLogTrackView*> Tracks() const;
  CXYPlotView* SectionView() const { return m_pSectionView; }
  CXYPlotView* PlanView() const { return m_pPlanView; }

  // Export buttons: a save dialog through the runner, then the export of TickedCurves() (every
  // curve when none is ticked); the dialog asks before replacing a file, so the export replaces.
  void OnExportLas() { Export(EExportFormat::Las); }
  void OnExportCsv() { Export(EExportFormat::Csv); }

 private:
  // What the operator chose for one curve.
  struct CCurveSettings {
    int nTrack = 0;  // 0: a track of its own; curves with the same number share one
    CScaleChoice scale;
  };

  void OnWellChanged();
  void OnCurveItemChanged(QTreeWidgetItem* pItem, int nColumn);
  void OnCurrentCurveChanged();
  void OnTrackChosen(int nTrack);
  void OnScaleEntered();
  void OnShowRange();
  void OnRangeChanged();
  void OnSurveyChanged();
  void ListCurves();
  void ListSurveys();
  // Checks every curve of the list at once when they are small enough together.
  void CheckAtAGlance();
  // Redraws the tracks of the ticked curves, keeping the depth range shown where it can.
  void PlotCurves();
  void PlotSurvey(const std::string& strID);
  void ClearTrajectory();
  void Export(EExportFormat eFormat);
  // The curve from the cache, reading and checking it on first use; null (after saying why)
  // when it fails.
  const CStoredCurve* Curve(const std::string& strMnemonic);
  void ShowQuality(const std::string& strMnemonic);
  std::string CurrentCurve() const;
  QTreeWidgetItem* CurveItem(const std::string& strMnemonic) const;
  CCurveSettings& Settings(const std::string& strMnemonic);
  void ShowFailure(const CStatus& status);

  Ui::CStoredDataDlg m_ui;
  CStoredWellReader m_reader;
  CMessageService& m_messages;
  CDialogRunner& m_dialogs;
  std::map<std::string, CStoredCurve> m_mapCurves;      // the current well's curves read so far
  std::map<std::string, CCurveQuality> m_mapQuality;    // and their checks
  std::map<std::string, CCurveSettings> m_mapSettings;  // the operator's choices for them
  CLogPlotView* m_pPlot = nullptr;                      // owned by the Logs page
  CXYPlotView* m_pSectionView = nullptr;                // owned by the Trajectory page
  CXYPlotView* m_pPlanView = nullptr;
  bool m_bFilling = false;  // lists being filled: their change signals draw nothing
};
