// The Stored Data window with a curve of a million samples, on Qt's offscreen platform against a
// SQLite database through unixODBC: the time from ticking the curve to the first painted track
// (read the block, thin it, build the series, paint), and the thinning on its own. Figures only.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QChartView>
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
#include "ui/viewer/curvedecimator.h"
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

// Tick the curve in an open window, then paint it: what the operator waits for.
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
    QPixmap picture = pDlg->Tracks().front()->grab();
    benchmark::DoNotOptimize(picture);
    state.PauseTiming();
    pDlg.reset();
    state.ResumeTiming();
  }
  state.counters["samples"] = kSamples;
}
BENCHMARK(BM_TickToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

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
