// The temperature chart's model: built on the UI thread whenever a forecast list is filled, for both pages. A
// real page has 7 or 8 days; a hostile page may have thousands, which the list fills a slice at a time but the
// chart takes at once.
#include <benchmark/benchmark.h>

#include <string>

#include "weather/trend.h"

namespace {

nubivex::ForecastTable Days(int n) {
  nubivex::ForecastTable days;
  for (int i = 0; i < n; ++i) {
    days.push_back({std::to_string(i % 31 + 1) + "日（周三）", i % 3 ? "小雨转多云" : "晴",
                    std::to_string(i % 9 - 8) + "℃", std::to_string(i % 13 - 2), "北风", "3-4级"});
  }
  return days;
}

void BM_MakeTrend(benchmark::State& state) {
  const nubivex::ForecastTable days = Days(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nubivex::MakeTrend(days, nubivex::ForecastPageKind::SevenDay));
}
BENCHMARK(BM_MakeTrend)->Arg(7)->Arg(15)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TrendReadout(benchmark::State& state) {
  const nubivex::Trend trend =
      nubivex::MakeTrend(Days(static_cast<int>(state.range(0))), nubivex::ForecastPageKind::SevenDay);
  for (auto _ : state) benchmark::DoNotOptimize(nubivex::TrendReadout(trend, "7日气温"));
}
BENCHMARK(BM_TrendReadout)->Arg(15)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
