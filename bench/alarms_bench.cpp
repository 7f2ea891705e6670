// The alarm summary of a hostile alarm document: tens of thousands of alarms, each of a kind not seen before,
// so the caption keeps growing. It runs on the UI thread after every refresh.
#include <benchmark/benchmark.h>

#include <string>

#include "weather/presentation.h"

namespace {

void BM_AlarmSummaryDistinctKinds(benchmark::State& state) {
  nubivex::AlarmTable alarms;
  for (int i = 0; i < state.range(0); ++i) alarms.Append("detail", "title", "蓝色", "暴雨" + std::to_string(i));
  for (auto _ : state) benchmark::DoNotOptimize(nubivex::AlarmSummary(alarms));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AlarmSummaryDistinctKinds)->Arg(1000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_AlarmSummaryOneKind(benchmark::State& state) {
  nubivex::AlarmTable alarms;
  for (int i = 0; i < state.range(0); ++i) alarms.Append("detail", "title", "蓝色", "暴雨");
  for (auto _ : state) benchmark::DoNotOptimize(nubivex::AlarmSummary(alarms));
}
BENCHMARK(BM_AlarmSummaryOneKind)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace
