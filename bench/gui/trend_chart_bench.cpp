// Painting the temperature chart: once per show or toggle of a forecast page, on the UI thread, at the form's
// 578 x 288 size, at 1x and 2x (a 2x screen paints four times the pixels).
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <string>

#include "app/trend_chart.h"
#include "weather/trend.h"

namespace {

void BM_TrendChartPaint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int scale = static_cast<int>(state.range(1));
  nubivex::ForecastTable days;
  for (int i = 0; i < n; ++i) {
    days.push_back({std::to_string(i % 31 + 1) + "日（周三）", i % 3 ? "小雨转多云" : "晴",
                    std::to_string(i % 9 - 8) + "℃", std::to_string(i % 13 - 2), "北风", "3-4级"});
  }
  nubivex::TrendChart chart;
  chart.resize(578, 288);
  chart.SetTrend(nubivex::MakeTrend(days, nubivex::ForecastPageKind::SevenDay), QString());
  QImage image(578 * scale, 288 * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    chart.render(&image);
  }
}
BENCHMARK(BM_TrendChartPaint)->Args({7, 1})->Args({15, 1})->Args({15, 2})->Args({1000, 1})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
