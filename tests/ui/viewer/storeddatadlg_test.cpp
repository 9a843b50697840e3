// The Stored Data window on Qt's offscreen platform against real databases (SQLite and
// PostgreSQL through unixODBC): what it lists (with each curve's quality), what it draws (the
// plotted points are the stored samples, nulls are gaps, one depth axis for every track, scale
// labels and depth labels that fit, tracks of one width), navigation (a typed range, the wheel,
// dragging, the read-out), shared tracks and scales, the trajectory views and station table, the
// export through the file dialog, and the main window's menu item that opens it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>

#include "common/texts.h"
#include "dbtestenv.h"
#include "db/dynadatabase.h"
#include "db/export/curveexporter.h"
#include "quorveldlgfixture.h"
#include "recordingmessageservice.h"
#include "scripteddialogrunner.h"
#include "storeddata.h"
#include "tempdir.h"
#include "ui/viewer/depthaxisview.h"
#include "ui/viewer/logplotview.h"
#include "ui/viewer/logtrackview.h"
#include "ui/viewer/storeddatadlg.h"
#include "ui/viewer/xyplotview.h"

namespace {

using storeddata::kDemoUWI;

// The lines a track draws for its nth curve, each as its points (value across, depth down).
std::vector<std::vector<QPointF>> SeriesOf(CLogTrackView* pTrack, size_t nCurve = 0) {
  // Reads what the track actually hands to drawing and turns each point into (value, depth), the
  // same layout Runs builds, so the two compare with plain ==.
  std::vector<std::vector<QPointF>> arrSeries;
  for (const CPlotSegment& segment : pTrack->DrawnSegments(nCurve)) {
    arrSeries.emplace_back();
    for (const CPlotPoint& point : segment) arrSeries.back().push_back(QPointF(point.dValue, point.dDepth));
  }
  return arrSeries;
}

// The stored samples split where null values are, as the tracks must draw them.
std::vector<std::vector<QPointF>> Runs(const std::vector<CXYSample>& arrSamples, double dNull) {
  // Starts with one empty run. A null closes the current run only when it has points, so GR's five
  // nulls in a row make one gap rather than five, and a trailing empty run is dropped. For
  // example, values 1, null, null, 2 give {1}, {2}. Nulls are found by exact equality with dNull.
  std::vector<std::vector<QPointF>> arrRuns(1);
  for (const CXYSample& sample : arrSamples) {
    if (sample.m_dY == dNull) {
      if (!arrRuns.back().empty()) arrRuns.emplace_back();
      continue;
    }
    arrRuns.back().push_back(QPointF(sample.m_dY, sample.m_dX));
  }
  if (arrRuns.back().empty()) arrRuns.pop_back();
  return arrRuns;
}

// Runs every test once per database driver; each starts from cleared tables holding the demo well
// plus an empty well.
class StoredDataDlgTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    m_pDatabase = CDbTestEnvironment::Connect(GetParam());
    ASSERT_TRUE(m_pDatabase);
    m_pDatabase->SetDynaset(false);
    // Clearing first keeps rows written by earlier tests out of the counts checked, such as the
    // two curves listed.
    ASSERT_TRUE(storeddata::ClearTables(*m_pDatabase).IsOk());
    CStatus status = storeddata::WriteDemoWell(*m_pDatabase);
    ASSERT_TRUE(status.IsOk()) << status.ToString();
    // "Birch" sorts after the demo well's name, so the demo well stays the current one when the
    // window opens.
    ASSERT_TRUE(storeddata::WriteWell(*m_pDatabase, "EMPTY-1", "Birch").IsOk());
  }

  std::unique_ptr<CDynaDatabase> m_pDatabase;
  // The recording message service keeps the texts instead of showing boxes, and the scripted
  // runner answers dialogs from queued handlers; tests check both to see what the window reported
  // and which dialogs it opened.
  CRecordingMessageService m_messages;
  CScriptedDialogRunner m_runner;
};

