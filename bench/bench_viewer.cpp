// The Stored Data window with a curve of a million samples, on Qt's offscreen platform against a
// SQLite database through unixODBC: the time from ticking the curve to the first painted track
// (read the block, check it, thin it, paint), the redraw after a zoom step or a pan step (thin the
// new range, paint the depth column and the track), and the thinning on its own. Figures only.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPixmap>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/messageservice.h"
#include "db/digitalcurveset.h"
#include "db/dynadatabase.h"
#include "sqlscript.h"
#include "tempdir.h"
#include "ui/dialogrunner.h"
#include "db/stored/curvecheck.h"
#include "db/stored/storedwellreader.h"
#include "ui/viewer/curvedecimator.h"
#include "ui/viewer/logplotview.h"
#include "ui/viewer/logtrackview.h"
#include "ui/viewer/storeddatadlg.h"

namespace {

constexpr int kSamples = 1000000;
constexpr char kUWI[] = "BENCH-1";

class CSilentMessages : public CMessageService {
 public:
  EMessageAnswer Show(const CMessage& message) override {
    std::fprintf(stderr, "bench_viewer: %s\n", message.strText.c_str());
    return EMessageAnswer::Ok;
  }
};

class CCancelAll : public CDialogRunner {
 public:
  int RunModal(QDialog&) override { return 0; }
};

// A SQLite database in a temporary folder holding one well with a curve of kSamples samples.
class CBenchDatabase {
 public:
  CBenchDatabase() {
    std::string strDir = m_dir.Path().string();
    WriteWholeFile(m_dir.File("odbcinst.ini"),
                   std::string("[Quorvel SQLite3]\nDriver=") + QUORVEL_ODBC_DRIVER_DIR + "/libsqlite3odbc.so\n");
    WriteWholeFile(m_dir.File("odbc.ini"),
                   "[Lithovar Bench]\nDriver=Quorvel SQLite3\nDatabase=" + strDir + "/viewer.db\nTimeout=5000\n");
    setenv("ODBCSYSINI", strDir.c_str(), 1);
    setenv("ODBCINI", m_dir.File("odbc.ini").c_str(), 1);
    CResult<bool> open =
        m_database.Open("Lithovar Bench", false, false, CDynaDatabase::BuildConnectString("lithovar", "unused"), false);
    if (!open.IsOk() || !open.Value()) {
      m_strProblem = open.Status().ToString();
      return;
    }
    CStatus status = RunSqlScript(m_database, std::string(QUORVEL_SOURCE_DIR) + "/tools/db/schema-sqlite.sql");
    if (status.IsOk())
      status = m_database.ExecuteSQL("INSERT INTO LV_WELL (UWI, WELL_NAME) VALUES (?, ?)",
                                     {CSqlParam::Text(kUWI), CSqlParam::Text("Bench")});
    CDigitalCurveSet curves;
    curves.m_pDatabase = &m_database;
    curves.FilterByKey(kUWI, "BIG");
    if (status.IsOk()) status = curves.Open();
    if (status.IsOk()) status = curves.AddNew();
    if (status.IsOk()) {
      curves.m_strUWI = kUWI;
      curves.m_strID = "BIG";
      curves.m_strUnits = "API";
      curves.m_strDepthUnits = "m";
      curves.m_numNullValue.SetText("-999.25");
      std::vector<CXYSample> arrSamples;
      arrSamples.reserve(kSamples);
      for (int i = 0; i < kSamples; ++i)
        arrSamples.push_back({1000.0 + i * 0.01, 60.0 + 40.0 * std::sin(i * 0.0007) + 5.0 * std::sin(i * 0.31)});
      curves.m_xyDigits.MergeSorted(arrSamples);
      curves.SetFieldDirty(&curves.m_xyDigits, true);
      status = curves.Update();
    }
    if (!status.IsOk()) m_strProblem = status.ToString();
  }

  CDynaDatabase& Database() { return m_database; }
  const std::string& Problem() const { return m_strProblem; }

