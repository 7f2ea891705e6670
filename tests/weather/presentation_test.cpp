// What the main page and the forecast lists show for a record.
#include <gtest/gtest.h>

#include "text/text.h"
#include "weather/presentation.h"

namespace nubivex {
namespace {

struct PictureCase {
  const char* weather;
  WeatherPicture current;
  WeatherPicture forecast;
};

TEST(Presentation, PictureRulesLaterKeywordsWin) {
  const PictureCase cases[] = {
      {"晴", kSunnyPicture, kSunnyPicture},
      {"多云", kCloudyPicture, kCloudyPicture},
      {"晴转多云", kCloudyPicture, kCloudyPicture},
      {"阴", kNoPicture, kCloudyPicture},
      {"大风", kWindPicture, kWindPicture},
      {"小雨转晴", kRainPicture, kRainPicture},
      {"雷阵雨", kRainPicture, kRainPicture},
      {"雨夹雪", kSnowPicture, kSnowPicture},
      {"霜冻", kSnowPicture, kNoPicture},
      {"大雾", kFogPicture, kFogPicture},
      {"雪后有雾", kSnowPicture, kFogPicture},
      {"大风转雨", kRainPicture, kWindPicture},
      {"霾", kHazePicture, kHazePicture},
      {"浮尘", kNoPicture, kNoPicture},
      {"", kNoPicture, kNoPicture},
      {"Sunny", kNoPicture, kNoPicture},
  };
  for (const PictureCase& c : cases) {
    EXPECT_EQ(CurrentWeatherPicture(c.weather), c.current) << c.weather;
    EXPECT_EQ(ForecastWeatherPicture(c.weather), c.forecast) << c.weather;
  }
}

TEST(Presentation, AlarmSummary) {
  AlarmTable none;
  EXPECT_EQ(AlarmSummary(none), "暂无气象预警信息");

  AlarmTable one;
  one.Append("detail", "title", "蓝色", "大风");
  EXPECT_EQ(AlarmSummary(one), "（点击查看详情）\r\n大风蓝色预警");

  // Two of one kind: only the first is named. A kind inside an earlier entry's text is not named again.
  AlarmTable several;
  several.Append("d1", "t1", "黄色", "暴雨");
  several.Append("d2", "t2", "橙色", "暴雨");
  several.Append("d3", "t3", "蓝色", "寒潮");
  several.Append("d4", "t4", "红色", "雨");
  EXPECT_EQ(AlarmSummary(several), "（点击查看详情）\r\n暴雨黄色预警 寒潮蓝色预警");

  // Before the first refresh the table holds one empty alarm.
  EXPECT_EQ(AlarmSummary(InitialAlarmTable()), "（点击查看详情）\r\n预警");
}

TEST(Presentation, GreetingByHour) {
  const std::pair<int, const char*> cases[] = {
      {0, "你好呀，tolmar"},  {1, "夜深了，注意休息哟~"}, {4, "夜深了，注意休息哟~"},
      {5, "早安，祝你能愉快的度过这一天~"}, {9, "早安，祝你能愉快的度过这一天~"}, {10, "你好呀，tolmar"},
      {12, "中午到啦，快去饱餐一顿吧。"}, {14, "中午到啦，快去饱餐一顿吧。"}, {15, "你好呀，tolmar"},
      {23, "你好呀，tolmar"},
  };
  for (const auto& [hour, text] : cases) EXPECT_EQ(Greeting("tolmar", hour), text) << hour;
  EXPECT_EQ(Greeting("", 10), "你好呀，");
}

TEST(Presentation, ForecastCells) {
  EXPECT_EQ(ForecastTemperatureText("", ""), "NULL");
  EXPECT_EQ(ForecastTemperatureText("20℃", ""), "20℃");
  EXPECT_EQ(ForecastTemperatureText("", "8℃"), "/8℃");
  EXPECT_EQ(ForecastTemperatureText("2℃", "8℃"), "2℃/8℃");
  // The seven-day page's first temperature is the low, the fifteen-day page's the high.
  const ForecastDay day{"d", "晴", "t1", "t2", "北风", "3级"};
  EXPECT_EQ(ForecastLowHigh(day, ForecastPageKind::SevenDay), (LowHigh{"t1", "t2"}));
  EXPECT_EQ(ForecastLowHigh(day, ForecastPageKind::FifteenDay), (LowHigh{"t2", "t1"}));
  EXPECT_EQ(ForecastWindText("", "北风"), " - 北风");
  EXPECT_EQ(ForecastWindText("3级", "北风"), "3级 - 北风");
  EXPECT_EQ(CountdownText(299), "299 秒后刷新");
}

// Many alarms: the summary still follows the substring rule, alarm by alarm. The reference is the rule written
// out with a plain search on the caption.
TEST(Presentation, AlarmSummaryOfManyAlarms) {
  AlarmTable many;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    // Distinct kinds, repeats, and kinds that occur only inside an earlier kind ("K12" inside "K123").
    const std::string kind = "K" + std::to_string(i % 7 == 0 ? i / 10 : i);
    many.Append("d", "t", "蓝色", kind);
    if (!TextContains(expected, kind)) expected += " " + kind + "蓝色预警";
  }
  EXPECT_EQ(AlarmSummary(many), "（点击查看详情）\r\n" + expected.substr(1));
}

}  // namespace
}  // namespace nubivex