TEST_P(StoredDataDlgTest, ListsTheWellsCurvesAndSurveys) {
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  EXPECT_EQ(dlg.windowTitle(), "Stored Data");
  EXPECT_EQ(dlg.CurrentUWI(), kDemoUWI) << "the first well by name (Alder) is current";
  auto* pCurves = dlg.findChild<QTreeWidget*>("m_treeCurves");
  auto* pSurveys = dlg.findChild<QTreeWidget*>("m_treeSurveys");
  ASSERT_NE(pCurves, nullptr);
  ASSERT_NE(pSurveys, nullptr);
  // Only GR and RHOB are stored for the demo well, in that order.
  ASSERT_EQ(pCurves->topLevelItemCount(), 2);
  QTreeWidgetItem* pGR = pCurves->topLevelItem(0);
  EXPECT_EQ(pGR->text(0), "GR");
  EXPECT_EQ(pGR->text(1), "API");
  EXPECT_EQ(pGR->text(2), "40");
  EXPECT_EQ(pGR->text(3), "1000");
  EXPECT_EQ(pGR->text(5), "-999.25");
  // Quality at a glance: GR's five null samples in a row are a gap; RHOB's single null is not.
  EXPECT_EQ(pGR->text(6), "1 gap");
  EXPECT_EQ(pCurves->topLevelItem(1)->text(6), "OK");
  ASSERT_TRUE(dlg.SelectCurve("GR"));
  QString strPanel = dlg.findChild<QLabel*>("m_labelQuality")->text();
  // 5 null samples out of 40 gives 12.5 %.
  EXPECT_TRUE(strPanel.contains("40 samples, 12.5 % null")) << strPanel.toStdString();
  EXPECT_TRUE(strPanel.contains("step 0.1524")) << strPanel.toStdString();
  // The gap runs from the last valid sample before the nulls to the first one after: (1003.048 −
  // 1002.1336) / 0.1524 = 6 steps, for five null samples.
  EXPECT_TRUE(strPanel.contains("1 gap: 1002.1336–1003.048 (6 steps)")) << strPanel.toStdString();
  ASSERT_EQ(pSurveys->topLevelItemCount(), 1);
  EXPECT_EQ(pSurveys->topLevelItem(0)->text(0), "Alder DS 1");
  EXPECT_EQ(pSurveys->topLevelItem(0)->text(1), "5");

  // GR is ticked before switching wells, so the check below proves a well change removes the
  // tracks it had.
  ASSERT_TRUE(dlg.SetCurveTicked("GR", true));
  ASSERT_TRUE(dlg.SelectWell("EMPTY-1"));
  EXPECT_EQ(pCurves->topLevelItemCount(), 0);
  EXPECT_EQ(pSurveys->topLevelItemCount(), 0);
  EXPECT_TRUE(dlg.Tracks().empty()) << "another well's tracks go";
  // An unknown UWI is refused by returning false; the check that follows shows it raises no
  // message either.
  EXPECT_FALSE(dlg.SelectWell("not there"));
  EXPECT_TRUE(m_messages.Shown().empty()) << ::testing::PrintToString(m_messages.Texts());
}

TEST_P(StoredDataDlgTest, TracksDrawTheStoredSamplesWithGapsAtNullsOnOneDepthRange) {
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  dlg.resize(1000, 700);
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", true));
  ASSERT_TRUE(dlg.SetCurveTicked("GR", true));
  std::vector<CLogTrackView*> arrTracks = dlg.Tracks();
  ASSERT_EQ(arrTracks.size(), 2u);
  // RHOB was ticked first, yet GR's track comes first: tracks follow the list's order, not the
  // order of ticking.
  EXPECT_EQ(arrTracks[0]->objectName(), "track_GR") << "tracks in list order";
  EXPECT_EQ(arrTracks[1]->objectName(), "track_RHOB");
  // With only 40 samples the drawn lines must equal the stored samples exactly, so no thinning
  // happens at this size.
  EXPECT_EQ(SeriesOf(arrTracks[0]), Runs(storeddata::DemoGR(), -999.25));
  EXPECT_EQ(SeriesOf(arrTracks[1]), Runs(storeddata::DemoRHOB(), -999.25));
  EXPECT_EQ(SeriesOf(arrTracks[0]).size(), 2u) << "one gap in GR";

  const CDepthWindow& window = dlg.Plot()->Window();
  // The shown range starts as the span from the first to the last GR sample.
  EXPECT_EQ(window.Top(), storeddata::DemoGR().front().m_dX);
  EXPECT_EQ(window.Bottom(), storeddata::DemoGR().back().m_dX);
  // It draws, depth growing downwards on every track alike.
  dlg.show();
  QApplication::processEvents();
  EXPECT_FALSE(arrTracks[0]->grab().isNull());
  double dDeeper = storeddata::DemoRHOB()[10].m_dX;
  EXPECT_GT(arrTracks[0]->YOfDepth(dDeeper), arrTracks[0]->YOfDepth(window.Top()));
  // The same depth lands on the same row in both tracks, which is what one shared depth axis means
  // here.
  EXPECT_EQ(arrTracks[0]->YOfDepth(dDeeper), arrTracks[1]->YOfDepth(dDeeper));
  // Unticking takes the track away.
  ASSERT_TRUE(dlg.SetCurveTicked("GR", false));
  ASSERT_EQ(dlg.Tracks().size(), 1u);
  EXPECT_EQ(dlg.Tracks()[0]->objectName(), "track_RHOB");
  // Once GR is gone the range is worked out again from RHOB alone, whose first depth differs from
  // GR's.
  EXPECT_EQ(dlg.Plot()->Window().Top(), storeddata::DemoRHOB().front().m_dX) << "RHOB's own range now";
}

TEST_P(StoredDataDlgTest, ASurveyIsDrawnAsVerticalSectionAndPlanView) {
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  // No section view exists until a survey is chosen.
  EXPECT_EQ(dlg.SectionView(), nullptr);
  ASSERT_TRUE(dlg.SelectSurvey("Alder DS 1"));
  ASSERT_NE(dlg.SectionView(), nullptr);
  ASSERT_NE(dlg.PlanView(), nullptr);
  std::vector<CTestStation> arrStations = storeddata::DemoStations();
  const std::vector<CPlotPoint>& arrPlan = dlg.PlanView()->Points();
  const std::vector<CPlotPoint>& arrSection = dlg.SectionView()->Points();
  ASSERT_EQ(arrPlan.size(), arrStations.size());
  ASSERT_EQ(arrSection.size(), arrStations.size());
  for (size_t i = 0; i < arrStations.size(); ++i) {
    EXPECT_NEAR(arrPlan[i].dValue, arrStations[i].dEast, 0.005);
    EXPECT_NEAR(arrPlan[i].dDepth, arrStations[i].dNorth, 0.005);
    EXPECT_NEAR(arrSection[i].dDepth, arrStations[i].dTVD, 0.005);
  }
  // The section runs towards the bottom hole: its last point lies at the full closure distance.
  const CTestStation& last = arrStations.back();
  // The section azimuth points at the bottom hole, so the last station's offset equals its
  // horizontal distance hypot(north, east).
  EXPECT_NEAR(arrSection.back().dValue, std::hypot(last.dNorth, last.dEast), 0.01);

  dlg.resize(1200, 760);
  dlg.show();
  QApplication::processEvents();
  // TVD grows downwards, north upwards; both views at one scale both ways (the section 1:1).
  CXYPlotView* pSection = dlg.SectionView();
  CXYPlotView* pPlan = dlg.PlanView();
  // PixelOf takes (value, depth) in metres and returns the widget pixel, which the scale checks
  // below difference against the origin.
  QPointF origin = pSection->PixelOf({0, 0});
  QPointF across = pSection->PixelOf({100, 0}) - origin, down = pSection->PixelOf({0, 100}) - origin;
  EXPECT_GT(down.y(), 0) << "TVD down";
  // 100 m across and 100 m down span the same number of pixels, so the section is drawn at 1:1.
  EXPECT_NEAR(across.x(), down.y(), 1e-9) << "100 m across is as long as 100 m down";
  QPointF north = pPlan->PixelOf({0, 100}) - pPlan->PixelOf({0, 0});
  QPointF east = pPlan->PixelOf({100, 0}) - pPlan->PixelOf({0, 0});
  EXPECT_LT(north.y(), 0) << "north up";
  // In the plan view, east's pixel length matches north's; north is negated because screen y grows
  // downwards.
  EXPECT_NEAR(east.x(), -north.y(), 1e-9);
  for (const CPlotPoint& point : arrSection)
    EXPECT_TRUE(QRectF(pSection->PlotRect()).contains(pSection->PixelOf(point))) << "every station in the picture";

  // The station table beside the plots, units in its headings.
  auto* pTable = dlg.findChild<QTableWidget*>("m_tableStations");
  ASSERT_NE(pTable, nullptr);
  ASSERT_EQ(pTable->rowCount(), static_cast<int>(arrStations.size()));
  EXPECT_EQ(pTable->horizontalHeaderItem(0)->text(), "MD (m)");
  EXPECT_EQ(pTable->horizontalHeaderItem(1)->text(), QString::fromUtf8("Inc (°)"));
  // Row 4 is the fifth and last of the demo survey's five stations.
  EXPECT_EQ(pTable->item(4, 0)->text(), "2000.00");
  EXPECT_EQ(pTable->item(4, 1)->text(), "45.33");
  EXPECT_EQ(pTable->item(4, 3)->text(), "1820.40");
  EXPECT_TRUE(pTable->isVisible());
}

TEST_P(StoredDataDlgTest, ExportButtonsWriteTheTickedCurvesToTheFileChosen) {
  CTempDir dir;
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", true));
  std::string strCsv = dir.File("chosen.csv");
  std::string strSuggested;
  // The queued handler answers the file dialog the CSV button opens: it checks the dialog saves,
  // notes the file it preselected, then picks strCsv and accepts.
  m_runner.Queue([&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
    strSuggested = files.selectedFiles().value(0).toStdString();
    files.selectFile(QString::fromStdString(strCsv));
    return static_cast<int>(QDialog::Accepted);
  });
  dlg.findChild<QPushButton*>("m_btnExportCsv")->click();
  EXPECT_NE(strSuggested.find("100_01-01-001-01W5_00.csv"), std::string::npos) << strSuggested;
  CStoredWellReader reader(*m_pDatabase);
  // The expected text comes from the exporter itself, so this checks that the window passes on the
  // ticked curves and the format, not the CSV layout.
  CResult<std::string> expected = CCurveExporter(reader).Text(kDemoUWI, {"RHOB"}, EExportFormat::Csv);
  ASSERT_TRUE(expected.IsOk());
  EXPECT_EQ(ReadWholeFile(strCsv), expected.Value());

  // Nothing ticked: every curve; the file chosen is replaced (the dialog has asked).
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", false));
  std::string strLas = dir.File("all.las");
  // "old" is written first so the comparison proves the file is replaced rather than appended to.
  WriteWholeFile(strLas, "old");
  m_runner.Queue([&](QDialog& dialog) {
    dynamic_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(strLas));
    return static_cast<int>(QDialog::Accepted);
  });
  dlg.findChild<QPushButton*>("m_btnExportLas")->click();
  // An empty curve list is what the window is expected to pass when nothing is ticked, meaning
  // every curve.
  expected = CCurveExporter(reader).Text(kDemoUWI, {}, EExportFormat::Las);
  ASSERT_TRUE(expected.IsOk());
  EXPECT_EQ(ReadWholeFile(strLas), expected.Value());

  // Cancelled: nothing written.
  dlg.findChild<QPushButton*>("m_btnExportLas")->click();
  EXPECT_EQ(m_runner.Runs().size(), 3u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 2);
  EXPECT_TRUE(m_messages.Shown().empty()) << ::testing::PrintToString(m_messages.Texts());
}

