// The Stored Data window on Qt's offscreen platform against real databases (SQLite and
// PostgreSQL through unixODBC): what it lists, what it draws (the plotted points are the stored
// samples, nulls are gaps, one depth range for every track), the trajectory views, the export
// through the file dialog, and the main window's menu item that opens it.
#include <gtest/gtest.h>

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QLineSeries>
#include <QTreeWidget>
#include <QValueAxis>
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
#include "ui/viewer/storeddatadlg.h"

namespace {

using storeddata::kDemoUWI;

// Every series of a track, each as its points.
std::vector<std::vector<QPointF>> SeriesOf(QChartView* pView) {
  std::vector<std::vector<QPointF>> arrSeries;
  for (QAbstractSeries* pSeries : pView->chart()->series()) {
    auto* pLine = qobject_cast<QLineSeries*>(pSeries);
    if (pLine == nullptr || pLine->type() != QAbstractSeries::SeriesTypeLine) continue;
    QList<QPointF> listPoints = pLine->points();
    arrSeries.push_back(std::vector<QPointF>(listPoints.begin(), listPoints.end()));
  }
  return arrSeries;
}

QValueAxis* DepthAxis(QChartView* pView) {
  QList<QAbstractAxis*> listAxes = pView->chart()->axes(Qt::Vertical);
  return listAxes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(listAxes.front());
}

// The stored samples split where null values are, as the tracks must draw them.
std::vector<std::vector<QPointF>> Runs(const std::vector<CXYSample>& arrSamples, double dNull) {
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

class StoredDataDlgTest : public ::testing::TestWithParam<EDriver> {
 protected:
  void SetUp() override {
    m_pDatabase = CDbTestEnvironment::Connect(GetParam());
    ASSERT_TRUE(m_pDatabase);
    m_pDatabase->SetDynaset(false);
    ASSERT_TRUE(storeddata::ClearTables(*m_pDatabase).IsOk());
    CStatus status = storeddata::WriteDemoWell(*m_pDatabase);
    ASSERT_TRUE(status.IsOk()) << status.ToString();
    ASSERT_TRUE(storeddata::WriteWell(*m_pDatabase, "EMPTY-1", "Birch").IsOk());
  }

  std::unique_ptr<CDynaDatabase> m_pDatabase;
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
  ASSERT_EQ(pCurves->topLevelItemCount(), 2);
  QTreeWidgetItem* pGR = pCurves->topLevelItem(0);
  EXPECT_EQ(pGR->text(0), "GR");
  EXPECT_EQ(pGR->text(1), "API");
  EXPECT_EQ(pGR->text(2), "40");
  EXPECT_EQ(pGR->text(3), "1000");
  EXPECT_EQ(pGR->text(5), "-999.25");
  ASSERT_EQ(pSurveys->topLevelItemCount(), 1);
  EXPECT_EQ(pSurveys->topLevelItem(0)->text(0), "Alder DS 1");
  EXPECT_EQ(pSurveys->topLevelItem(0)->text(1), "5");

  ASSERT_TRUE(dlg.SetCurveTicked("GR", true));
  ASSERT_TRUE(dlg.SelectWell("EMPTY-1"));
  EXPECT_EQ(pCurves->topLevelItemCount(), 0);
  EXPECT_EQ(pSurveys->topLevelItemCount(), 0);
  EXPECT_TRUE(dlg.Tracks().empty()) << "another well's tracks go";
  EXPECT_FALSE(dlg.SelectWell("not there"));
  EXPECT_TRUE(m_messages.Shown().empty()) << ::testing::PrintToString(m_messages.Texts());
}

TEST_P(StoredDataDlgTest, TracksDrawTheStoredSamplesWithGapsAtNullsOnOneDepthRange) {
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  dlg.resize(1000, 700);
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", true));
  ASSERT_TRUE(dlg.SetCurveTicked("GR", true));
  std::vector<QChartView*> arrTracks = dlg.Tracks();
  ASSERT_EQ(arrTracks.size(), 2u);
  EXPECT_EQ(arrTracks[0]->objectName(), "track_GR") << "tracks in list order";
  EXPECT_EQ(arrTracks[1]->objectName(), "track_RHOB");
  EXPECT_EQ(SeriesOf(arrTracks[0]), Runs(storeddata::DemoGR(), -999.25));
  EXPECT_EQ(SeriesOf(arrTracks[1]), Runs(storeddata::DemoRHOB(), -999.25));
  EXPECT_EQ(SeriesOf(arrTracks[0]).size(), 2u) << "one gap in GR";

  double dTop = storeddata::DemoGR().front().m_dX;
  double dBottom = storeddata::DemoGR().back().m_dX;
  for (QChartView* pTrack : arrTracks) {
    QValueAxis* pDepth = DepthAxis(pTrack);
    ASSERT_NE(pDepth, nullptr);
    EXPECT_EQ(pDepth->min(), dTop) << pTrack->objectName().toStdString();
    EXPECT_EQ(pDepth->max(), dBottom) << pTrack->objectName().toStdString();
    EXPECT_TRUE(pDepth->isReverse()) << "depth grows downwards";
  }
  // It draws, and unticking takes the track away.
  dlg.show();
  EXPECT_FALSE(arrTracks[0]->grab().isNull());
  ASSERT_TRUE(dlg.SetCurveTicked("GR", false));
  ASSERT_EQ(dlg.Tracks().size(), 1u);
  EXPECT_EQ(dlg.Tracks()[0]->objectName(), "track_RHOB");
  EXPECT_EQ(DepthAxis(dlg.Tracks()[0])->min(), storeddata::DemoRHOB().front().m_dX) << "RHOB's own range now";
}

TEST_P(StoredDataDlgTest, ASurveyIsDrawnAsVerticalSectionAndPlanView) {
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  EXPECT_EQ(dlg.SectionView(), nullptr);
  ASSERT_TRUE(dlg.SelectSurvey("Alder DS 1"));
  ASSERT_NE(dlg.SectionView(), nullptr);
  ASSERT_NE(dlg.PlanView(), nullptr);
  std::vector<CTestStation> arrStations = storeddata::DemoStations();
  std::vector<std::vector<QPointF>> arrPlan = SeriesOf(dlg.PlanView());
  ASSERT_EQ(arrPlan.size(), 1u);
  ASSERT_EQ(arrPlan[0].size(), arrStations.size());
  std::vector<std::vector<QPointF>> arrSection = SeriesOf(dlg.SectionView());
  ASSERT_EQ(arrSection.size(), 1u);
  ASSERT_EQ(arrSection[0].size(), arrStations.size());
  for (size_t i = 0; i < arrStations.size(); ++i) {
    EXPECT_NEAR(arrPlan[0][i].x(), arrStations[i].dEast, 0.005);
    EXPECT_NEAR(arrPlan[0][i].y(), arrStations[i].dNorth, 0.005);
    EXPECT_NEAR(arrSection[0][i].y(), arrStations[i].dTVD, 0.005);
  }
  // The section runs towards the bottom hole: its last point lies at the full closure distance.
  const CTestStation& last = arrStations.back();
  EXPECT_NEAR(arrSection[0].back().x(), std::hypot(last.dNorth, last.dEast), 0.01);
  EXPECT_TRUE(DepthAxis(dlg.SectionView())->isReverse());
  EXPECT_FALSE(DepthAxis(dlg.PlanView())->isReverse()) << "north is up";
}

TEST_P(StoredDataDlgTest, ExportButtonsWriteTheTickedCurvesToTheFileChosen) {
  CTempDir dir;
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", true));
  std::string strCsv = dir.File("chosen.csv");
  std::string strSuggested;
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
  CResult<std::string> expected = CCurveExporter(reader).Text(kDemoUWI, {"RHOB"}, EExportFormat::Csv);
  ASSERT_TRUE(expected.IsOk());
  EXPECT_EQ(ReadWholeFile(strCsv), expected.Value());

  // Nothing ticked: every curve; the file chosen is replaced (the dialog has asked).
  ASSERT_TRUE(dlg.SetCurveTicked("RHOB", false));
  std::string strLas = dir.File("all.las");
  WriteWholeFile(strLas, "old");
  m_runner.Queue([&](QDialog& dialog) {
    dynamic_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(strLas));
    return static_cast<int>(QDialog::Accepted);
  });
  dlg.findChild<QPushButton*>("m_btnExportLas")->click();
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
  for (int i = 0; i < kCount; ++i) arrSamples.push_back({500.0 + i * 0.01, std::sin(i * 0.001) * 100.0});
  arrSamples[123457].m_dY = 1000.0;  // one spike
  arrSamples[700001].m_dY = -999.25;  // one null
  ASSERT_TRUE(storeddata::WriteCurve(*m_pDatabase, kDemoUWI, "BIG", "", "-999.25", arrSamples).IsOk());
  CStoredDataDlg dlg(*m_pDatabase, m_messages, m_runner);
  ASSERT_TRUE(dlg.SetCurveTicked("BIG", true));
  ASSERT_EQ(dlg.Tracks().size(), 1u);
  std::vector<std::vector<QPointF>> arrSeries = SeriesOf(dlg.Tracks()[0]);
  EXPECT_EQ(arrSeries.size(), 2u) << "the null splits the line";
  size_t nPoints = 0;
  double dMax = -1e300;
  for (const std::vector<QPointF>& arrPoints : arrSeries) {
    nPoints += arrPoints.size();
    for (const QPointF& point : arrPoints) dMax = std::max(dMax, point.x());
  }
  EXPECT_LT(nPoints, 20000u) << "thinned to a few points per pixel";
  EXPECT_EQ(dMax, 1000.0) << "the spike survives the thinning";
}

// The main window's Data menu opens the window on its database, at the well chosen at Start.
class StoredDataMenuTest : public CQuorvelDlgFixture {};

TEST_F(StoredDataMenuTest, DataMenuOpensTheWindowAtTheChosenWell) {
  std::unique_ptr<CDynaDatabase> pDatabase = CDbTestEnvironment::Connect(EDriver::SQLite);
  ASSERT_TRUE(pDatabase);
  ASSERT_TRUE(storeddata::ClearTables(*pDatabase).IsOk());
  ASSERT_TRUE(storeddata::WriteWell(*pDatabase, "AAA", "Aspen").IsOk());
  ASSERT_TRUE(storeddata::WriteDemoWell(*pDatabase).IsOk());
  auto* pAction = Dlg().findChild<QAction*>("m_actionStoredData");
  ASSERT_NE(pAction, nullptr);

  pAction->trigger();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kText::kNoDatabase});
  EXPECT_TRUE(m_runner.Runs().empty());

  Dlg().SetDatabase(pDatabase.get());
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

INSTANTIATE_TEST_SUITE_P(Drivers, StoredDataDlgTest, ::testing::Values(EDriver::SQLite, EDriver::PostgreSQL),
                         [](const ::testing::TestParamInfo<EDriver>& param) { return DriverName(param.param); });

}  // namespace
