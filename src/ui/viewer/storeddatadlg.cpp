#include "ui/viewer/storeddatadlg.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "common/messageservice.h"
#include "db/dynadatabase.h"
#include "ui/dialogrunner.h"
#include "ui/viewer/curvedecimator.h"
#include "ui/viewer/trajectoryprojection.h"

namespace {

enum ECurveColumn { kColCurve, kColUnit, kColSamples, kColTop, kColBottom, kColNull };

// The colours tracks take in turn.
const QColor kTrackColours[] = {QColor(0, 114, 178), QColor(213, 94, 0), QColor(0, 158, 115),
                                QColor(204, 121, 167), QColor(86, 180, 233), QColor(230, 159, 0)};

QString Number(double dValue) { return QString::number(dValue, 'g', 10); }

QValueAxis* MakeAxis(const QString& strTitle, double dMin, double dMax, bool bReverse) {
  auto* pAxis = new QValueAxis;
  pAxis->setTitleText(strTitle);
  if (dMin == dMax) {  // one point: give it some room
    dMin -= 1.0;
    dMax += 1.0;
  }
  pAxis->setRange(dMin, dMax);
  pAxis->setReverse(bReverse);
  return pAxis;
}

QChartView* MakeView(QChart* pChart, const QString& strName) {
  pChart->legend()->hide();
  pChart->setMargins(QMargins(2, 2, 2, 2));
  auto* pView = new QChartView(pChart);
  pView->setObjectName(strName);
  pView->setRenderHint(QPainter::Antialiasing, false);
  return pView;
}

QList<QPointF> Points(const std::vector<CPlotPoint>& arrPoints) {
  QList<QPointF> listPoints;
  listPoints.reserve(static_cast<qsizetype>(arrPoints.size()));
  for (const CPlotPoint& point : arrPoints) listPoints.append(QPointF(point.dValue, point.dDepth));
  return listPoints;
}

// One view of a trajectory: the stations joined by a line and marked.
QChartView* TrajectoryView(const QString& strName, const QString& strTitle, const std::vector<CPlotPoint>& arrPoints,
                           const QString& strAcross, const QString& strDown, bool bReverse, bool bEqualScale) {
  auto* pChart = new QChart;
  pChart->setTitle(strTitle);
  auto* pLine = new QLineSeries;
  pLine->setName(strName);
  pLine->replace(Points(arrPoints));
  auto* pMarks = new QScatterSeries;
  pMarks->setMarkerSize(6);
  pMarks->replace(Points(arrPoints));
  pChart->addSeries(pLine);
  pChart->addSeries(pMarks);
  double dMinX = 0, dMaxX = 0, dMinY = 0, dMaxY = 0;
  for (const CPlotPoint& point : arrPoints) {
    dMinX = std::min(dMinX, point.dValue);
    dMaxX = std::max(dMaxX, point.dValue);
    dMinY = std::min(dMinY, point.dDepth);
    dMaxY = std::max(dMaxY, point.dDepth);
  }
  if (bEqualScale) {  // a plan view keeps north and east at one scale, so bends look as they are
    double dHalf = std::max(dMaxX - dMinX, dMaxY - dMinY) / 2.0 * 1.05;
    double dMidX = (dMinX + dMaxX) / 2.0, dMidY = (dMinY + dMaxY) / 2.0;
    dMinX = dMidX - dHalf, dMaxX = dMidX + dHalf, dMinY = dMidY - dHalf, dMaxY = dMidY + dHalf;
  }
  QValueAxis* pAcross = MakeAxis(strAcross, dMinX, dMaxX, false);
  QValueAxis* pDown = MakeAxis(strDown, dMinY, dMaxY, bReverse);
  pChart->addAxis(pAcross, Qt::AlignBottom);
  pChart->addAxis(pDown, Qt::AlignLeft);
  for (QAbstractSeries* pSeries : pChart->series()) {
    pSeries->attachAxis(pAcross);
    pSeries->attachAxis(pDown);
  }
  return MakeView(pChart, strName);
}

}  // namespace

