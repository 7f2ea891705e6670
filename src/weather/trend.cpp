/*
 * Turns forecast tables into chart data. AppendDays copies each day's label, weather text, picture
 * and parsed low and high into TrendDay records. Finish then spaces those days evenly along x and
 * fits a scale around their values, and the Trend methods map values and split the lines for
 * painting. MakeTrend and MakeFortnightTrend must call AppendDays before Finish, because Finish
 * reads Days to set X and the scale. TrendCelsius parses strictly, so any text it rejects becomes
 * a gap in the line rather than a point.
 */
#include "weather/trend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nubivex {
namespace {

constexpr const char* kCelsiusSign = "\u2103";  // ℃
// The three minus forms as UTF-8 bytes. The two non-ASCII ones are several bytes long, so a match
// advances i by the whole byte length of the sign.
constexpr const char* kMinusSigns[] = {"-", "\u2212", "\uFF0D"};
// The room kept between the outermost values and the scale's ends, in degrees.
constexpr double kMargin = 2;
// Scale steps, finest first: the first that needs at most kMaxIntervals steps wins.
constexpr int kSteps[] = {2, 5, 10, 20, 50};
constexpr int kMaxIntervals = 6;

// `at` must not exceed s.size(). A tail shorter than the prefix simply fails to match.
bool StartsWith(const std::string& s, std::size_t at, const char* prefix) {
  return s.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// `kind` chooses which columns ForecastLowHigh reads for each day. `ownPage` is copied unchanged
// onto every day this call appends.
void AppendDays(Trend& trend, const ForecastTable& days, ForecastPageKind kind, bool ownPage) {
  for (const ForecastDay& day : days) {
    const LowHigh t = ForecastLowHigh(day, kind);
    TrendDay d;
    d.Label = day.DayLabel;
    d.WeatherText = day.WeatherText;
    d.Picture = ForecastWeatherPicture(day.WeatherText);
    d.Low = TrendCelsius(t.Low);
    d.High = TrendCelsius(t.High);
    d.OwnPage = ownPage;
    trend.Days.push_back(std::move(d));
  }
}

// Places the days along the axis and fits the scale around their values.
void Finish(Trend& trend) {
  const std::size_t n = trend.Days.size();
  // Each day sits at the centre of an equal slice. For n = 7, day 0 is at 0.5/7 ≈ 0.071 and day 6
  // at 6.5/7 ≈ 0.929. With no days the loop never runs, so nothing divides by zero.
  for (std::size_t i = 0; i < n; ++i) trend.Days[i].X = (static_cast<double>(i) + 0.5) / static_cast<double>(n);
  double lowest = 0;
  double highest = 0;
  trend.HasValues = false;
  for (const TrendDay& d : trend.Days) {
    for (const std::optional<double>& v : {d.Low, d.High}) {
      if (!v) continue;
      // The first value seeds both lowest and highest, so the zero starting values never widen the
      // range.
      lowest = trend.HasValues ? std::min(lowest, *v) : *v;
      highest = trend.HasValues ? std::max(highest, *v) : *v;
      trend.HasValues = true;
    }
  }
  // With no value at all the scale falls back to a fixed 0 to 10 in steps of 5, which matches the
  // header's defaults.
  if (!trend.HasValues) {
    trend.Bottom = 0;
    trend.Top = 10;
    trend.TickStep = 5;
    return;
  }
  // Worked example with lowest -5 and highest 6. Step 2 gives -8 to 8, which is 8 intervals, too
  // many. Step 5 gives floor(-7/5)·5 = -10 and ceil(8/5)·5 = 10, which is 4 intervals, so step 5
  // wins. TrendCelsius keeps values within ±99, so step 50 yields at most -150 to 150, six
  // intervals; the loop therefore always stops on a step that fits.
  for (const int step : kSteps) {
    trend.TickStep = step;
    trend.Bottom = static_cast<int>(std::floor((lowest - kMargin) / step)) * step;
    trend.Top = static_cast<int>(std::ceil((highest + kMargin) / step)) * step;
    // Top and Bottom are both multiples of step, so this integer division is exact.
    if ((trend.Top - trend.Bottom) / step <= kMaxIntervals) break;
  }
}

// `value` is a member pointer, so one routine serves both the Low and the High line. Example:
// values on days 0, 1 and 3 but not day 2 give the runs {0,1} and {3,3}.
std::vector<TrendRun> Runs(const std::vector<TrendDay>& days, std::optional<double> TrendDay::*value) {
  std::vector<TrendRun> runs;
  bool open = false;
  for (std::size_t i = 0; i < days.size(); ++i) {
    if (!(days[i].*value)) {
      open = false;
      continue;
    }
    // `open` means the last run ended at i-1, so that run is stretched instead of a new one being
    // started.
    if (open) {
      runs.back().Last = i;
    } else {
      runs.push_back({i, i});
      open = true;
    }
  }
  return runs;
}

}  // namespace

std::optional<double> TrendCelsius(const std::string& text) {
  std::size_t at = 0;
  std::size_t end = text.size();
  while (at < end && text[at] == ' ') ++at;
  while (end > at && text[end - 1] == ' ') --end;
  // Only ASCII spaces are trimmed. A tab or a full-width space stays in the text, and the final
  // length check then rejects it.
  const std::string s = text.substr(at, end - at);
  std::size_t i = 0;
  bool negative = false;
  for (const char* minus : kMinusSigns) {
    if (StartsWith(s, 0, minus)) {
      negative = true;
      i = std::char_traits<char>::length(minus);
      break;
    }
  }
  // A "+" is looked for only when no minus matched. So "-+3" fails: after the "-", the "+" is not
  // a digit.
  if (!negative && StartsWith(s, 0, "+")) i = 1;
  double value = 0;
  std::size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (s[i] - '0');
    // Stopping early means a long run of digits such as "123456" can never grow the double without
    // bound.
    if (value > 1000) return std::nullopt;  // far out of range already; also keeps long digit runs harmless
  }
  // Text with no integer digits, such as ".5", "℃" alone or an empty text, is no number.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    ++i;
    double scale = 0.1;
    std::size_t fraction = 0;
    // The scale shrinks by ten per digit: "2.35" becomes 2 + 0.3 + 0.05.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++fraction, scale /= 10) value += (s[i] - '0') * scale;
    // A point with no digits after it, as in "3.", is rejected.
    if (fraction == 0) return std::nullopt;
  }
  // "℃" is the only unit accepted. "°C" or "C" stays unconsumed, and the check on the next line
  // then rejects the text.
  if (StartsWith(s, i, kCelsiusSign)) i += std::char_traits<char>::length(kCelsiusSign);
  if (i != s.size()) return std::nullopt;
  if (negative) value = -value;
  // The range is checked after the sign is applied, so "-100" is rejected while "-99" passes.
  if (value < kTrendLowestCelsius || value > kTrendHighestCelsius) return std::nullopt;
  return value;
}

