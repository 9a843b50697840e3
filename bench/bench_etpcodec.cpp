// Reading and writing streamed channel data: 100,000 points (one double each, one depth index)
// as 100 ChannelData messages of 1,000 data items, the size a store sends when asked for at most
// 1,000 items a message. The figure is the codec's share of the CPU time per 100,000 points.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "etp/etpmessage.h"

namespace {

constexpr int kMessages = 100;
constexpr int kItemsPerMessage = 1000;

std::vector<std::vector<uint8_t>> Frames() {
  std::vector<std::vector<uint8_t>> arrFrames;
  for (int m = 0; m < kMessages; ++m) {
    CEtpChannelData data;
    for (int i = 0; i < kItemsPerMessage; ++i) {
      const int64_t nPoint = int64_t{m} * kItemsPerMessage + i;
      data.arrData.push_back(CEtpDataItem{{1000000 + nPoint * 152}, nPoint % 6 + 1,
                                          {CEtpDataValue::CItem{std::in_place_index<1>, 50.0 + (nPoint % 977) * 0.125}},
                                          {}});
    }
    arrFrames.push_back(EncodeEtpMessage({MakeEtpHeader<CEtpChannelData>(m + 1), data}));
  }
  return arrFrames;
}

void BM_DecodeChannelData(benchmark::State& state) {
  const std::vector<std::vector<uint8_t>> arrFrames = Frames();
  for (auto _ : state) {
    for (const std::vector<uint8_t>& arrFrame : arrFrames) {
      CResult<CEtpMessage> message = DecodeEtpMessage(arrFrame);
      if (!message.IsOk()) state.SkipWithError(message.Status().ToString().c_str());
      benchmark::DoNotOptimize(message);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages * kItemsPerMessage);
}

void BM_EncodeChannelData(benchmark::State& state) {
  std::vector<CEtpMessage> arrMessages;
  for (const std::vector<uint8_t>& arrFrame : Frames()) arrMessages.push_back(DecodeEtpMessage(arrFrame).Value());
  for (auto _ : state) {
    for (const CEtpMessage& message : arrMessages) benchmark::DoNotOptimize(EncodeEtpMessage(message));
  }
  state.SetItemsProcessed(state.iterations() * kMessages * kItemsPerMessage);
}

}  // namespace

BENCHMARK(BM_DecodeChannelData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeChannelData)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