TEST_P(StoredDataDlgTest, AMillionSampleCurveIsThinnedForDrawingKeepingItsExtremes) {
  std::vector<CXYSample> arrSamples;
  const int kCount = 1000000;
  arrSamples.reserve(kCount);
  // Depths run from 500 to 10499.99 m in 0.01 m steps, with values within ±100 apart from the
  // spike of 1000 below.
  for (int i = 0; i < kCount; ++i) arrSamples.push_back({500.0 + i * 0.01, std::sin(i * 0.001) * 100.0});
  arrSamples[123457].m_dY = 1000.0;  // one spike
  arrSamples[700001].m_dY = -999.25;  // one null
  ASSERT_TRUE(storeddata::WriteCurve(*m_pDatabase, kDemoUWI, "BIG", "", "-999.25", arrSamples).IsOk());
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SetCurveTicked("BIG", true));
  ASSERT_EQ(dlg.Tracks().size(), 1u);
  dlg.resize(1200, 760);
  dlg.show();
  QApplication::processEvents();
  std::vector<std::vector<QPointF>> arrSeries = SeriesOf(dlg.Tracks()[0]);
  EXPECT_EQ(arrSeries.size(), 2u) << "the null splits the line";
  size_t nPoints = 0;
  double dMax = -1e300;
  for (const std::vector<QPointF>& arrPoints : arrSeries) {
    nPoints += arrPoints.size();
    for (const QPointF& point : arrPoints) dMax = std::max(dMax, point.x());
  }
  // A few points per pixel over a window about 1200 pixels wide stays far below 20000, against a
  // million stored samples.
  EXPECT_LT(nPoints, 20000u) << "thinned to a few points per pixel";
  // Exact equality shows the spike is kept as a bucket's maximum, not averaged away.
  EXPECT_EQ(dMax, 1000.0) << "the spike survives the thinning";
}

// A well that shows the viewer's layout faults: six curves deep enough for long depth labels,
// values whose ranges have awkward ends, a resistivity curve, and a survey of 300 stations.
constexpr char kWideUWI[] = "WIDE-1";

// Each write runs only while status is still OK, so the first failure stops the rest and is the
// one returned. The 2000 samples per curve run from 2780 to 2780 + 1999·0.1524 = 3084.6476 m. Each
// value is base + swing·sin(...), so GR lies within 2.0..38.78 and RT within 0.5..199.5.
CStatus WriteWideWell(CDynaDatabase& database) {
  CStatus status = storeddata::WriteWell(database, kWideUWI, "Aspen");
  struct {
    const char* pszName;
    const char* pszUnit;
    double dBase, dSwing;
  } arrCurves[] = {{"GR", "API", 20.39, 18.39},      {"RHOB", "G/C3", 2.3, 0.35}, {"NPHI", "V/V", 0.2, 0.15},
                   {"RT", "ohm.m", 100, 99.5},       {"DT", "US/F", 90, 30},      {"CALI", "IN", 8.5, 0.7}};
  for (const auto& curve : arrCurves) {
    std::vector<CXYSample> arrSamples;
    for (int i = 0; i < 2000; ++i)
      arrSamples.push_back({2780.0 + i * 0.1524, curve.dBase + curve.dSwing * std::sin(i / 37.0 + curve.dBase)});
    if (status.IsOk()) status = storeddata::WriteCurve(database, kWideUWI, curve.pszName, curve.pszUnit, "-999.25", arrSamples);
  }
  std::vector<CTestStation> arrStations;
  // The first 50 stations go straight down at 10 m steps. After that the offset grows 6 m per
  // station, split 0.5 north and 0.866 east, and TVD falls behind MD by 0.3 of it. For example, at
  // i = 60: MD 600, offset 60, TVD 582, north 30, east 51.96.
  for (int i = 0; i < 300; ++i) {
    double dMD = i * 10.0;
    double dOut = i < 50 ? 0.0 : (i - 50) * 6.0;
    arrStations.push_back({dMD, i < 50 ? 0.0 : 40.0, 60.0, dMD - dOut * 0.3, dOut * 0.5, dOut * 0.866});
  }
  if (status.IsOk()) status = storeddata::WriteSurvey(database, kWideUWI, "Aspen MWD", arrStations);
  return status;
}

