// Drawing the temperature tray icon: it is drawn on the UI thread whenever a refresh changes the picture, the
// digits or the mark of old weather (a refresh that changes nothing reuses the last drawing).
#include <QApplication>

#include <benchmark/benchmark.h>

#include "alarms/tray_temperature_icon.h"
#include "weather/presentation.h"

namespace {

// One image; the font search dominates, so a wide text at each size is the case to watch.
void BM_TrayTemperatureImage(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(nubivex::alarms::TrayTemperatureImage(nubivex::kSnowPicture, QStringLiteral("-12°"),
                                                                   false, size));
}
BENCHMARK(BM_TrayTemperatureImage)->Arg(16)->Arg(22)->Arg(24)->Arg(32)->Arg(48)->Arg(64)->Unit(benchmark::kMicrosecond);

// The whole icon, as one refresh draws it: every size.
void BM_TrayTemperatureIcon(benchmark::State& state) {
  const bool old = state.range(0) != 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(nubivex::alarms::TrayTemperatureIcon(nubivex::kSnowPicture, QStringLiteral("-12°"), old));
}
BENCHMARK(BM_TrayTemperatureIcon)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
