#pragma once
// The temperature trend of a forecast page as a chart draws it: each day's low and high read as numbers, where
// each day stands along the x axis, and a temperature scale with some room above and below. Pure rules over the
// day records, no controls, so they are tested without a window; the chart widget only paints what this says.
// A temperature text that is not one plain number of degrees is no point at all: the line has a gap there, never
// a guessed value.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "weather/presentation.h"
#include "weather/records.h"

namespace nubivex {

// Temperatures a chart can place: a text outside this range is read as missing, so one absurd value on a
// hostile page cannot flatten every other day into a line.
inline constexpr double kTrendLowestCelsius = -99;
inline constexpr double kTrendHighestCelsius = 99;

// The degrees a forecast page's temperature text stands for: an optional sign ("-", "+", the minus sign U+2212
// or the full-width "－"), digits with at most one decimal point, and an optional "℃", with nothing else around
// them (ASCII spaces at either end are allowed). Empty for any other text and for values outside the range above.
std::optional<double> TrendCelsius(const std::string& text);
// How the chart writes a temperature: "-5℃", "6℃", "2.5℃" (one decimal at most).
std::string TrendCelsiusText(double celsius);

struct TrendDay {
  std::string Label;        // the day's heading, as the list's 日期 column has it
  std::string WeatherText;  // as the list's 状况 column has it
  WeatherPicture Picture = kNoPicture;
  std::optional<double> Low;
  std::optional<double> High;
  // False for the days of the other forecast page, added when the chart shows the whole fortnight.
  bool OwnPage = true;
  // The centre of the day's column, as a fraction of the plot's width (0 left edge, 1 right edge).
  double X = 0;
};

// A run of neighbouring days that all have a value: the chart joins them with one line.
struct TrendRun {
  std::size_t First = 0;
  std::size_t Last = 0;  // inclusive; First == Last is a lone point
  bool operator==(const TrendRun&) const = default;
};

struct Trend {
  std::vector<TrendDay> Days;
  // The scale, in whole degrees: Bottom < Top, both multiples of TickStep, at least 2 degrees beyond the lowest
  // and the highest value. With no value at all it is 0 to 10 and HasValues is false.
  int Bottom = 0;
  int Top = 10;
  int TickStep = 5;
  bool HasValues = false;

  // Where a temperature stands, as a fraction of the plot's height from the bottom (0) to the top (1).
  double Y(double celsius) const;
  // The scale's marks from Bottom to Top, TickStep apart.
  std::vector<int> Ticks() const;
  // The stretches of the low (or the high) line: a day without that value ends a run.
  std::vector<TrendRun> LowRuns() const;
  std::vector<TrendRun> HighRuns() const;
  // Show every n-th day's heading so that at most `room` headings are written (1 when all fit; room 0 counts as 1).
  std::size_t LabelStep(std::size_t room) const;
};

// The chart of one page's days, in page order; low and high as the lists show them (ForecastLowHigh).
Trend MakeTrend(const ForecastTable& days, ForecastPageKind page);
// The chart of the whole fortnight seen from `page`: the seven days, then the days 8 to 15, the days of the
// other page marked as not the page's own.
Trend MakeFortnightTrend(const ForecastTable& sevenDays, const ForecastTable& laterDays, ForecastPageKind page);

// What a screen reader says for the chart: a title, then per day "heading 状况 最低 -5℃ 最高 6℃", a missing
// value as "无数据"; days separated by "；". `title` names the chart ("7日气温").
std::string TrendReadout(const Trend& trend, const std::string& title);

}  // namespace nubivex