TEST_P(StoredDataDlgTest, SixNarrowTracksKeepLabelsWholeWidthsEqualAndTheListsInView) {
  ASSERT_TRUE(WriteWideWell(*m_pDatabase).IsOk());
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SelectWell(kWideUWI));
  dlg.resize(1100, 720);
  dlg.show();
  QApplication::processEvents();
  QWidget* pLists = dlg.findChild<QWidget*>("m_paneLists");
  // Width of the lists pane before any track exists, compared once six tracks are in.
  int nListsWidth = pLists->width();
  for (const char* pszCurve : {"GR", "RHOB", "NPHI", "RT", "DT", "CALI"}) ASSERT_TRUE(dlg.SetCurveTicked(pszCurve, true));
  QApplication::processEvents();

  EXPECT_EQ(pLists->width(), nListsWidth) << "ticking curves does not squeeze the lists";
  std::vector<CLogTrackView*> arrTracks = dlg.Tracks();
  ASSERT_EQ(arrTracks.size(), 6u);
  for (CLogTrackView* pTrack : arrTracks) {
    std::string strTrack = pTrack->objectName().toStdString();
    EXPECT_EQ(pTrack->width(), arrTracks[0]->width()) << strTrack << ": every track as wide as the others";
    EXPECT_GE(pTrack->width(), CLogTrackView::kMinWidth) << strTrack;
    std::vector<CLogTrackView::CScaleLabel> arrLabels = pTrack->ScaleLabels(0);
    EXPECT_GE(arrLabels.size(), 2u) << strTrack << ": a scale needs at least two labels";
    for (size_t i = 0; i < arrLabels.size(); ++i) {
      EXPECT_GE(arrLabels[i].rect.left(), 0) << strTrack;
      EXPECT_LE(arrLabels[i].rect.right(), pTrack->width()) << strTrack;
      // A label's rectangle as wide as its text means it is drawn whole, neither clipped nor
      // squeezed.
      EXPECT_EQ(arrLabels[i].rect.width(), pTrack->fontMetrics().horizontalAdvance(arrLabels[i].strText));
      if (i > 0) {
        // Neighbouring labels must leave more than 2 pixels between them.
        EXPECT_GT(arrLabels[i].rect.left(), arrLabels[i - 1].rect.right() + 2)
            << strTrack << ": " << arrLabels[i - 1].strText.toStdString() << " runs into " << arrLabels[i].strText.toStdString();
      }
      EXPECT_LE(arrLabels[i].strText.size(), 5) << strTrack << ": rounded ticks, short labels";
    }
  }
  // In list order: CALI, DT, GR, NPHI, RHOB, RT.
  EXPECT_TRUE(arrTracks[5]->Scale(0).IsLogarithmic()) << "RT (ohm.m) starts logarithmic";
  EXPECT_FALSE(arrTracks[2]->Scale(0).IsLogarithmic());
  EXPECT_EQ(arrTracks[2]->Scale(0).Left(), 0.0) << "GR 2..38.78 rounds out to 0..40";
  EXPECT_EQ(arrTracks[2]->Scale(0).Right(), 40.0);

  CDepthAxisView* pAxis = dlg.Plot()->Axis();
  QStringList listDepths = pAxis->Labels();
  ASSERT_GE(listDepths.size(), 3);
  for (const QString& strLabel : listDepths) {
    // U+2026 is the ellipsis character, so no depth label may be shortened with one; each must
    // also fit the axis with 8 pixels to spare.
    EXPECT_FALSE(strLabel.contains(QChar(0x2026))) << strLabel.toStdString();
    EXPECT_LE(pAxis->fontMetrics().horizontalAdvance(strLabel), pAxis->width() - 8) << strLabel.toStdString() << " fits";
  }
  // Zoomed in to centimetres the labels grow decimals and still fit.
  ASSERT_TRUE(dlg.Plot()->ShowRange(3001.2, 3001.5).IsOk());
  for (const QString& strLabel : pAxis->Labels())
    EXPECT_LE(pAxis->fontMetrics().horizontalAdvance(strLabel), pAxis->width() - 8) << strLabel.toStdString() << " fits";

  // The plan view keeps its room although six tracks were plotted first.
  ASSERT_TRUE(dlg.SelectSurvey("Aspen MWD"));
  QApplication::processEvents();
  ASSERT_NE(dlg.PlanView(), nullptr);
  EXPECT_GE(dlg.PlanView()->width(), 250);
  EXPECT_GE(dlg.PlanView()->height(), 250);
  // Plan and section views are kept within a pixel of the same width.
  EXPECT_NEAR(dlg.PlanView()->width(), dlg.SectionView()->width(), 1);
  EXPECT_TRUE(m_messages.Shown().empty()) << ::testing::PrintToString(m_messages.Texts());
}

TEST_P(StoredDataDlgTest, ASurveyOfManyStationsIsDrawnAsAVisibleLine) {
  ASSERT_TRUE(WriteWideWell(*m_pDatabase).IsOk());
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SelectWell(kWideUWI));
  ASSERT_TRUE(dlg.SelectSurvey("Aspen MWD"));
  dlg.resize(1100, 720);
  dlg.show();
  QApplication::processEvents();
  for (CXYPlotView* pView : {dlg.PlanView(), dlg.SectionView()}) {
    QImage image = pView->grab().toImage();
    ASSERT_EQ(image.size(), pView->size());
    // When QUORVEL_DUMP_DIR is set, each view's picture is saved there so a failure can be looked
    // at.
    if (const char* pszDump = std::getenv("QUORVEL_DUMP_DIR")) image.save(QString(pszDump) + "/" + pView->objectName() + ".png");
    size_t nHidden = 0;
    for (const CPlotPoint& point : pView->Points()) {
      QPointF at = pView->PixelOf(point);  // the pixel that holds it, not the nearest corner
      QPoint pixel(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
      if (qGray(image.pixel(pixel)) > 200) ++nHidden;  // the background shows where the line should be
    }
    // Hidden stations are counted rather than failing at the first, so the message tells how many
    // of the total were lost.
    EXPECT_EQ(nHidden, 0u) << pView->objectName().toStdString() << " of " << pView->Points().size() << " stations";
  }
}

