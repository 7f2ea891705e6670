/*
 * Checks the single weather state that CreateWeatherState makes, State reaches and
 * ReleaseWeatherState drops, and checks the column layout of its alarm and forecast tables. Each
 * test that creates the state also releases it, so no state carries over into later tests.
 */
#include "weather/weather_state.h"

#include <gtest/gtest.h>

namespace nubivex {
namespace {

// Asserts that each of the six parallel columns has exactly days entries and that every entry is
// an empty string. If a column has the wrong length, ASSERT_EQ leaves this helper before that
// column's entries are read.
void ExpectForecastShape(const ForecastTable& t, std::size_t days) {
  for (const auto* column : {&t.DayLabel, &t.WeatherText, &t.Temperature1, &t.Temperature2, &t.WindDirection,
                             &t.WindForce}) {
    ASSERT_EQ(column->size(), days);
    for (const std::string& s : *column) EXPECT_TRUE(s.empty());
  }
}

TEST(WeatherState, InitialShapes) {
  CreateWeatherState();
  ASSERT_TRUE(WeatherStateExists());
  const WeatherState& s = State();
  EXPECT_TRUE(s.SettingsPath.empty());
  EXPECT_TRUE(s.SettingsSection.empty());
  EXPECT_TRUE(s.CityCode.empty());
  EXPECT_EQ(s.NotifiedAlarmCount, 0);
  EXPECT_EQ(s.RefreshIntervalSeconds, 0);
  EXPECT_EQ(s.RefreshElapsedSeconds, 0);
  EXPECT_TRUE(s.UserName.empty());
  EXPECT_TRUE(s.NotifiedAlarmDetails.empty());
  EXPECT_TRUE(s.PopupTitle.empty());
  EXPECT_TRUE(s.PopupDetail.empty());
  EXPECT_TRUE(s.Conditions.AllEmpty());

  // Before the first refresh: one alarm whose texts are all empty.
  EXPECT_EQ(s.Alarms.size(), 1u);
  for (const auto* column : {&s.Alarms.Detail, &s.Alarms.Title, &s.Alarms.Level, &s.Alarms.Kind}) {
    ASSERT_EQ(column->size(), 1u);
    EXPECT_TRUE(column->front().empty());
  }
  // Before the first forecast fetch: seven empty days in each table.
  ExpectForecastShape(s.SevenDayTable, 7);
  // The fifteen-day table also starts with seven days, not fifteen.
  ExpectForecastShape(s.FifteenDayTable, 7);

  ReleaseWeatherState();
  EXPECT_FALSE(WeatherStateExists());
}

TEST(WeatherState, ColumnsStayParallel) {
  // Clear and Append must keep the four columns the same length, so that size() matches every
  // column both after emptying and after one row is added.
  AlarmTable alarms = InitialAlarmTable();
  alarms.Clear();
  EXPECT_EQ(alarms.size(), 0u);
  EXPECT_TRUE(alarms.Detail.empty() && alarms.Level.empty() && alarms.Kind.empty());
  alarms.Append("d", "t", "l", "k");
  EXPECT_EQ(alarms.Detail.size(), 1u);
  EXPECT_EQ(alarms.Kind.front(), "k");

  ForecastTable days = InitialForecastTable();
  days.Clear();
  ExpectForecastShape(days, 0);
  days.Append("a", "b", "c", "d", "e", "f");
  EXPECT_EQ(days.WindForce.size(), 1u);
  EXPECT_EQ(days.Temperature2.front(), "d");
}

TEST(WeatherState, CreateAgainStartsFresh) {
  CreateWeatherState();
  State().CityCode = "101010100";
  State().Alarms.Clear();
  // A second CreateWeatherState with no release in between replaces the state. The city code set
  // above is gone, and the alarm table is back to its single empty row.
  CreateWeatherState();
  EXPECT_TRUE(State().CityCode.empty());
  EXPECT_EQ(State().Alarms.size(), 1u);
  ReleaseWeatherState();
  ReleaseWeatherState();  // a second release is harmless
  EXPECT_FALSE(WeatherStateExists());
}

}  // namespace
}  // namespace nubivex
