// How long each parser takes on the recorded responses, and on a large page built from them.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "weather/parsers.h"

namespace {

// Reads the whole recorded answer under NUBIVEX_FIXTURES/service/ as bytes. A file that cannot be
// opened also gives empty text, so both cases throw and the benchmark stops rather than timing a
// parse of nothing.
std::string Fixture(const std::string& relative) {
  std::ifstream in(std::string(NUBIVEX_FIXTURES) + "/service/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  if (out.str().empty()) throw std::runtime_error("missing fixture " + relative);
  return out.str();
}

// The size that padded and repeated inputs grow to: 300 * 1024 = 307200 bytes. The result may go
// past it by up to one round of growth.
constexpr std::size_t kLargePage = 300 * 1024;

// About 300 KB: other recorded pages (without the parser's markers) before and after the real one, so the
// markers sit deep in the text.
std::string Padded(const std::string& page, const std::string& filler) {
  // Each round adds one filler on each side, so the real page stays near the middle. Example: a 30
  // KB page with a 40 KB filler gives 110, 190, 270, then 350 KB, so four fillers on each side.
  std::string before, after;
  while (before.size() + after.size() + page.size() < kLargePage) {
    before += filler;
    after += filler;
  }
  return before + page + after;
}

// About 300 KB of one region holding hundreds of days: the per-day work dominates.
std::string ManyDays(const std::string& page, const std::string& open, const std::string& close) {
  // Takes the text between the first `open` and the next `close` after it. That text is repeated
  // until the region reaches kLargePage. The head up to `open` and the tail from `close` onward
  // are kept, so the page's frame around the list is unchanged.
  const std::size_t start = page.find(open) + open.size();
  const std::size_t end = page.find(close, start);
  const std::string days = page.substr(start, end - start);
  std::string region;
  while (region.size() < kLargePage) region += days;
  return page.substr(0, start) + region + page.substr(end);
}

// The alarm and search parsers also have a form that tells whether the answer was well formed.
nubivex::AlarmTable Alarms(std::string_view text) { return nubivex::ParseAlarms(text); }
// These wrappers pick the one-argument form of each parser, so Run gets a single callable rather
// than an overloaded name.
std::vector<nubivex::CityMatch> Places(std::string_view text) { return nubivex::ParseCitySearch(text); }

// The text is built before Run is called, so reading and padding fixtures are not timed. Each
// iteration parses the same text.
template <typename Parse>
void Run(benchmark::State& state, const std::string& text, Parse parse) {
  for (auto _ : state) benchmark::DoNotOptimize(parse(text));
  // The report then shows throughput: iterations times input length, per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseCurrentConditions(benchmark::State& s) {
  Run(s, Fixture("data/sk_2d/101010100.html"), nubivex::ParseCurrentConditions);
}
void BM_ParseSunTimes(benchmark::State& s) { Run(s, Fixture("web/weather1d/101010100.shtml"), nubivex::ParseSunTimes); }
void BM_ParseAlarms(benchmark::State& s) { Run(s, Fixture("data/dingzhi/101280101.html"), Alarms); }
void BM_ParseSevenDayForecast(benchmark::State& s) {
  Run(s, Fixture("web/weather/101010100.shtml"), nubivex::ParseSevenDayForecast);
}
void BM_ParseFifteenDayForecast(benchmark::State& s) {
  Run(s, Fixture("web/weather15d/101010100.shtml"), nubivex::ParseFifteenDayForecast);
}
void BM_ParseCitySearch(benchmark::State& s) { Run(s, Fixture("search/北京.txt"), Places); }

// The filler is a page of another kind, so it lacks this parser's markers and only pushes the real
// ones deeper.
void BM_ParseSunTimes_300KB(benchmark::State& s) {
  Run(s, Padded(Fixture("web/weather1d/101010100.shtml"), Fixture("web/weather/101280101.shtml")),
      nubivex::ParseSunTimes);
}
void BM_ParseSevenDayForecast_300KB(benchmark::State& s) {
  Run(s, Padded(Fixture("web/weather/101010100.shtml"), Fixture("web/weather1d/101280101.shtml")),
      nubivex::ParseSevenDayForecast);
}
void BM_ParseFifteenDayForecast_300KB(benchmark::State& s) {
  Run(s, Padded(Fixture("web/weather15d/101010100.shtml"), Fixture("web/weather1d/101280101.shtml")),
      nubivex::ParseFifteenDayForecast);
}
// The repeated region is the list of day items, so the parser walks hundreds of days.
void BM_ParseSevenDayForecast_300KB_ManyDays(benchmark::State& s) {
  Run(s, ManyDays(Fixture("web/weather/101010100.shtml"), "<ul class=\"t clearfix\">", "</ul>"),
      nubivex::ParseSevenDayForecast);
}
void BM_ParseFifteenDayForecast_300KB_ManyDays(benchmark::State& s) {
  Run(s, ManyDays(Fixture("web/weather15d/101010100.shtml"), "<ul class=\"t clearfix\">", "</ul>"),
      nubivex::ParseFifteenDayForecast);
}
void BM_ParseCitySearch_300KB(benchmark::State& s) {
  // One answer with a few thousand places.
  const std::string one = Fixture("search/北京.txt");
  // Keeps what lies between the first '[' and the last ']', which is the list of places without
  // its brackets.
  const std::string items = one.substr(one.find('[') + 1, one.rfind(']') - one.find('[') - 1);
  // The copies are joined with commas and wrapped again in the same callback form, so the body is
  // still one well-formed answer.
  std::string body = "success_jsonpCallback([" + items;
  while (body.size() < kLargePage) body += "," + items;
  body += "])";
  Run(s, body, Places);
}

// Each case runs with the library's default iteration count and time unit.
BENCHMARK(BM_ParseCurrentConditions);
BENCHMARK(BM_ParseSunTimes);
BENCHMARK(BM_ParseAlarms);
BENCHMARK(BM_ParseSevenDayForecast);
BENCHMARK(BM_ParseFifteenDayForecast);
BENCHMARK(BM_ParseCitySearch);
BENCHMARK(BM_ParseSunTimes_300KB);
BENCHMARK(BM_ParseSevenDayForecast_300KB);
BENCHMARK(BM_ParseFifteenDayForecast_300KB);
BENCHMARK(BM_ParseSevenDayForecast_300KB_ManyDays);
BENCHMARK(BM_ParseFifteenDayForecast_300KB_ManyDays);
BENCHMARK(BM_ParseCitySearch_300KB);

}  // namespace