TEST_P(StoredDataDlgTest, ATypedDepthRangeIsShownOnEveryTrack) {
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SetCurveTicked("GR", true));
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", true));
  dlg.resize(1100, 720);
  dlg.show();
  QApplication::processEvents();
  auto* pTop = dlg.findChild<QLineEdit*>("m_editTop");
  auto* pBottom = dlg.findChild<QLineEdit*>("m_editBottom");
  auto* pShow = dlg.findChild<QPushButton*>("m_btnShowRange");
  // Before anything is typed, the fields hold the range currently drawn.
  EXPECT_EQ(pTop->text().toDouble(), storeddata::DemoGR().front().m_dX) << "the fields show the range drawn";
  pTop->setText("1001");
  pBottom->setText("1003");
  pShow->click();

  EXPECT_EQ(dlg.Plot()->Window().Top(), 1001.0);
  EXPECT_EQ(dlg.Plot()->Window().Bottom(), 1003.0);
  for (const QString& strLabel : dlg.Plot()->Axis()->Labels()) {
    EXPECT_GE(strLabel.toDouble(), 1001.0);
    EXPECT_LE(strLabel.toDouble(), 1003.0);
  }
  // Takes the samples by value, so the demo data stays intact; both bounds are inclusive, like the
  // window's edges.
  auto inRange = [](std::vector<CXYSample> arrSamples) {
    std::erase_if(arrSamples, [](const CXYSample& sample) { return sample.m_dX < 1001.0 || sample.m_dX > 1003.0; });
    return arrSamples;
  };
  std::vector<CLogTrackView*> arrTracks = dlg.Tracks();
  ASSERT_EQ(arrTracks.size(), 2u);
  EXPECT_EQ(SeriesOf(arrTracks[0]), Runs(inRange(storeddata::DemoGR()), -999.25));
  EXPECT_EQ(SeriesOf(arrTracks[1]), Runs(inRange(storeddata::DemoRHOB()), -999.25));
  for (CLogTrackView* pTrack : arrTracks) {
    // The top of the range sits on the track body's top row, and the bottom on its last.
    EXPECT_EQ(pTrack->YOfDepth(1001.0), pTrack->BodyRect().top()) << "the range fills every track";
    EXPECT_EQ(pTrack->YOfDepth(1003.0), pTrack->BodyRect().top() + pTrack->BodyRect().height());
  }

  // A range that is no range is refused with the reason, and the fields go back to what is shown.
  pTop->setText("1003");
  pBottom->setText("abc");
  pShow->click();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Depth range: type a number in both fields"});
  // After the refusal the bottom field is reset to the shown bottom, 1003.
  EXPECT_EQ(pBottom->text().toDouble(), 1003.0);
  pTop->setText("1003");
  // Top 1003 below bottom 1002 is refused with its own text, and the window keeps 1001 as its top.
  pBottom->setText("1002");
  pShow->click();
  ASSERT_EQ(m_messages.Texts().size(), 2u);
  EXPECT_EQ(m_messages.Texts()[1], "Depth range: the top must be above the bottom");
  EXPECT_EQ(dlg.Plot()->Window().Top(), 1001.0);

  dlg.findChild<QPushButton*>("m_btnWholeWell")->click();
  // The whole-well button returns to showing the full extent.
  EXPECT_TRUE(dlg.Plot()->Window().ShowsAll());
}