 private:
  CTempDir m_dir;
  CDynaDatabase m_database;
  std::string m_strProblem;
};

CBenchDatabase& Bench() {
  static CBenchDatabase database;
  return database;
}

// Open the window on the well (it reads and checks its curves: the quality at a glance), tick
// the curve, paint the tracks: what the operator waits for from Data > Stored Data.
void BM_OpenToFirstPaint(benchmark::State& state) {
  if (!Bench().Problem().empty()) {
    state.SkipWithError(Bench().Problem().c_str());
    return;
  }
  CSilentMessages messages;
  CCancelAll dialogs;
  for (auto _ : state) {
    auto pDlg = std::make_unique<CStoredDataDlg>(Bench().Database(), messages, dialogs);
    pDlg->resize(1100, 720);
    pDlg->show();
    QApplication::processEvents();
    pDlg->SetCurveTicked("BIG", true);
    QPixmap picture = pDlg->Plot()->grab();
    benchmark::DoNotOptimize(picture);
    state.PauseTiming();
    pDlg.reset();
    state.ResumeTiming();
  }
  state.counters["samples"] = kSamples;
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// Tick the curve in a window already open (its block read when the window opened), then paint.
void BM_TickToFirstPaint(benchmark::State& state) {
  if (!Bench().Problem().empty()) {
    state.SkipWithError(Bench().Problem().c_str());
    return;
  }
  CSilentMessages messages;
  CCancelAll dialogs;
  for (auto _ : state) {
    state.PauseTiming();
    auto pDlg = std::make_unique<CStoredDataDlg>(Bench().Database(), messages, dialogs);
    pDlg->resize(1100, 720);
    pDlg->show();
    QApplication::processEvents();
    state.ResumeTiming();
    pDlg->SetCurveTicked("BIG", true);
    QPixmap picture = pDlg->Plot()->grab();
    benchmark::DoNotOptimize(picture);
    state.PauseTiming();
    pDlg.reset();
    state.ResumeTiming();
  }
  state.counters["samples"] = kSamples;
}
BENCHMARK(BM_TickToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// An open window showing the curve, for the redraw figures.
class COpenWindow {
 public:
  COpenWindow() : m_pDlg(std::make_unique<CStoredDataDlg>(Bench().Database(), m_messages, m_dialogs)) {
    m_pDlg->resize(1100, 720);
    m_pDlg->show();
    QApplication::processEvents();
    m_pDlg->SetCurveTicked("BIG", true);
    QApplication::processEvents();
    m_pDlg->Plot()->grab();
  }
  CLogPlotView& Plot() { return *m_pDlg->Plot(); }

 private:
  CSilentMessages m_messages;
  CCancelAll m_dialogs;
  std::unique_ptr<CStoredDataDlg> m_pDlg;
};

// One wheel notch in or out about the middle, then the repaint of the depth column and track;
// state.range(0) is the share of the well shown, in thousandths (1000: the whole well).
void BM_ZoomRedraw(benchmark::State& state) {
  if (!Bench().Problem().empty()) {
    state.SkipWithError(Bench().Problem().c_str());
    return;
  }
  COpenWindow window;
  CLogPlotView& plot = window.Plot();
  const CDepthWindow& depths = plot.Window();
  double dExtent = depths.ExtentBottom() - depths.ExtentTop();
  double dMiddle = depths.ExtentTop() + dExtent / 2.0;
  double dSpan = dExtent * static_cast<double>(state.range(0)) / 1000.0;
  (void)plot.ShowRange(dMiddle - dSpan / 2.0, dMiddle + dSpan / 2.0);
  bool bIn = true;
  for (auto _ : state) {
    // Out from the whole well changes nothing, so the whole-well figure zooms in then back.
    plot.ZoomAt(dMiddle, bIn ? 0.8 : 1.25);
    bIn = !bIn;
    QPixmap picture = plot.grab();
    benchmark::DoNotOptimize(picture);
  }
  state.counters["samples_shown"] = kSamples * static_cast<double>(state.range(0)) / 1000.0;
}
BENCHMARK(BM_ZoomRedraw)->Arg(1000)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);

// A pan by a tenth of the range shown (as Shift+wheel or a drag does), then the repaint.
void BM_PanRedraw(benchmark::State& state) {
  if (!Bench().Problem().empty()) {
    state.SkipWithError(Bench().Problem().c_str());
    return;
  }
  COpenWindow window;
  CLogPlotView& plot = window.Plot();
  const CDepthWindow& depths = plot.Window();
  double dExtent = depths.ExtentBottom() - depths.ExtentTop();
  double dSpan = dExtent * static_cast<double>(state.range(0)) / 1000.0;
  (void)plot.ShowRange(depths.ExtentTop() + dExtent / 4.0, depths.ExtentTop() + dExtent / 4.0 + dSpan);
  double dStep = dSpan / 10.0;
  int nSteps = 0;
  for (auto _ : state) {
    // Back and forth, so the range stays inside the well however many iterations run.
    plot.Pan((nSteps++ / 5) % 2 == 0 ? dStep : -dStep);
    QPixmap picture = plot.grab();
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_PanRedraw)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);

// The parts of opening that are not drawing: reading the block from the database, and checking
// its quality (the list's Quality column and the read-out's step).
void BM_ReadCurve(benchmark::State& state) {
  if (!Bench().Problem().empty()) {
    state.SkipWithError(Bench().Problem().c_str());
    return;
  }
  CStoredWellReader reader(Bench().Database());
  for (auto _ : state) {
    CResult<CStoredCurve> curve = reader.ReadCurve(kUWI, "BIG");
    if (!curve.IsOk()) state.SkipWithError(curve.Status().ToString().c_str());
    benchmark::DoNotOptimize(curve);
  }
}
BENCHMARK(BM_ReadCurve)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CheckCurve(benchmark::State& state) {
  CStoredCurve curve;
  curve.info.bHasNullValue = true;
  curve.info.dNullValue = -999.25;
  for (int i = 0; i < kSamples; ++i) {
    curve.arrDepth.push_back(1000.0 + i * 0.01);
    curve.arrValue.push_back(std::sin(i * 0.0007));
  }
  for (auto _ : state) benchmark::DoNotOptimize(CCurveCheck::Check(curve));
}
BENCHMARK(BM_CheckCurve)->Unit(benchmark::kMillisecond);

// The thinning alone, for a track 720 pixels high.
void BM_ThinForDrawing(benchmark::State& state) {
  CStoredCurve curve;
  curve.info.bHasNullValue = true;
  curve.info.dNullValue = -999.25;
  for (int i = 0; i < kSamples; ++i) {
    curve.arrDepth.push_back(1000.0 + i * 0.01);
    curve.arrValue.push_back(std::sin(i * 0.0007));
  }
  size_t nPoints = 0;
  for (auto _ : state) {
    std::vector<CPlotSegment> arrSegments =
        CCurveDecimator::Segments(curve, curve.arrDepth.front(), curve.arrDepth.back(), 720);
    nPoints = arrSegments.empty() ? 0 : arrSegments.front().size();
    benchmark::DoNotOptimize(arrSegments);
  }
  state.counters["points"] = static_cast<double>(nPoints);
}
BENCHMARK(BM_ThinForDrawing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
