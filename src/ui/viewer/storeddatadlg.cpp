/*
 * The Stored Data window. It lists the wells, the chosen well's curves and surveys, plots the
 * ticked curves as log tracks and a chosen survey as section and plan views with a station table,
 * and exports the ticked curves. Curves are read on demand through Curve(), which caches each
 * curve and its quality check by mnemonic. Per-curve track and scale settings live in
 * m_mapSettings, and every well change rebuilds them. m_bFilling is raised while code fills lists
 * or fields so the change signals this fires are ignored. Every change of ticks, track or scale
 * rebuilds all tracks through PlotCurves.
 */
#include "ui/viewer/storeddatadlg.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "common/messageservice.h"
#include "db/dynadatabase.h"
#include "ui/dialogrunner.h"
#include "ui/viewer/logplotview.h"
#include "ui/viewer/niceticks.h"
#include "ui/viewer/trajectoryprojection.h"
#include "ui/viewer/xyplotview.h"

namespace {

// The columns of the curve list in order; each enumerator is its column's index.
enum ECurveColumn { kColCurve, kColUnit, kColSamples, kColTop, kColBottom, kColNull, kColQuality };

// The colours curves take in turn, told apart also by readers with the common colour blindnesses.
const QColor kCurveColours[] = {QColor(0, 114, 178), QColor(213, 94, 0), QColor(0, 158, 115),
                                QColor(204, 121, 167), QColor(86, 180, 233), QColor(230, 159, 0)};

// The survey tables keep lengths in metres and angles in degrees (the transfer converts them).
const char* const kStationColumns[] = {"MD (m)", "Inc (°)", "Azi (°)", "TVD (m)", "North (m)", "East (m)", "VS (m)"};

// General format to ten significant digits, so 1234.5 shows as 1234.5 without padding zeros.
QString Number(double dValue) { return QString::number(dValue, 'g', 10); }

// A NaN station value shows as an empty cell; the others get two decimals.
QString Station(double dValue) { return std::isnan(dValue) ? QString() : QString::number(dValue, 'f', 2); }

// The quality column: OK, or the rules a curve breaks.
QString QualitySummary(const CCurveQuality& quality) {
  std::vector<std::string> arrFailures = quality.Failures();
  if (arrFailures.empty()) return "OK";
  QString strText;
  for (const std::string& strFailure : arrFailures)
    strText += (strText.isEmpty() ? "" : "; ") + QString::fromStdString(strFailure);
  return strText;
}

// The panel's account of one curve's quality.
QString QualityDetails(const CCurveQuality& quality, const std::string& strDepthUnit) {
  // A leading space makes the unit read "100 m"; with no depth unit nothing is added.
  QString strUnit = strDepthUnit.empty() ? QString() : " " + QString::fromStdString(strDepthUnit);
  // NullShare is a share, so 0.05 prints as "5.0 % null".
  QString strText = QString("%1 samples, %2 % null").arg(quality.nSamples).arg(quality.NullShare() * 100.0, 0, 'f', 1);
  if (quality.nSamples > 0)
    strText += QString(", %1 to %2%3").arg(Number(quality.dTop), Number(quality.dBottom), strUnit);
  if (quality.dMedianStep > 0.0) strText += QString(", step %1%2").arg(Number(quality.dMedianStep), strUnit);
  strText += ".";
  if (!quality.arrGaps.empty()) {
    strText += QString("\n%1 gap%2:").arg(quality.arrGaps.size()).arg(quality.arrGaps.size() == 1 ? "" : "s");
    // At most eight gaps are listed; with 11 gaps, eight are listed and " and 3 more" follows.
    const size_t kListed = 8;
    for (size_t i = 0; i < std::min(quality.arrGaps.size(), kListed); ++i)
      strText += QString(" %1–%2 (%3 steps)%4")
                     .arg(Number(quality.arrGaps[i].dFrom), Number(quality.arrGaps[i].dTo))
                     .arg(quality.arrGaps[i].dSteps, 0, 'f', 0)
                     .arg(i + 1 < quality.arrGaps.size() ? ";" : "");
    if (quality.arrGaps.size() > kListed) strText += QString(" and %1 more").arg(quality.arrGaps.size() - kListed);
  }
  // The gaps are listed above, one by one.
  for (const std::string& strFailure : quality.Failures(CCurveQuality::EGapLine::Left))
    strText += "\n" + QString::fromStdString(strFailure) + ".";
  return strText;
}

}  // namespace