TEST_P(StoredDataDlgTest, WheelZoomsAboutTheCursorDragAndScrollBarPan) {
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SetCurveTicked("GR", true));
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", true));
  dlg.resize(1100, 720);
  dlg.show();
  QApplication::processEvents();
  CLogTrackView* pTrack = dlg.Tracks()[1];
  const CDepthWindow& window = dlg.Plot()->Window();
  double dSpan = window.Span();
  QPointF at(50, pTrack->BodyRect().top() + pTrack->BodyRect().height() * 0.3);
  double dUnder = pTrack->DepthAtY(at.y());
  // An angle delta of 240 is two notches of 120; the expected span of 0.64 is 0.8 per notch
  // squared, so a 10 m span would become 6.4 m.
  QWheelEvent wheel(at, pTrack->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(pTrack, &wheel);
  EXPECT_NEAR(window.Span(), dSpan * 0.64, 1e-9) << "two notches in";
  EXPECT_NEAR(pTrack->DepthAtY(at.y()), dUnder, 1e-9) << "the depth under the mouse stays there";
  EXPECT_EQ(dlg.Tracks()[0]->DepthAtY(at.y()), pTrack->DepthAtY(at.y())) << "all tracks zoom together";

  // Dragging up by a quarter of the track moves a quarter of the range deeper.
  double dTop = window.Top();
  // Moves carry no changed button but LeftButton in the held buttons while dragging, as a real
  // drag does; presses and releases name the left button.
  auto mouse = [&](QEvent::Type eType, QPointF point, Qt::MouseButtons buttons) {
    QMouseEvent event(eType, point, pTrack->mapToGlobal(point), eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(pTrack, &event);
  };
  QPointF from(50, pTrack->BodyRect().top() + pTrack->BodyRect().height() * 0.6);
  QPointF to(50, from.y() - pTrack->BodyRect().height() * 0.25);
  double dSpanNow = window.Span();
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(QEvent::MouseMove, to, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  // Dragging 25 % of the body upwards should move the top deeper by 25 % of the span; the 1 %
  // tolerance allows for whole-pixel rounding.
  EXPECT_NEAR(window.Top(), dTop + dSpanNow * 0.25, dSpanNow * 0.01);
  EXPECT_NEAR(window.Span(), dSpanNow, 1e-9);

  // The scroll bar follows the range and moves it.
  auto* pBar = dlg.Plot()->findChild<QScrollBar*>("m_scrollDepth");
  ASSERT_NE(pBar, nullptr);
  // At the bar's maximum the bottom reaches the extent's bottom; at 0 the top is exactly the
  // extent's top.
  pBar->setValue(pBar->maximum());
  EXPECT_NEAR(window.Bottom(), window.ExtentBottom(), dSpanNow * 0.01);
  pBar->setValue(0);
  EXPECT_EQ(window.Top(), window.ExtentTop());
}

TEST_P(StoredDataDlgTest, TheReadoutShowsTheDepthAndEveryCurvesValueAtTheCursor) {
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SetCurveTicked("GR", true));
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", true));
  dlg.resize(1100, 720);
  dlg.show();
  QApplication::processEvents();
  auto* pReadout = dlg.findChild<QLabel*>("m_labelReadout");
  CLogTrackView* pTrack = dlg.Tracks()[0];

  // Moving the mouse sets the cursor at the depth of its row.
  double dAt = storeddata::DemoGR()[3].m_dX + 0.01;
  QPointF point(40, pTrack->YOfDepth(dAt));
  QMouseEvent move(QEvent::MouseMove, point, pTrack->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(pTrack, &move);
  ASSERT_TRUE(dlg.Plot()->CursorDepth().has_value());
  // The cursor may be off by the depth of one pixel: the span divided by the body height.
  EXPECT_NEAR(*dlg.Plot()->CursorDepth(), dAt, dlg.Plot()->Window().Span() / pTrack->BodyRect().height());

  // GR's sample 3 is nearest; RHOB's samples sit half a step off, its sample 3 is nearer.
  dlg.Plot()->SetCursorDepth(dAt);
  // The read-out gives the depth with two decimals, then each curve's value to six significant
  // digits with its unit, parts separated by three spaces.
  QString strExpected = "Depth " + QString::number(dAt, 'f', 2) + " m   GR " +
                        QString::number(storeddata::DemoGR()[3].m_dY, 'g', 6) + " API   RHOB " +
                        QString::number(storeddata::DemoRHOB()[3].m_dY, 'g', 6) + " G/C3";
  EXPECT_EQ(pReadout->text(), strExpected);
  // On GR's null samples; below RHOB's last sample.
  dlg.Plot()->SetCursorDepth(storeddata::DemoGR()[17].m_dX);
  EXPECT_TRUE(pReadout->text().contains("GR null   RHOB 2.")) << pReadout->text().toStdString();
  dlg.Plot()->SetCursorDepth(storeddata::DemoGR()[39].m_dX);
  // A dash stands for a curve with no sample at the cursor depth.
  EXPECT_TRUE(pReadout->text().endsWith("RHOB -")) << pReadout->text().toStdString();
}

TEST_P(StoredDataDlgTest, CurvesShareATrackEachWithItsOwnScale) {
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SetCurveTicked("GR", true));
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", true));
  dlg.resize(1100, 720);
  dlg.show();
  ASSERT_TRUE(dlg.Plot()->ShowRange(1001, 1003).IsOk());
  auto* pTrack = dlg.findChild<QSpinBox*>("m_spinTrack");
  auto* pScale = dlg.findChild<QLineEdit*>("m_editScale");
  // The track spin box belongs to the selected curve; GR is moved to track 1, and then RHOB is
  // moved there too.
  ASSERT_TRUE(dlg.SelectCurve("GR"));
  pTrack->setValue(1);
  ASSERT_TRUE(dlg.SelectCurve("RHOB"));
  EXPECT_EQ(pTrack->value(), 0) << "the panel shows the selected curve's choice";
  pTrack->setValue(1);
  ASSERT_EQ(dlg.Tracks().size(), 1u);
  CLogTrackView* pShared = dlg.Tracks()[0];
  // A shared track is named with its curves' names joined by "+".
  EXPECT_EQ(pShared->objectName(), "track_GR+RHOB");
  ASSERT_EQ(pShared->Curves().size(), 2u);
  EXPECT_EQ(SeriesOf(pShared, 1).size(), 1u) << "RHOB drawn in the shared track";
  EXPECT_LT(pShared->Scale(1).Right(), 10.0) << "RHOB keeps its own scale beside GR's";
  EXPECT_GT(pShared->Scale(0).Right(), 50.0);
  EXPECT_EQ(dlg.Plot()->Window().Top(), 1001.0) << "regrouping keeps the range shown";

  // A fixed scale typed for RHOB, reversed; a logarithmic one that cannot be is refused.
  pScale->setText("2.95 1.95");
  QTest::keyClick(pScale, Qt::Key_Return);
  EXPECT_EQ(dlg.Tracks()[0]->Scale(1).Left(), 2.95);
  EXPECT_EQ(dlg.Tracks()[0]->Scale(1).Right(), 1.95);
  pScale->setText("log 0 3");
  QTest::keyClick(pScale, Qt::Key_Return);
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Scale: a logarithmic scale needs values above 0"});
  EXPECT_EQ(dlg.Tracks()[0]->Scale(1).Left(), 2.95);
  pScale->setText("log");
  QTest::keyClick(pScale, Qt::Key_Return);
  // "log" on its own makes only the selected curve's scale logarithmic; GR's stays linear.
  EXPECT_TRUE(dlg.Tracks()[0]->Scale(1).IsLogarithmic());
  EXPECT_FALSE(dlg.Tracks()[0]->Scale(0).IsLogarithmic());
}

// The main window's Data menu opens the window on its database, at the well chosen at Start.
// A typed scale rebuilds the tracks while the pointer rests on one of them: the track that goes
// gets its leave event as it is deleted, and nothing may reach a track already gone.
TEST_P(StoredDataDlgTest, TracksRebuiltUnderThePointerLeaveNothingBehind) {
  // Each pass rests the pointer on the second track and then types a scale, which rebuilds the
  // tracks under it.
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SetCurveTicked("GR", true));
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", true));
  dlg.resize(1100, 720);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  auto* pScale = dlg.findChild<QLineEdit*>("m_editScale");
  ASSERT_TRUE(dlg.SelectCurve("GR"));
  for (const char* pszScale : {"log 1 100", "0 200", "log 1 1000"}) {
    SCOPED_TRACE(pszScale);
    ASSERT_EQ(dlg.Tracks().size(), 2u);
    CLogTrackView* pSecond = dlg.Tracks()[1];
    QPoint point(pSecond->width() / 2, pSecond->height() / 2);
    QTest::mouseMove(pSecond, point);
    // The enter event is sent by hand so the second track has the pointer marked on it before it
    // is rebuilt.
    QEnterEvent enter(point, pSecond->mapTo(&dlg, point), pSecond->mapToGlobal(point));
    QApplication::sendEvent(pSecond, &enter);
    QApplication::processEvents();
    pScale->setText(QString::fromLatin1(pszScale));
    QTest::keyClick(pScale, Qt::Key_Return);
    QApplication::processEvents();
    // Any message here would mean a scale was refused; front() is read only when that check fails.
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
  }
  ASSERT_EQ(dlg.Tracks().size(), 2u);
  EXPECT_TRUE(dlg.Tracks()[0]->Scale(0).IsLogarithmic());
  // After the last rebuild, moving the cursor must reach only the current tracks.
  dlg.Plot()->SetCursorDepth(storeddata::DemoGR()[3].m_dX);  // reaches only the tracks there are
}

