// Building the main window, the start's share of our own work before the first paint, and the settings page,
// which is built when the user first opens it. Repeated builds find the fonts already loaded: these are the
// costs of the widgets themselves, below what the very first build in a process pays. The "First" cases time
// that first build once; run each alone in its own process (--benchmark_filter=BM_MainWindowFirstBuild), a few
// times, for what the start pays.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

#include "app/main_window.h"

namespace {

// The window as the start builds it.
void BM_MainWindowBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto window = std::make_unique<nubivex::MainWindow>();
    benchmark::DoNotOptimize(window.get());
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MainWindowBuild)->Unit(benchmark::kMillisecond);

// The settings page alone, built into a window that exists already.
void BM_SettingsPageBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<nubivex::MainWindow>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(&window->Settings());
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SettingsPageBuild)->Unit(benchmark::kMillisecond);

void BM_MainWindowFirstBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(new nubivex::MainWindow());  // kept: the process ends after
}
BENCHMARK(BM_MainWindowFirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

// The settings page's first build, into a window built first as the start does.
void BM_SettingsPageFirstBuild(benchmark::State& state) {
  auto* window = new nubivex::MainWindow();  // kept: the process ends after
  for (auto _ : state) benchmark::DoNotOptimize(&window->Settings());
}
BENCHMARK(BM_SettingsPageFirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