CStoredDataDlg::CStoredDataDlg(CDynaDatabase& database, CMessageService& messages, CDialogRunner& dialogs,
                               QWidget* pParent)
    : QDialog(pParent), m_reader(database), m_messages(messages), m_dialogs(dialogs) {
  m_ui.setupUi(this);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  m_ui.m_splitter->setStretchFactor(0, 0);
  m_ui.m_splitter->setStretchFactor(1, 1);
  m_ui.m_splitter->setSizes({360, 740});
  connect(m_ui.m_comboWell, &QComboBox::currentIndexChanged, this, &CStoredDataDlg::OnWellChanged);
  connect(m_ui.m_treeCurves, &QTreeWidget::itemChanged, this, &CStoredDataDlg::OnCurveItemChanged);
  connect(m_ui.m_treeSurveys, &QTreeWidget::itemSelectionChanged, this, &CStoredDataDlg::OnSurveyChanged);
  connect(m_ui.m_btnExportLas, &QPushButton::clicked, this, &CStoredDataDlg::OnExportLas);
  connect(m_ui.m_btnExportCsv, &QPushButton::clicked, this, &CStoredDataDlg::OnExportCsv);
  connect(m_ui.m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
  LoadWells();
}

CStoredDataDlg::~CStoredDataDlg() = default;

void CStoredDataDlg::ShowFailure(const CStatus& status) {
  m_messages.Show(CMessage::App(status.ToString(), EMessageIcon::Warning));
}

void CStoredDataDlg::LoadWells() {
  m_bFilling = true;
  m_ui.m_comboWell->clear();
  m_bFilling = false;
  CResult<std::vector<CStoredWellEntry>> wells = m_reader.ListWells();
  if (!wells.IsOk()) {
    ShowFailure(wells.Status());
    OnWellChanged();
    return;
  }
  m_bFilling = true;
  for (const CStoredWellEntry& well : wells.Value())
    m_ui.m_comboWell->addItem(QString::fromStdString(well.strName + "  (" + well.strUWI + ")"),
                              QString::fromStdString(well.strUWI));
  m_bFilling = false;
  OnWellChanged();
}

bool CStoredDataDlg::SelectWell(const std::string& strUWI) {
  int nIndex = m_ui.m_comboWell->findData(QString::fromStdString(strUWI));
  if (nIndex < 0) return false;
  if (nIndex != m_ui.m_comboWell->currentIndex()) m_ui.m_comboWell->setCurrentIndex(nIndex);
  return true;
}

std::string CStoredDataDlg::CurrentUWI() const { return m_ui.m_comboWell->currentData().toString().toStdString(); }

void CStoredDataDlg::OnWellChanged() {
  if (m_bFilling) return;
  m_mapCurves.clear();
  ListCurves();
  ListSurveys();
  PlotCurves();
  ClearTrajectory();
}

void CStoredDataDlg::ListCurves() {
  m_bFilling = true;
  m_ui.m_treeCurves->clear();
  std::string strUWI = CurrentUWI();
  if (!strUWI.empty()) {
    CResult<std::vector<CStoredCurveInfo>> curves = m_reader.ListCurves(strUWI);
    if (!curves.IsOk()) ShowFailure(curves.Status());
    for (const CStoredCurveInfo& info : curves.IsOk() ? curves.Value() : std::vector<CStoredCurveInfo>{}) {
      auto* pItem = new QTreeWidgetItem(m_ui.m_treeCurves);
      pItem->setText(kColCurve, QString::fromStdString(info.strMnemonic));
      pItem->setData(kColCurve, kRoleKey, QString::fromStdString(info.strMnemonic));
      pItem->setCheckState(kColCurve, Qt::Unchecked);
      pItem->setText(kColUnit, QString::fromStdString(info.strUnits));
      pItem->setText(kColSamples, QString::number(static_cast<qulonglong>(info.nSampleCount)));
      pItem->setText(kColTop, info.nSampleCount > 0 ? Number(info.dTopDepth) : QString());
      pItem->setText(kColBottom, info.nSampleCount > 0 ? Number(info.dBottomDepth) : QString());
      pItem->setText(kColNull, info.bHasNullValue ? Number(info.dNullValue) : QString());
      for (int nColumn : {kColSamples, kColTop, kColBottom, kColNull})
        pItem->setTextAlignment(nColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  for (int nColumn = 0; nColumn < m_ui.m_treeCurves->columnCount(); ++nColumn)
    m_ui.m_treeCurves->resizeColumnToContents(nColumn);
  m_bFilling = false;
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
      pItem->setText(2, info.nStationCount > 0 ? Number(info.dTopDepth) : QString());
      pItem->setText(3, info.nStationCount > 0 ? Number(info.dBottomDepth) : QString());
    }
  }
  for (int nColumn = 0; nColumn < m_ui.m_treeSurveys->columnCount(); ++nColumn)
    m_ui.m_treeSurveys->resizeColumnToContents(nColumn);
  m_bFilling = false;
}

bool CStoredDataDlg::SetCurveTicked(const std::string& strMnemonic, bool bTicked) {
  for (int i = 0; i < m_ui.m_treeCurves->topLevelItemCount(); ++i) {
    QTreeWidgetItem* pItem = m_ui.m_treeCurves->topLevelItem(i);
    if (pItem->data(kColCurve, kRoleKey).toString().toStdString() != strMnemonic) continue;
    pItem->setCheckState(kColCurve, bTicked ? Qt::Checked : Qt::Unchecked);
    return true;
  }
  return false;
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

bool CStoredDataDlg::SelectSurvey(const std::string& strID) {
  for (int i = 0; i < m_ui.m_treeSurveys->topLevelItemCount(); ++i) {
    QTreeWidgetItem* pItem = m_ui.m_treeSurveys->topLevelItem(i);
    if (pItem->data(0, kRoleKey).toString().toStdString() != strID) continue;
    m_ui.m_treeSurveys->setCurrentItem(pItem);
    return true;
  }
  return false;
}

void CStoredDataDlg::OnCurveItemChanged(QTreeWidgetItem*, int nColumn) {
  if (m_bFilling || nColumn != kColCurve) return;
  PlotCurves();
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
  CResult<CStoredCurve> curve = m_reader.ReadCurve(CurrentUWI(), strMnemonic);
  if (!curve.IsOk()) {
    ShowFailure(curve.Status());
    return nullptr;
  }
  return &m_mapCurves.emplace(strMnemonic, std::move(curve).Value()).first->second;
}

void CStoredDataDlg::PlotCurves() {
  for (QChartView* pTrack : m_arrTracks) delete pTrack;
  m_arrTracks.clear();

  std::vector<const CStoredCurve*> arrCurves;
  for (const std::string& strMnemonic : TickedCurves())
    if (const CStoredCurve* pCurve = Curve(strMnemonic)) arrCurves.push_back(pCurve);
  // One depth range for every track: from the shallowest to the deepest sample drawn.
  bool bAny = false;
  double dTop = 0.0, dBottom = 0.0;
  for (const CStoredCurve* pCurve : arrCurves) {
    if (pCurve->arrDepth.empty()) continue;
    dTop = bAny ? std::min(dTop, pCurve->arrDepth.front()) : pCurve->arrDepth.front();
    dBottom = bAny ? std::max(dBottom, pCurve->arrDepth.back()) : pCurve->arrDepth.back();
    bAny = true;
  }
  // A bucket per pixel of the track's height (at least a screenful, so a window opened small
  // still draws in detail when enlarged).
  int nPixels = std::max(m_ui.m_pageLogs->height(), 1200);
  size_t nColour = 0;
  for (const CStoredCurve* pCurve : arrCurves) {
    QString strMnemonic = QString::fromStdString(pCurve->info.strMnemonic);
    auto* pChart = new QChart;
    QString strUnit = QString::fromStdString(pCurve->info.strUnits);
    pChart->setTitle(strUnit.isEmpty() ? strMnemonic : strMnemonic + " (" + strUnit + ")");
    QColor colour = kTrackColours[nColour++ % std::size(kTrackColours)];
    double dMin = 0.0, dMax = 0.0;
    bool bValue = false;
    for (const CPlotSegment& segment : CCurveDecimator::Segments(*pCurve, dTop, dBottom, nPixels)) {
      auto* pSeries = new QLineSeries;
      pSeries->setName(strMnemonic);
      pSeries->setColor(colour);
      pSeries->replace(Points(segment));
      for (const CPlotPoint& point : segment) {
        dMin = bValue ? std::min(dMin, point.dValue) : point.dValue;
        dMax = bValue ? std::max(dMax, point.dValue) : point.dValue;
        bValue = true;
      }
      pChart->addSeries(pSeries);
    }
    double dPad = (dMax - dMin) * 0.05;
    // The unit is in the track's title; a narrow track has room for three value labels.
    QValueAxis* pValues = MakeAxis(QString(), dMin - dPad, dMax + dPad, false);
    pValues->setTickCount(3);
    pValues->setLabelFormat("%.4g");
    QValueAxis* pDepths = MakeAxis("Depth (" + QString::fromStdString(pCurve->info.strDepthUnits) + ")", dTop,
                                   bAny ? dBottom : 1.0, true);
    pChart->addAxis(pValues, Qt::AlignTop);
    pChart->addAxis(pDepths, Qt::AlignLeft);
    for (QAbstractSeries* pSeries : pChart->series()) {
      pSeries->attachAxis(pValues);
      pSeries->attachAxis(pDepths);
    }
    QChartView* pView = MakeView(pChart, "track_" + strMnemonic);
    pView->setMinimumWidth(160);
    m_ui.m_layoutTracks->addWidget(pView);
    m_arrTracks.push_back(pView);
  }
  if (!arrCurves.empty()) m_ui.m_tabPlots->setCurrentWidget(m_ui.m_pageLogs);
}

void CStoredDataDlg::ClearTrajectory() {
  delete m_pSectionView;
  delete m_pPlanView;
  m_pSectionView = m_pPlanView = nullptr;
}

void CStoredDataDlg::PlotSurvey(const std::string& strID) {
  ClearTrajectory();
  CResult<std::vector<CSurveyStation>> stations = m_reader.ReadStations(CurrentUWI(), strID);
  if (!stations.IsOk()) {
    ShowFailure(stations.Status());
    return;
  }
  CTrajectoryViews views = CTrajectoryProjection::Project(stations.Value());
  QString strName = QString::fromStdString(strID);
  m_pSectionView = TrajectoryView("m_viewSection",
                                  "Vertical section, azimuth " + QString::number(views.dSectionAzimuth, 'f', 1) + "°",
                                  views.arrSection, "Displacement", "TVD", true, false);
  m_pPlanView = TrajectoryView("m_viewPlan", "Plan view", views.arrPlan, "East", "North", false, true);
  m_ui.m_layoutTrajectory->addWidget(m_pSectionView);
  m_ui.m_layoutTrajectory->addWidget(m_pPlanView);
  m_ui.m_tabPlots->setCurrentWidget(m_ui.m_pageTrajectory);
}

void CStoredDataDlg::Export(EExportFormat eFormat) {
  std::string strUWI = CurrentUWI();
  if (strUWI.empty()) return;
  bool bLas = eFormat == EExportFormat::Las;
  // A file name from the UWI, its separators made harmless.
  QString strSuggested = QString::fromStdString(strUWI);
  for (QChar& c : strSuggested)
    if (!c.isLetterOrNumber() && c != '-' && c != '_') c = '_';
  QFileDialog dialog(this, bLas ? "Export LAS" : "Export CSV", strSuggested + (bLas ? ".las" : ".csv"),
                     bLas ? "LAS files (*.las);;All files (*)" : "CSV files (*.csv);;All files (*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(bLas ? "las" : "csv");
  // Qt's own dialog, so that a test can fill it in like any other window.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  if (m_dialogs.RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  std::string strPath = dialog.selectedFiles().front().toStdString();
  CStatus status = CCurveExporter(m_reader).Export(strUWI, TickedCurves(), eFormat, strPath, true);
  if (!status.IsOk()) ShowFailure(status);
}