// Uses the main window's fixture, since this test drives the menu action rather than the Stored
// Data window alone.
class StoredDataMenuTest : public CQuorvelDlgFixture {};

TEST_F(StoredDataMenuTest, DataMenuOpensTheWindowAtTheChosenWell) {
  std::unique_ptr<CDynaDatabase> pDatabase = CDbTestEnvironment::Connect(EDriver::SQLite);
  ASSERT_TRUE(pDatabase);
  ASSERT_TRUE(storeddata::ClearTables(*pDatabase).IsOk());
  ASSERT_TRUE(storeddata::WriteWell(*pDatabase, "AAA", "Aspen").IsOk());
  ASSERT_TRUE(storeddata::WriteDemoWell(*pDatabase).IsOk());
  auto* pAction = Dlg().findChild<QAction*>("m_actionStoredData");
  ASSERT_NE(pAction, nullptr);

  // With no database set, the action shows the no-database message and opens no dialog.
  pAction->trigger();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kNoDatabase});
  EXPECT_TRUE(m_runner.Runs().empty());

  Dlg().SetDatabase(pDatabase.get());
  // The selected UWI is set directly; "AAA" (Aspen) sorts first by name, so opening at the demo
  // well proves the chosen well wins.
  Dlg().m_strSelectedUWI = kDemoUWI;
  std::string strShown;
  m_runner.Queue([&](QDialog& dialog) {
    strShown = dynamic_cast<CStoredDataDlg&>(dialog).CurrentUWI();
    return static_cast<int>(QDialog::Accepted);
  });
  pAction->trigger();
  ASSERT_EQ(m_runner.Runs().size(), 1u);
  EXPECT_EQ(m_runner.Runs()[0].strTitle, "Stored Data");
  EXPECT_EQ(strShown, kDemoUWI) << "not the first well by name (Aspen)";
}

// Each test runs against SQLite and PostgreSQL, named after the driver.
INSTANTIATE_TEST_SUITE_P(Drivers, StoredDataDlgTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& param) { return DriverName(param.param); });

}  // namespace
