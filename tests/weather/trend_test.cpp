// The temperature chart's model: which texts are temperatures, where the days stand, the scale, the gaps and
// what a screen reader hears.
#include <gtest/gtest.h>

#include "weather/trend.h"

namespace nubivex {
namespace {

// A seven-day page's day: Temperature1 is the low, Temperature2 the high.
ForecastDay Day(const std::string& label, const std::string& low, const std::string& high,
                const std::string& weather = "晴") {
  // The brace list fills DayLabel, WeatherText, Temperature1, Temperature2, WindDirection and
  // WindForce in that order, so the low goes third and the high fourth.
  return {label, weather, low, high, "北风", "3级"};
}

// One number is accepted, optionally signed with '+', '-', the full-width minus or U+2212, with
// decimals only when digits follow the point, an optional trailing ℃ and surrounding spaces.
// Magnitudes of 100 or more, "°C", full-width digits, a leading tab and any extra text all give no
// value.
TEST(Trend, TemperatureTexts) {
  const struct {
    const char* text;
    std::optional<double> celsius;
  } cases[] = {
      {"6", 6},          {"-5℃", -5},      {"+3℃", 3},       {"−7℃", -7},  // U+2212
      {"－8", -8},       {" 12℃ ", 12},    {"2.5℃", 2.5},    {"0", 0},
      {"-0℃", 0},        {"99℃", 99},      {"-99", -99},     {"", std::nullopt},
      {"NULL", std::nullopt}, {"℃", std::nullopt}, {"-", std::nullopt}, {"100", std::nullopt},
      {"-100℃", std::nullopt}, {"12℃/3", std::nullopt}, {"1.℃", std::nullopt}, {"5°C", std::nullopt},
      {"３", std::nullopt}, {"12a", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"--5", std::nullopt}, {"5℃℃", std::nullopt}, {"\t5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TrendCelsius(c.text), c.celsius) << c.text;
}

TEST(Trend, TemperatureWriting) {
  const struct {
    double celsius;
    const char* text;
  } cases[] = {{6, "6℃"}, {-5, "-5℃"}, {0, "0℃"}, {-0.01, "0℃"}, {2.5, "2.5℃"}, {-2.25, "-2.3℃"}, {99, "99℃"}};
  for (const auto& c : cases) EXPECT_EQ(TrendCelsiusText(c.celsius), c.text) << c.celsius;
}

// Days split the width into equal columns and each stands in the middle of its own: day i of n is
// at (i + 0.5) / n, so seven days begin at 0.5 / 7 ≈ 0.071 and a single day stands at 0.5.
TEST(Trend, DaysStandInTheMiddleOfEqualColumns) {
  const Trend seven = MakeTrend(ForecastTable(7, Day("d", "1", "5")), ForecastPageKind::SevenDay);
  ASSERT_EQ(seven.Days.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(seven.Days[i].X, (i + 0.5) / 7) << i;
  const Trend one = MakeTrend({Day("12日", "-3℃", "4")}, ForecastPageKind::SevenDay);
  ASSERT_EQ(one.Days.size(), 1u);
  EXPECT_DOUBLE_EQ(one.Days[0].X, 0.5);
}

TEST(Trend, LowAndHighAsTheListsShowThem) {
  // The seven-day page writes the low first, the fifteen-day page the high first; both charts show them as
  // low and high.
  const Trend seven = MakeTrend({Day("12日（今天）", "-5℃", "6", "小雨转多云")}, ForecastPageKind::SevenDay);
  EXPECT_EQ(seven.Days[0].Low, -5);
  EXPECT_EQ(seven.Days[0].High, 6);
  EXPECT_EQ(seven.Days[0].Label, "12日（今天）");
  // The weather text decides the Picture; this text yields kRainPicture.
  EXPECT_EQ(seven.Days[0].Picture, kRainPicture);
  // On the fifteen-day page Temperature1 ("4") is the high and Temperature2 ("-7℃") the low, so
  // the trend reads the columns by page kind.
  const Trend later = MakeTrend({{"周六（19日）", "晴", "4", "-7℃", "西北风", "3-4级"}}, ForecastPageKind::FifteenDay);
  EXPECT_EQ(later.Days[0].Low, -7);
  EXPECT_EQ(later.Days[0].High, 4);
}

// Every case must leave at least 2 degrees between any value and either end, at most six steps,
// and both ends on multiples of the step. In winter the values run from -8 to 6, so the scale must
// reach at least -10 and 8, and the nearest multiples of 5 are -10 and 10.
TEST(Trend, ScaleLeavesRoomAndEndsOnWholeSteps) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> lowHigh;
    int bottom, top, step;
  } cases[] = {
      // Beijing in December: -8 to 6, plus 2 degrees each side, on a 5-degree scale.
      {"winter", {{"-5℃", "6"}, {"-8℃", "0"}, {"-6℃", "4"}}, -10, 10, 5},
      {"one value", {{"20", ""}}, 18, 22, 2},
      {"narrow", {{"21", "24"}}, 18, 26, 2},
      {"all below zero", {{"-31", "-22"}}, -35, -20, 5},
      {"a value on a step still gets room", {{"0", "10"}}, -5, 15, 5},
      {"wide", {{"-40", "45"}}, -60, 60, 20},
      {"widest", {{"-99", "99"}}, -150, 150, 50},
  };
  for (const auto& c : cases) {
    ForecastTable days;
    for (const auto& [low, high] : c.lowHigh) days.push_back(Day("d", low, high));
    const Trend t = MakeTrend(days, ForecastPageKind::SevenDay);
    EXPECT_TRUE(t.HasValues) << c.what;
    EXPECT_EQ(t.Bottom, c.bottom) << c.what;
    EXPECT_EQ(t.Top, c.top) << c.what;
    EXPECT_EQ(t.TickStep, c.step) << c.what;
    EXPECT_LE((t.Top - t.Bottom) / t.TickStep, 6) << c.what;
    EXPECT_EQ(t.Bottom % t.TickStep, 0) << c.what;
    EXPECT_EQ(t.Top % t.TickStep, 0) << c.what;
    for (const TrendDay& d : t.Days) {
      for (const auto& v : {d.Low, d.High}) {
        if (!v) continue;
        EXPECT_GE(*v - t.Bottom, 2) << c.what;
        EXPECT_GE(t.Top - *v, 2) << c.what;
        // Y gives a temperature's place as a fraction of the height, so room at both ends keeps
        // every point strictly between 0 and 1.
        EXPECT_GT(t.Y(*v), 0) << c.what;
        EXPECT_LT(t.Y(*v), 1) << c.what;
      }
    }
    // Ticks must run from Bottom to Top; only its two ends are checked here.
    const std::vector<int> ticks = t.Ticks();
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), t.Bottom) << c.what;
    EXPECT_EQ(ticks.back(), t.Top) << c.what;
  }
}

// Y grows with temperature, so colder days stand lower, and Bottom and Top map to exactly 0 and 1.
TEST(Trend, NegativeTemperaturesStandBelowZero) {
  const Trend t = MakeTrend({Day("a", "-12℃", "-3"), Day("b", "-1", "3")}, ForecastPageKind::SevenDay);
  EXPECT_DOUBLE_EQ(t.Y(t.Bottom), 0);
  EXPECT_DOUBLE_EQ(t.Y(t.Top), 1);
  EXPECT_LT(t.Y(-12), t.Y(-3));
  EXPECT_LT(t.Y(-3), t.Y(0));
  EXPECT_LT(t.Y(0), t.Y(3));
}

// Runs are inclusive index ranges of consecutive days that have a value, and lines are drawn only
// across them. Lows are missing at indices 1 and 5, giving {0,0} and {2,4}; highs are missing at 2
// and 5, giving {0,1} and {3,4}.
TEST(Trend, MissingValuesLeaveGapsNeverPoints) {
  const Trend t = MakeTrend({Day("1", "-1", "5"), Day("2", "", "6"), Day("3", "-2", "NULL"), Day("4", "-3", "7"),
                             Day("5", "-4", "8"), Day("6", "x", "")},
                            ForecastPageKind::SevenDay);
  EXPECT_FALSE(t.Days[1].Low);
  EXPECT_FALSE(t.Days[2].High);
  EXPECT_EQ(t.LowRuns(), (std::vector<TrendRun>{{0, 0}, {2, 4}}));
  EXPECT_EQ(t.HighRuns(), (std::vector<TrendRun>{{0, 1}, {3, 4}}));
  // The missing values do not widen the scale either.
  EXPECT_EQ(t.Bottom, -10);
  EXPECT_EQ(t.Top, 10);
}

// With no value at all, HasValues is false and there are no runs, yet every day keeps its column
// and Bottom still lies below Top.
TEST(Trend, AllMissing) {
  const Trend t = MakeTrend(ForecastTable(7, Day("d", "", "")), ForecastPageKind::SevenDay);
  EXPECT_FALSE(t.HasValues);
  EXPECT_EQ(t.Days.size(), 7u);
  EXPECT_TRUE(t.LowRuns().empty());
  EXPECT_TRUE(t.HighRuns().empty());
  EXPECT_LT(t.Bottom, t.Top);
  const Trend none = MakeTrend({}, ForecastPageKind::SevenDay);
  EXPECT_FALSE(none.HasValues);
  EXPECT_TRUE(none.Days.empty());
  // An empty trend's readout is the caller's title followed by a fixed no-data text.
  EXPECT_EQ(TrendReadout(none, "7日气温"), "7日气温：无数据");
}

// LabelStep(n) is the stride between written headings, ceil(days / n): 1000 days under 15 headings
// give 67, seven days fit under 7 or more and need a stride of 2 under 6, and a limit of 0 gives
// the day count, so only the first heading is written.
TEST(Trend, ALongPageKeepsEveryDayAndWritesEveryNthHeading) {
  ForecastTable days;
  for (int i = 0; i < 1000; ++i) days.push_back(Day(std::to_string(i), std::to_string(i % 30 - 15), "20"));
  const Trend t = MakeTrend(days, ForecastPageKind::SevenDay);
  ASSERT_EQ(t.Days.size(), 1000u);
  EXPECT_DOUBLE_EQ(t.Days.front().X, 0.5 / 1000);
  EXPECT_DOUBLE_EQ(t.Days.back().X, 999.5 / 1000);
  // Lows cycle from -15 to 14 and are never missing, so a single run covers all thousand days.
  EXPECT_EQ(t.LowRuns(), (std::vector<TrendRun>{{0, 999}}));
  EXPECT_EQ(t.LabelStep(15), 67u);
  EXPECT_EQ(t.LabelStep(0), 1000u);
  const Trend seven = MakeTrend(ForecastTable(7, Day("d", "1", "2")), ForecastPageKind::SevenDay);
  EXPECT_EQ(seven.LabelStep(15), 1u);
  EXPECT_EQ(seven.LabelStep(7), 1u);
  EXPECT_EQ(seven.LabelStep(6), 2u);
}

// The fifteen-day page's days follow the seven-day page's, each read in its own page's column
// order, and OwnPage marks the days from the page kind passed in.
TEST(Trend, FortnightJoinsBothPagesAndMarksTheOtherPagesDays) {
  const ForecastTable seven = {Day("12日", "-5℃", "6"), Day("13日", "-6℃", "4")};
  const ForecastTable later = {{"周六（19日）", "晴", "4", "-7℃", "西北风", "3-4级"},
                               {"周日（20日）", "多云", "3", "-6℃", "北风", "<3级"}};
  const Trend fromSeven = MakeFortnightTrend(seven, later, ForecastPageKind::SevenDay);
  ASSERT_EQ(fromSeven.Days.size(), 4u);
  EXPECT_EQ(fromSeven.Days[0].Label, "12日");
  EXPECT_EQ(fromSeven.Days[3].Label, "周日（20日）");
  EXPECT_EQ(fromSeven.Days[2].Low, -7);
  EXPECT_EQ(fromSeven.Days[2].High, 4);
  EXPECT_TRUE(fromSeven.Days[0].OwnPage);
  EXPECT_FALSE(fromSeven.Days[2].OwnPage);
  EXPECT_DOUBLE_EQ(fromSeven.Days[3].X, 3.5 / 4);
  const Trend fromLater = MakeFortnightTrend(seven, later, ForecastPageKind::FifteenDay);
  EXPECT_FALSE(fromLater.Days[1].OwnPage);
  EXPECT_TRUE(fromLater.Days[2].OwnPage);
}

// Days are joined by "；". Each day gives its label, its weather text when there is one, then the
// low and the high as TrendCelsiusText writes them, with the no-data text where a value is
// missing; the second day's empty weather text is left out.
TEST(Trend, ReadoutSaysEveryDaysValues) {
  const Trend t =
      MakeTrend({Day("12日（今天）", "-5℃", "6"), Day("13日（明天）", "", "4", "")}, ForecastPageKind::SevenDay);
  EXPECT_EQ(TrendReadout(t, "7日气温"),
            "7日气温：12日（今天） 晴 最低 -5℃ 最高 6℃；13日（明天） 最低 无数据 最高 4℃");
}

}  // namespace
}  // namespace nubivex
