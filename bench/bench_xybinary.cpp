// Merging newly fetched log samples into a stored curve block: one InsertSorted per sample (each
// copies the whole block) against the batch merge (one pass). 1,000 new samples, ascending as
// the store delivers them, spread over a block of 100,000 stored samples. Prints the speed-up
// and whether both ways left byte-identical blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/xybinary.h"

namespace {

constexpr int kStored = 100000;
// Positions are drawn with repeats from kStored slots, so two new samples can share one x; both
// merge paths see the same duplicates.
constexpr int kNew = 1000;

void FillStored(CXYBinary& block) {
  block.Free();
  // The stored x values run 1000.0, 1000.1, 1000.2 and so on in 0.1 steps, so the block starts
  // sorted by x.
  for (int i = 0; i < kStored; ++i) block.Add(1000.0 + i * 0.1, i % 97);
}

std::vector<CXYSample> NewSamples() {
  // The fixed seed gives every caller the same new samples, so BlocksIdentical merges the very
  // samples the benchmarks timed.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> at(0, kStored - 1);
  std::vector<int> arrAt(kNew);
  for (int& n : arrAt) n = at(random);
  // Sorting the positions makes the new samples ascend in x, the order MergeSorted is handed them
  // in.
  std::sort(arrAt.begin(), arrAt.end());
  std::vector<CXYSample> arrNew;
  // Adding 0.05 puts each new x halfway between stored n and n+1: n = 10 gives 1001.05, between
  // 1001.0 and 1001.1. The y of -1.0 differs from every stored y, which all lie between 0 and 96.
  for (int n : arrAt) arrNew.push_back({1000.0 + n * 0.1 + 0.05, -1.0});  // between stored samples
  return arrNew;
}

void BM_RepeatedInsertSorted(benchmark::State& state) {
  std::vector<CXYSample> arrNew = NewSamples();
  CXYBinary stored;
  FillStored(stored);
  for (auto _ : state) {
    // The copy of the stored block is made with the clock paused, so only the merging is timed and
    // each iteration starts from the same unmerged block.
    state.PauseTiming();
    CXYBinary block;
    block.CopyFrom(stored);
    state.ResumeTiming();
    for (const CXYSample& sample : arrNew) block.InsertSorted(sample.m_dX, sample.m_dY);
    // This keeps the compiler from dropping the merged block as unused.
    benchmark::DoNotOptimize(block.GetData());
  }
  // The rate counter reports new samples merged per second: kNew times the iteration count,
  // divided by the run time.
  state.counters["new_samples/s"] = benchmark::Counter(static_cast<double>(kNew) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}

void BM_MergeSorted(benchmark::State& state) {
  std::vector<CXYSample> arrNew = NewSamples();
  CXYBinary stored;
  FillStored(stored);
  for (auto _ : state) {
    state.PauseTiming();
    CXYBinary block;
    block.CopyFrom(stored);
    state.ResumeTiming();
    block.MergeSorted(arrNew);
    benchmark::DoNotOptimize(block.GetData());
  }
  state.counters["new_samples/s"] = benchmark::Counter(static_cast<double>(kNew) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RepeatedInsertSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeSorted)->Unit(benchmark::kMillisecond);

bool BlocksIdentical() {
  std::vector<CXYSample> arrNew = NewSamples();
  CXYBinary one;
  CXYBinary batch;
  FillStored(one);
  FillStored(batch);
  for (const CXYSample& sample : arrNew) one.InsertSorted(sample.m_dX, sample.m_dY);
  batch.MergeSorted(arrNew);
  // The lengths are compared first, so memcmp only runs when both blocks hold the same number of
  // bytes.
  return one.GetLength() == batch.GetLength() &&
         std::memcmp(one.GetData(), batch.GetData(), one.GetLength()) == 0;
}

// Keeps the time per iteration of each benchmark so main can state the ratio.
class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& arrRuns) override {
    // Only plain iteration runs are kept, not aggregates such as mean or median, and they are
    // keyed by the bare function name that main looks up.
    for (const Run& run : arrRuns)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        m_mapSeconds[run.run_name.function_name] = run.real_accumulated_time / run.iterations;
    // The usual console table still prints.
    ConsoleReporter::ReportRuns(arrRuns);
  }
  std::map<std::string, double> m_mapSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // A missing entry reads as 0 through operator[], for example when a filter skipped one
  // benchmark, and the speed-up line is then left out.
  double dOne = reporter.m_mapSeconds["BM_RepeatedInsertSorted"];
  double dBatch = reporter.m_mapSeconds["BM_MergeSorted"];
  if (dOne > 0 && dBatch > 0)
    std::printf("batch merge speed-up: %.0fx (%d new into %d stored)\n", dOne / dBatch, kNew, kStored);
  // The identity check runs after the timing, outside any benchmark, and the program returns 0
  // whatever it finds.
  std::printf("blocks byte-identical: %s\n", BlocksIdentical() ? "yes" : "NO");
  return 0;
}