std::string TrendCelsiusText(double celsius) {
  // The value is rounded to tenths first. 5.96 becomes 60 tenths, is whole, and prints "6". 2.46
  // becomes 25 tenths and prints "2.5".
  const double tenths = std::round(celsius * 10);
  char buffer[32];
  if (std::fmod(tenths, 10) == 0) {
    std::snprintf(buffer, sizeof buffer, "%.0f", tenths / 10);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1f", tenths / 10);
  }
  std::string text = buffer;
  // A tiny negative such as -0.04 rounds to -0 tenths, and "%.0f" prints that as "-0".
  if (text == "-0") text = "0";
  return text + kCelsiusSign;
}

// Example with Bottom -10 and Top 10: 6℃ gives 16/20 = 0.8. Finish always leaves Top above Bottom,
// so the divisor is never zero.
double Trend::Y(double celsius) const { return (celsius - Bottom) / static_cast<double>(Top - Bottom); }

std::vector<int> Trend::Ticks() const {
  std::vector<int> ticks;
  // Bottom and Top are multiples of TickStep, so Top itself is the last mark. Example: -10, -5, 0,
  // 5, 10.
  for (int t = Bottom; t <= Top; t += TickStep) ticks.push_back(t);
  return ticks;
}

std::vector<TrendRun> Trend::LowRuns() const { return Runs(Days, &TrendDay::Low); }
std::vector<TrendRun> Trend::HighRuns() const { return Runs(Days, &TrendDay::High); }

std::size_t Trend::LabelStep(std::size_t room) const {
  room = std::max<std::size_t>(room, 1);
  // Ceiling division. With 15 days and room 6, (15+5)/6 = 3, so every third heading is shown, five
  // in all. With no days the result is still 1.
  return std::max<std::size_t>(1, (Days.size() + room - 1) / room);
}

Trend MakeTrend(const ForecastTable& days, ForecastPageKind page) {
  Trend trend;
  AppendDays(trend, days, page, true);
  Finish(trend);
  return trend;
}

// Each table is always read with its own kind. `page` only decides which half is marked OwnPage;
// for any other page kind, both halves are false.
Trend MakeFortnightTrend(const ForecastTable& sevenDays, const ForecastTable& laterDays, ForecastPageKind page) {
  Trend trend;
  AppendDays(trend, sevenDays, ForecastPageKind::SevenDay, page == ForecastPageKind::SevenDay);
  AppendDays(trend, laterDays, ForecastPageKind::FifteenDay, page == ForecastPageKind::FifteenDay);
  Finish(trend);
  return trend;
}

std::string TrendReadout(const Trend& trend, const std::string& title) {
  const auto value = [](const std::optional<double>& v) { return v ? TrendCelsiusText(*v) : std::string("无数据"); };
  std::string text = title + "：";
  bool first = true;
  for (const TrendDay& d : trend.Days) {
    if (!first) text += "；";
    first = false;
    text += d.Label;
    if (!d.WeatherText.empty()) text += " " + d.WeatherText;
    text += " 最低 " + value(d.Low) + " 最高 " + value(d.High);
  }
  // With no days the readout is the title followed directly by the missing-data text.
  if (trend.Days.empty()) text += "无数据";
  return text;
}

}  // namespace nubivex
