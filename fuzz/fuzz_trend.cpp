// The temperature chart's model from arbitrary day records (downloaded text): no crash, every day kept in page
// order at increasing x inside the plot, every value read inside the scale with room to spare, the scale on
// whole steps, and the line runs covering exactly the days that have a value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "weather/trend.h"

namespace {

// Fields are separated by '|', days by '\n'; the first byte picks the page kind.
nubivex::ForecastTable Days(std::string_view text) {
  nubivex::ForecastTable days;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string fields[4];
    for (std::string& f : fields) {
      const std::size_t bar = line.find('|');
      f = std::string(line.substr(0, bar));
      line = bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1);
    }
    days.push_back({fields[0], fields[1], fields[2], fields[3], "", ""});
  }
  return days;
}

void CheckRuns(const nubivex::Trend& t, const std::vector<nubivex::TrendRun>& runs,
               std::optional<double> nubivex::TrendDay::*value) {
  std::size_t covered = 0;
  std::size_t next = 0;
  for (const nubivex::TrendRun& r : runs) {
    Check(r.First >= next && r.First <= r.Last && r.Last < t.Days.size());
    Check(r.First == 0 || !(t.Days[r.First - 1].*value));  // a run starts after a gap
    for (std::size_t i = r.First; i <= r.Last; ++i) Check((t.Days[i].*value).has_value());
    covered += r.Last - r.First + 1;
    next = r.Last + 2;
  }
  std::size_t withValue = 0;
  for (const nubivex::TrendDay& d : t.Days) withValue += (d.*value) ? 1 : 0;
  Check(covered == withValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = data[0] & 1 ? nubivex::ForecastPageKind::FifteenDay : nubivex::ForecastPageKind::SevenDay;
  const nubivex::ForecastTable days = Days(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const nubivex::Trend t = nubivex::MakeTrend(days, kind);

  Check(t.Days.size() == days.size());
  Check(t.Bottom < t.Top && t.TickStep > 0);
  Check(t.Bottom % t.TickStep == 0 && t.Top % t.TickStep == 0);
  Check((t.Top - t.Bottom) / t.TickStep <= 6);
  double lastX = 0;
  bool any = false;
  for (const nubivex::TrendDay& d : t.Days) {
    Check(d.X > lastX && d.X < 1);
    lastX = d.X;
    for (const std::optional<double>& v : {d.Low, d.High}) {
      if (!v) continue;
      any = true;
      Check(*v >= nubivex::kTrendLowestCelsius && *v <= nubivex::kTrendHighestCelsius);
      Check(*v - t.Bottom >= 2 && t.Top - *v >= 2);
      Check(t.Y(*v) > 0 && t.Y(*v) < 1);
      // What the chart writes reads back as (about) the same temperature.
      const std::optional<double> again = nubivex::TrendCelsius(nubivex::TrendCelsiusText(*v));
      Check(again && *again - *v < 0.051 && *v - *again < 0.051);
    }
  }
  Check(any == t.HasValues);
  CheckRuns(t, t.LowRuns(), &nubivex::TrendDay::Low);
  CheckRuns(t, t.HighRuns(), &nubivex::TrendDay::High);
  Check(t.LabelStep(15) * 15 >= t.Days.size());
  (void)nubivex::TrendReadout(t, "7日气温");
  return 0;
}
