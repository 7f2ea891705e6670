#include "weather/records.h"

#include <gtest/gtest.h>

namespace nubivex {
namespace {

void ExpectForecastShape(const ForecastTable& t, std::size_t days) {
  for (const auto* column : {&t.DayLabel, &t.WeatherText, &t.Temperature1, &t.Temperature2, &t.WindDirection,
                             &t.WindForce}) {
    ASSERT_EQ(column->size(), days);
    for (const std::string& s : *column) EXPECT_TRUE(s.empty());
  }
}

TEST(WeatherRecords, InitialShapes) {
  EXPECT_TRUE(CurrentConditions{}.AllEmpty());

  // Before the first refresh: one alarm whose texts are all empty.
  const AlarmTable alarms = InitialAlarmTable();
  EXPECT_EQ(alarms.size(), 1u);
  for (const auto* column : {&alarms.Detail, &alarms.Title, &alarms.Level, &alarms.Kind}) {
    ASSERT_EQ(column->size(), 1u);
    EXPECT_TRUE(column->front().empty());
  }
  // Before the first forecast fetch: seven empty days.
  ExpectForecastShape(InitialForecastTable(), 7);
}

TEST(WeatherRecords, ColumnsStayParallel) {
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

TEST(WeatherRecords, EachInitialTableIsAFreshValue) {
  AlarmTable first = InitialAlarmTable();
  first.Clear();
  first.Append("d", "t", "l", "k");
  EXPECT_EQ(InitialAlarmTable().size(), 1u);
  EXPECT_TRUE(InitialAlarmTable().Detail.front().empty());
  ForecastTable days = InitialForecastTable();
  days.Clear();
  ExpectForecastShape(InitialForecastTable(), 7);
}

}  // namespace
}  // namespace nubivex
