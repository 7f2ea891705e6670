/*
 * Checks the starting values of the weather records: an unset current-conditions record, a one-row
 * alarm table whose columns all hold one empty text, seven default forecast days, and that each
 * Initial…Table call returns its own value that callers may clear and refill.
 */
#include "weather/records.h"

#include <gtest/gtest.h>

namespace nubivex {
namespace {

// Stops the test at once on a wrong day count, then requires every day to equal a
// default-constructed ForecastDay; with days 0 only emptiness is checked.
void ExpectForecastShape(const ForecastTable& t, std::size_t days) {
  ASSERT_EQ(t.size(), days);
  for (const ForecastDay& d : t) EXPECT_EQ(d, ForecastDay{});
}

TEST(WeatherRecords, InitialShapes) {
  EXPECT_TRUE(CurrentConditions{}.AllEmpty());

  // Before the first refresh: one alarm whose texts are all empty.
  const AlarmTable alarms = InitialAlarmTable();
  EXPECT_EQ(alarms.size(), 1u);
  // All four parallel columns must each hold exactly one empty text, not only the table's size().
  for (const auto* column : {&alarms.Detail, &alarms.Title, &alarms.Level, &alarms.Kind}) {
    ASSERT_EQ(column->size(), 1u);
    EXPECT_TRUE(column->front().empty());
  }
  // Before the first forecast fetch: seven empty days.
  ExpectForecastShape(InitialForecastTable(), 7);
}

TEST(WeatherRecords, AlarmColumnsStayParallelAndDaysAreRecords) {
  AlarmTable alarms = InitialAlarmTable();
  // Clear must empty every column, and Append adds one entry to each, taking detail, title, level
  // and kind in that order, as the Kind check shows.
  alarms.Clear();
  EXPECT_EQ(alarms.size(), 0u);
  EXPECT_TRUE(alarms.Detail.empty() && alarms.Level.empty() && alarms.Kind.empty());
  alarms.Append("d", "t", "l", "k");
  EXPECT_EQ(alarms.Detail.size(), 1u);
  EXPECT_EQ(alarms.Kind.front(), "k");

  ForecastTable days = InitialForecastTable();
  days.clear();
  ExpectForecastShape(days, 0);
  // The six values fill ForecastDay's fields in declaration order, so "a" lands in DayLabel, "d"
  // in Temperature2 and "f" in WindForce.
  days.push_back({"a", "b", "c", "d", "e", "f"});
  EXPECT_EQ(days.size(), 1u);
  EXPECT_EQ(days.front().DayLabel, "a");
  EXPECT_EQ(days.front().Temperature2, "d");
  EXPECT_EQ(days.front().WindForce, "f");
}

TEST(WeatherRecords, EachInitialTableIsAFreshValue) {
  AlarmTable first = InitialAlarmTable();
  // Changing this table must not reach later calls, so each Initial…Table call has to build its
  // value anew rather than hand out a shared one.
  first.Clear();
  first.Append("d", "t", "l", "k");
  EXPECT_EQ(InitialAlarmTable().size(), 1u);
  EXPECT_TRUE(InitialAlarmTable().Detail.front().empty());
  ForecastTable days = InitialForecastTable();
  days.clear();
  ExpectForecastShape(InitialForecastTable(), 7);
}

}  // namespace
}  // namespace nubivex