CStoredDataDlg::CStoredDataDlg(CDynaDatabase& database, CMessageService& messages, CDialogRunner& dialogs,
                               QWidget* pParent)
    : QDialog(pParent), m_reader(database), m_messages(messages), m_dialogs(dialogs) {
  m_ui.setupUi(this);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  // With stretch 0 and 1, extra width goes to the plot pane and not to the lists.
  m_ui.m_splitter->setStretchFactor(0, 0);
  m_ui.m_splitter->setStretchFactor(1, 1);
  m_ui.m_splitter->setSizes({420, 780});
  // The plot view is built here, not in the form, and gets an object name so it can be found by
  // name.
  m_pPlot = new CLogPlotView;
  m_pPlot->setObjectName("m_plotLogs");
  m_ui.m_layoutTracks->addWidget(m_pPlot);
  m_ui.m_tableStations->setColumnCount(static_cast<int>(std::size(kStationColumns)));
  QStringList listHeaders;
  for (const char* pszColumn : kStationColumns) listHeaders.append(QString::fromUtf8(pszColumn));
  m_ui.m_tableStations->setHorizontalHeaderLabels(listHeaders);
  m_ui.m_tableStations->verticalHeader()->hide();
  // Rows are the font's height plus 6 pixels.
  m_ui.m_tableStations->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  m_ui.m_splitterTrajectory->setStretchFactor(0, 3);
  m_ui.m_splitterTrajectory->setStretchFactor(1, 1);
  m_ui.m_splitterTrajectory->setSizes({480, 200});
  m_ui.m_groupCurve->setEnabled(false);
  connect(m_ui.m_comboWell, &QComboBox::currentIndexChanged, this, &CStoredDataDlg::OnWellChanged);
  connect(m_ui.m_treeCurves, &QTreeWidget::itemChanged, this, &CStoredDataDlg::OnCurveItemChanged);
  connect(m_ui.m_treeCurves, &QTreeWidget::currentItemChanged, this, &CStoredDataDlg::OnCurrentCurveChanged);
  connect(m_ui.m_spinTrack, &QSpinBox::valueChanged, this, &CStoredDataDlg::OnTrackChosen);
  connect(m_ui.m_editScale, &QLineEdit::returnPressed, this, &CStoredDataDlg::OnScaleEntered);
  connect(m_ui.m_treeSurveys, &QTreeWidget::itemSelectionChanged, this, &CStoredDataDlg::OnSurveyChanged);
  connect(m_ui.m_btnShowRange, &QPushButton::clicked, this, &CStoredDataDlg::OnShowRange);
  connect(m_ui.m_editTop, &QLineEdit::returnPressed, this, &CStoredDataDlg::OnShowRange);
  connect(m_ui.m_editBottom, &QLineEdit::returnPressed, this, &CStoredDataDlg::OnShowRange);
  // "Whole well" goes straight to the plot; the RangeChanged it emits then refreshes the range
  // fields through OnRangeChanged.
  connect(m_ui.m_btnWholeWell, &QPushButton::clicked, m_pPlot, &CLogPlotView::ShowAll);
  connect(m_pPlot, &CLogPlotView::RangeChanged, this, &CStoredDataDlg::OnRangeChanged);
  // Without a cursor the read-out says how to move about; the last reading stays while the mouse
  // is briefly off the tracks.
  connect(m_pPlot, &CLogPlotView::CursorMoved, this, [this, strHint = m_ui.m_labelReadout->text()] {
    QString strText = m_pPlot->ReadoutText();
    if (!strText.isEmpty()) m_ui.m_labelReadout->setText(strText);
    else if (m_pPlot->Tracks().empty()) m_ui.m_labelReadout->setText(strHint);
  });
  connect(m_ui.m_btnExportLas, &QPushButton::clicked, this, &CStoredDataDlg::OnExportLas);
  connect(m_ui.m_btnExportCsv, &QPushButton::clicked, this, &CStoredDataDlg::OnExportCsv);
  connect(m_ui.m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // The wells are loaded last, after every connection, so the first OnWellChanged finds everything
  // wired.
  LoadWells();
}

CStoredDataDlg::~CStoredDataDlg() = default;

void CStoredDataDlg::ShowFailure(const CStatus& status) {
  // Failures are shown as application warnings, and the window carries on.
  m_messages.Show(CMessage::App(status.ToString(), EMessageIcon::Warning));
}

void CStoredDataDlg::LoadWells() {
  // Clearing the combo emits currentIndexChanged; the flag makes OnWellChanged ignore it.
  m_bFilling = true;
  m_ui.m_comboWell->clear();
  m_bFilling = false;
  CResult<std::vector<CStoredWellEntry>> wells = m_reader.ListWells();
  // When listing the wells fails, OnWellChanged still runs, emptying the lists and the plot for
  // "no well".
  if (!wells.IsOk()) {
    ShowFailure(wells.Status());
    OnWellChanged();
    return;
  }
  m_bFilling = true;
  // The UWI is stored as the item's data; CurrentUWI and SelectWell use it, while the text shows
  // the name and the UWI.
  for (const CStoredWellEntry& well : wells.Value())
    m_ui.m_comboWell->addItem(QString::fromStdString(well.strName + "  (" + well.strUWI + ")"),
                              QString::fromStdString(well.strUWI));
  m_bFilling = false;
  // Items added with the flag up emit nothing that counts, so this single call loads the first
  // well.
  OnWellChanged();
}

bool CStoredDataDlg::SelectWell(const std::string& strUWI) {
  int nIndex = m_ui.m_comboWell->findData(QString::fromStdString(strUWI));
  if (nIndex < 0) return false;
  // The index is set only when it changes; the signal this emits then runs OnWellChanged.
  if (nIndex != m_ui.m_comboWell->currentIndex()) m_ui.m_comboWell->setCurrentIndex(nIndex);
  return true;
}

std::string CStoredDataDlg::CurrentUWI() const { return m_ui.m_comboWell->currentData().toString().toStdString(); }

void CStoredDataDlg::OnWellChanged() {
  if (m_bFilling) return;
  // The cached curves, their quality and their settings belong to the previous well; ListCurves
  // refills the settings.
  m_mapCurves.clear();
  m_mapQuality.clear();
  m_mapSettings.clear();
  ListCurves();
  ListSurveys();
  // Runs before the curve panel and the plot are filled, so small wells already show their
  // quality.
  CheckAtAGlance();
  OnCurrentCurveChanged();
  // ListCurves left every curve unticked, so this empties the tracks.
  PlotCurves();
  ClearTrajectory();
}

void CStoredDataDlg::ListCurves() {
  // The flag stops the itemChanged signals from adding and checking items from replotting once per
  // item.
  m_bFilling = true;
  m_ui.m_treeCurves->clear();
  std::string strUWI = CurrentUWI();
  if (!strUWI.empty()) {
    CResult<std::vector<CStoredCurveInfo>> curves = m_reader.ListCurves(strUWI);
    if (!curves.IsOk()) ShowFailure(curves.Status());
    // When the listing fails, the loop runs over an empty list, so the tree stays empty but its
    // columns are still resized.
    for (const CStoredCurveInfo& info : curves.IsOk() ? curves.Value() : std::vector<CStoredCurveInfo>{}) {
      auto* pItem = new QTreeWidgetItem(m_ui.m_treeCurves);
      pItem->setText(kColCurve, QString::fromStdString(info.strMnemonic));
      // The mnemonic is also stored under kRoleKey, and every lookup uses that role rather than
      // the shown text.
      pItem->setData(kColCurve, kRoleKey, QString::fromStdString(info.strMnemonic));
      pItem->setCheckState(kColCurve, Qt::Unchecked);
      pItem->setText(kColUnit, QString::fromStdString(info.strUnits));
      pItem->setText(kColSamples, QString::number(static_cast<qulonglong>(info.nSampleCount)));
      pItem->setText(kColTop, info.nSampleCount > 0 ? Number(info.dTopDepth) : QString());
      pItem->setText(kColBottom, info.nSampleCount > 0 ? Number(info.dBottomDepth) : QString());
      pItem->setText(kColNull, info.bHasNullValue ? Number(info.dNullValue) : QString());
      for (int nColumn : {kColSamples, kColTop, kColBottom, kColNull})
        pItem->setTextAlignment(nColumn, Qt::AlignRight | Qt::AlignVCenter);
      // Each curve starts with the scale its unit suggests: logarithmic for resistivity units,
      // automatic linear otherwise.
      m_mapSettings[info.strMnemonic].scale = CScaleChoice::ForUnit(info.strUnits);
    }
  }
  for (int nColumn = 0; nColumn < m_ui.m_treeCurves->columnCount(); ++nColumn)
    m_ui.m_treeCurves->resizeColumnToContents(nColumn);
  m_bFilling = false;
}

void CStoredDataDlg::CheckAtAGlance() {
  size_t nTotal = 0;
  for (int i = 0; i < m_ui.m_treeCurves->topLevelItemCount(); ++i)
    nTotal += m_ui.m_treeCurves->topLevelItem(i)->text(kColSamples).toULongLong();
  // When all curves together exceed kGlanceSamples, nothing is read up front; each curve is read
  // when selected or ticked.
  if (nTotal > kGlanceSamples) return;
  for (int i = 0; i < m_ui.m_treeCurves->topLevelItemCount(); ++i)
    Curve(m_ui.m_treeCurves->topLevelItem(i)->data(kColCurve, kRoleKey).toString().toStdString());
  m_ui.m_treeCurves->resizeColumnToContents(kColQuality);
}

void CStoredDataDlg::ListSurveys() {
  m_bFilling = true;
  m_ui.m_treeSurveys->clear();
  std::string strUWI = CurrentUWI();
  if (!strUWI.empty()) {
    CResult<std::vector<CStoredSurveyInfo>> surveys = m_reader.ListSurveys(strUWI);
    if (!surveys.IsOk()) ShowFailure(surveys.Status());
    for (const CStoredSurveyInfo& info : surveys.IsOk() ? surveys.Value() : std::vector<CStoredSurveyInfo>{}) {
      auto* pItem = new QTreeWidgetItem(m_ui.m_treeSurveys);
      pItem->setText(0, QString::fromStdString(info.strID));
      pItem->setData(0, kRoleKey, QString::fromStdString(info.strID));
      pItem->setText(1, QString::number(static_cast<qulonglong>(info.nStationCount)));
      // Survey columns by plain index: ID, station count, top depth, bottom depth.
      pItem->setText(2, info.nStationCount > 0 ? Number(info.dTopDepth) : QString());
      pItem->setText(3, info.nStationCount > 0 ? Number(info.dBottomDepth) : QString());
    }
  }
  for (int nColumn = 0; nColumn < m_ui.m_treeSurveys->columnCount(); ++nColumn)
    m_ui.m_treeSurveys->resizeColumnToContents(nColumn);
  m_bFilling = false;
}

QTreeWidgetItem* CStoredDataDlg::CurveItem(const std::string& strMnemonic) const {
  for (int i = 0; i < m_ui.m_treeCurves->topLevelItemCount(); ++i) {
    QTreeWidgetItem* pItem = m_ui.m_treeCurves->topLevelItem(i);
    // A linear scan by key; the first item with the mnemonic wins.
    if (pItem->data(kColCurve, kRoleKey).toString().toStdString() == strMnemonic) return pItem;
  }
  return nullptr;
}

bool CStoredDataDlg::SetCurveTicked(const std::string& strMnemonic, bool bTicked) {
  QTreeWidgetItem* pItem = CurveItem(strMnemonic);
  if (pItem == nullptr) return false;
  // setCheckState emits itemChanged, so ticking from code replots through OnCurveItemChanged just
  // as a click does.
  pItem->setCheckState(kColCurve, bTicked ? Qt::Checked : Qt::Unchecked);
  return true;
}

std::vector<std::string> CStoredDataDlg::TickedCurves() const {
  std::vector<std::string> arrTicked;
  for (int i = 0; i < m_ui.m_treeCurves->topLevelItemCount(); ++i) {
    QTreeWidgetItem* pItem = m_ui.m_treeCurves->topLevelItem(i);
    if (pItem->checkState(kColCurve) == Qt::Checked)
      arrTicked.push_back(pItem->data(kColCurve, kRoleKey).toString().toStdString());
  }
  return arrTicked;
}

bool CStoredDataDlg::SelectCurve(const std::string& strMnemonic) {
  QTreeWidgetItem* pItem = CurveItem(strMnemonic);
  if (pItem == nullptr) return false;
  // Making the item current fires currentItemChanged, which fills the curve panel through
  // OnCurrentCurveChanged.
  m_ui.m_treeCurves->setCurrentItem(pItem);
  return true;
}

std::string CStoredDataDlg::CurrentCurve() const {
  QTreeWidgetItem* pItem = m_ui.m_treeCurves->currentItem();
  return pItem == nullptr ? std::string() : pItem->data(kColCurve, kRoleKey).toString().toStdString();
}

bool CStoredDataDlg::SelectSurvey(const std::string& strID) {
  for (int i = 0; i < m_ui.m_treeSurveys->topLevelItemCount(); ++i) {
    QTreeWidgetItem* pItem = m_ui.m_treeSurveys->topLevelItem(i);
    if (pItem->data(0, kRoleKey).toString().toStdString() != strID) continue;
    m_ui.m_treeSurveys->setCurrentItem(pItem);
    return true;
  }
  return false;
}

std::vector<CLogTrackView*> CStoredDataDlg::Tracks() const { return m_pPlot->Tracks(); }

CStoredDataDlg::CCurveSettings& CStoredDataDlg::Settings(const std::string& strMnemonic) {
  // An unknown mnemonic gets default settings inserted, including the empty mnemonic when no curve
  // is current.
  return m_mapSettings[strMnemonic];
}

void CStoredDataDlg::OnCurveItemChanged(QTreeWidgetItem*, int nColumn) {
  // Only the check column matters; other columns' changes, such as the Quality text Curve()
  // writes, are ignored.
  if (m_bFilling || nColumn != kColCurve) return;
  PlotCurves();
}

void CStoredDataDlg::OnCurrentCurveChanged() {
  if (m_bFilling) return;
  std::string strMnemonic = CurrentCurve();
  // The panel is disabled when no curve is current, and its title names the curve otherwise.
  m_ui.m_groupCurve->setEnabled(!strMnemonic.empty());
  m_ui.m_groupCurve->setTitle(strMnemonic.empty() ? "Selected curve" : "Curve " + QString::fromStdString(strMnemonic));
  const CCurveSettings& settings = Settings(strMnemonic);
  // Filling the spin box and the scale field must not count as the operator's edits, which would
  // write settings back and replot.
  m_bFilling = true;
  m_ui.m_spinTrack->setValue(settings.nTrack);
  m_ui.m_editScale->setText(strMnemonic.empty() ? QString() : QString::fromStdString(settings.scale.Text()));
  m_bFilling = false;
  // Reading the curve here caches its quality for ShowQuality just below.
  if (!strMnemonic.empty()) Curve(strMnemonic);
  ShowQuality(strMnemonic);
}

void CStoredDataDlg::ShowQuality(const std::string& strMnemonic) {
  auto it = m_mapQuality.find(strMnemonic);
  auto itCurve = m_mapCurves.find(strMnemonic);
  // The panel stays empty unless both the curve and its quality are cached, as after a failed
  // read.
  m_ui.m_labelQuality->setText(it == m_mapQuality.end() || itCurve == m_mapCurves.end()
                                   ? QString()
                                   : QualityDetails(it->second, itCurve->second.info.strDepthUnits));
}

void CStoredDataDlg::OnTrackChosen(int nTrack) {
  std::string strMnemonic = CurrentCurve();
  // Spin changes made while filling, or with no current curve, are ignored.
  if (m_bFilling || strMnemonic.empty()) return;
  Settings(strMnemonic).nTrack = nTrack;
  PlotCurves();
}

void CStoredDataDlg::OnScaleEntered() {
  std::string strMnemonic = CurrentCurve();
  if (m_bFilling || strMnemonic.empty()) return;
  CResult<CScaleChoice> choice = CScaleChoice::Parse(m_ui.m_editScale->text().toStdString());
  if (!choice.IsOk()) {
    ShowFailure(choice.Status());
    return;
  }
  Settings(strMnemonic).scale = choice.Value();
  // The field is rewritten in the normal form, so "LOG  0.2 2000" becomes "log 0.2 2000".
  m_ui.m_editScale->setText(QString::fromStdString(choice.Value().Text()));
  PlotCurves();
}

void CStoredDataDlg::OnShowRange() {
  bool bTop = false, bBottom = false;
  double dTop = m_ui.m_editTop->text().trimmed().toDouble(&bTop);
  double dBottom = m_ui.m_editBottom->text().trimmed().toDouble(&bBottom);
  // An empty or non-numeric field gives this error without touching the plot.
  CStatus status = !bTop || !bBottom ? CStatus::Error("Depth range", "type a number in both fields")
                                     : m_pPlot->ShowRange(dTop, dBottom);
  if (!status.IsOk()) {
    ShowFailure(status);
    OnRangeChanged();  // the fields show the range drawn again
  }
}

void CStoredDataDlg::OnRangeChanged() {
  const CDepthWindow& window = m_pPlot->Window();
  bool bAny = !m_pPlot->Tracks().empty();
  // One decimal more than ticks at 10 per range need: a window of 1000..2000 has step 100 and 0
  // decimals, so the fields show "1000.0".
  int nDecimals = CNiceTicks::Linear(window.Top(), window.Bottom(), 10).nDecimals + 1;
  // With no tracks, both fields are emptied.
  m_ui.m_editTop->setText(bAny ? QString::fromStdString(CNiceTicks::Label(window.Top(), nDecimals)) : QString());
  m_ui.m_editBottom->setText(bAny ? QString::fromStdString(CNiceTicks::Label(window.Bottom(), nDecimals)) : QString());
}

void CStoredDataDlg::OnSurveyChanged() {
  if (m_bFilling) return;
  QTreeWidgetItem* pItem = m_ui.m_treeSurveys->currentItem();
  if (pItem == nullptr) {
    ClearTrajectory();
    return;
  }
  PlotSurvey(pItem->data(0, kRoleKey).toString().toStdString());
}

const CStoredCurve* CStoredDataDlg::Curve(const std::string& strMnemonic) {
  auto it = m_mapCurves.find(strMnemonic);
  if (it != m_mapCurves.end()) return &it->second;
  // Read against the current well; the cache is keyed by mnemonic alone and is cleared on every
  // well change.
  CResult<CStoredCurve> curve = m_reader.ReadCurve(CurrentUWI(), strMnemonic);
  if (!curve.IsOk()) {
    ShowFailure(curve.Status());
    return nullptr;
  }
  // The curve is stored under its mnemonic and its quality is checked once, at the first read.
  const CStoredCurve& stored = m_mapCurves.emplace(strMnemonic, std::move(curve).Value()).first->second;
  const CCurveQuality& quality = m_mapQuality[strMnemonic] = CCurveCheck::Check(stored);
  if (QTreeWidgetItem* pItem = CurveItem(strMnemonic)) {
    // The flag is saved and restored because Curve runs both while filling and outside it.
    bool bFilling = m_bFilling;
    m_bFilling = true;
    pItem->setText(kColQuality, QualitySummary(quality));
    pItem->setToolTip(kColQuality, QualityDetails(quality, stored.info.strDepthUnits));
    m_bFilling = bFilling;
  }
  return &stored;
}

void CStoredDataDlg::PlotCurves() {
  const CDepthWindow& window = m_pPlot->Window();
  // Taken before SetTracks replaces the window; a plot with no tracks counts as not zoomed.
  bool bZoomed = !m_pPlot->Tracks().empty() && !window.ShowsAll();
  double dTop = window.Top(), dBottom = window.Bottom();

  // Tracks in list order; a curve with a track number joins the track of the first curve with it.
  std::vector<std::vector<CTrackCurve>> arrTracks;
  std::map<int, size_t> mapTrackOf;
  std::string strDepthUnit;
  size_t nColour = 0;
  for (const std::string& strMnemonic : TickedCurves()) {
    const CStoredCurve* pCurve = Curve(strMnemonic);
    if (pCurve == nullptr) continue;
    const CCurveSettings& settings = Settings(strMnemonic);
    // Colours go in turn to the ticked curves that read, cycling after six, so a curve's colour
    // can change when other ticks change.
    CTrackCurve curve{pCurve, kCurveColours[nColour++ % std::size(kCurveColours)], settings.scale,
                      m_mapQuality[strMnemonic].dMedianStep};
    // The first plotted curve's depth unit labels the axis.
    if (strDepthUnit.empty()) strDepthUnit = pCurve->info.strDepthUnits;
    // Track 0 means a track of its own; with ticked curves A (track 1), B (0) and C (1), the
    // tracks are [A, C] and [B].
    auto it = settings.nTrack == 0 ? mapTrackOf.end() : mapTrackOf.find(settings.nTrack);
    if (it != mapTrackOf.end()) {
      arrTracks[it->second].push_back(curve);
      continue;
    }
    if (settings.nTrack != 0) mapTrackOf[settings.nTrack] = arrTracks.size();
    // A new track goes at the end, so tracks keep the list order of their first curve.
    arrTracks.push_back({curve});
  }
  // SetTracks shows the whole new extent; the old window is put back after it, and the result is
  // ignored, so a range that misses the new data leaves the whole extent shown.
  m_pPlot->SetTracks(arrTracks, QString::fromStdString(strDepthUnit));
  // A change of scale or track keeps the stretch the operator was looking at.
  if (bZoomed) (void)m_pPlot->ShowRange(dTop, dBottom);
  // Switches to the logs tab only when something is plotted.
  if (!arrTracks.empty()) m_ui.m_tabPlots->setCurrentWidget(m_ui.m_pageLogs);
}

void CStoredDataDlg::ClearTrajectory() {
  // Either pointer may be null; deleting a widget also takes it out of its layout.
  delete m_pSectionView;
  delete m_pPlanView;
  m_pSectionView = m_pPlanView = nullptr;
  m_ui.m_tableStations->setRowCount(0);
}

void CStoredDataDlg::PlotSurvey(const std::string& strID) {
  // Cleared first, so a failed read leaves no earlier trajectory on show.
  ClearTrajectory();
  CResult<std::vector<CSurveyStation>> stations = m_reader.ReadStations(CurrentUWI(), strID);
  if (!stations.IsOk()) {
    ShowFailure(stations.Status());
    return;
  }
  CTrajectoryViews views = CTrajectoryProjection::Project(stations.Value());
  m_pSectionView = new CXYPlotView("Vertical section 1:1, azimuth " + QString::number(views.dSectionAzimuth, 'f', 1) + "°",
                                   "Displacement (m)", "TVD (m)", true);
  m_pSectionView->setObjectName("m_viewSection");
  m_pSectionView->SetPoints(views.arrSection);
  m_pPlanView = new CXYPlotView("Plan view", "East (m)", "North (m)", false);
  m_pPlanView->setObjectName("m_viewPlan");
  m_pPlanView->SetPoints(views.arrPlan);
  m_ui.m_layoutTrajectory->addWidget(m_pSectionView, 1);
  m_ui.m_layoutTrajectory->addWidget(m_pPlanView, 1);

  QTableWidget* pTable = m_ui.m_tableStations;
  // The row count is set up front and each cell is filled by index.
  pTable->setRowCount(static_cast<int>(stations.Value().size()));
  int nRow = 0;
  for (const CSurveyStation& station : stations.Value()) {
    // The order must match kStationColumns.
    double arrValues[] = {station.dMeasuredDepth, station.dInclination, station.dAzimuth, station.dTVD,
                          station.dNorth,         station.dEast,        station.dVerticalSection};
    for (int nColumn = 0; nColumn < static_cast<int>(std::size(arrValues)); ++nColumn) {
      auto* pItem = new QTableWidgetItem(Station(arrValues[nColumn]));
      pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      pTable->setItem(nRow, nColumn, pItem);
    }
    ++nRow;
  }
  pTable->resizeColumnsToContents();
  // Brings the trajectory tab forward once it is filled.
  m_ui.m_tabPlots->setCurrentWidget(m_ui.m_pageTrajectory);
}

void CStoredDataDlg::Export(EExportFormat eFormat) {
  std::string strUWI = CurrentUWI();
  // Nothing is exported when no well is selected.
  if (strUWI.empty()) return;
  bool bLas = eFormat == EExportFormat::Las;
  // A file name from the UWI, its separators made harmless.
  QString strSuggested = QString::fromStdString(strUWI);
  // The UWI "100/01-02" suggests "100_01-02.las".
  for (QChar& c : strSuggested)
    if (!c.isLetterOrNumber() && c != '-' && c != '_') c = '_';
  QFileDialog dialog(this, bLas ? "Export LAS" : "Export CSV", strSuggested + (bLas ? ".las" : ".csv"),
                     bLas ? "LAS files (*.las);;All files (*)" : "CSV files (*.csv);;All files (*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(bLas ? "las" : "csv");
  // Qt's own dialog, so that a test can fill it in like any other window.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // A cancelled dialog, or one accepted with no file, exports nothing.
  if (m_dialogs.RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  std::string strPath = dialog.selectedFiles().front().toStdString();
  // Exports the current well's ticked curves in list order, and reports a failure as a warning.
  CStatus status = CCurveExporter(m_reader).Export(strUWI, TickedCurves(), eFormat, strPath, true);
  if (!status.IsOk()) ShowFailure(status);
}
