#include "weather/presentation.h"

#include <algorithm>
#include <vector>

#include "text/pattern_watch.h"
#include "text/text.h"

namespace nubivex {

WeatherPicture CurrentWeatherPicture(const std::string& w) {
  WeatherPicture p = kNoPicture;
  if (TextContains(w, "晴")) p = kSunnyPicture;
  if (TextContains(w, "多云")) p = kCloudyPicture;
  if (TextContains(w, "风")) p = kWindPicture;
  if (TextContains(w, "雨")) p = kRainPicture;
  if (TextContains(w, "雾")) p = kFogPicture;
  if (TextContains(w, "雪") || TextContains(w, "霜")) p = kSnowPicture;
  if (TextContains(w, "霾")) p = kHazePicture;
  return p;
}

WeatherPicture ForecastWeatherPicture(const std::string& w) {
  WeatherPicture p = kNoPicture;
  if (TextContains(w, "晴")) p = kSunnyPicture;
  if (TextContains(w, "阴") || TextContains(w, "多云")) p = kCloudyPicture;
  if (TextContains(w, "雨")) p = kRainPicture;
  if (TextContains(w, "雪")) p = kSnowPicture;
  if (TextContains(w, "雾")) p = kFogPicture;
  if (TextContains(w, "风")) p = kWindPicture;
  if (TextContains(w, "霾")) p = kHazePicture;
  return p;
}

std::string AlarmSummary(const AlarmTable& alarms) {
  const std::size_t n = alarms.Title.size();
  if (n == 0) return kNoAlarmsText;
  // The test is a substring test on the caption built so far; PatternWatch answers it without rescanning the
  // caption, so thousands of alarms cost no more than their own text.
  std::vector<std::string> kinds(alarms.Kind.begin(), alarms.Kind.begin() + std::min(n, alarms.Kind.size()));
  kinds.resize(n);
  PatternWatch caption(kinds);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& level = i < alarms.Level.size() ? alarms.Level[i] : std::string();
    // A kind already named (by any level, or inside a longer text) is not listed again.
    if (caption.Seen(i)) continue;
    caption.Append(" ");
    caption.Append(kinds[i]);
    caption.Append(level);
    caption.Append("预警");
  }
  // The first entry brought a leading blank along.
  std::string_view listed = caption.text();
  if (!listed.empty()) listed.remove_prefix(1);
  return "（点击查看详情）\r\n" + std::string(listed);
}

std::string Greeting(const std::string& userName, int hour) {
  if (hour >= 5 && hour <= 9) return "早安，祝你能愉快的度过这一天~";
  if (hour >= 12 && hour <= 14) return "中午到啦，快去饱餐一顿吧。";
  if (hour >= 1 && hour <= 5) return "夜深了，注意休息哟~";
  return "你好呀，" + userName;
}

std::string CountdownText(int secondsLeft) { return std::to_string(secondsLeft) + " 秒后刷新"; }

LowHigh ForecastLowHigh(const ForecastDay& day, ForecastPageKind page) {
  if (page == ForecastPageKind::SevenDay) return {day.Temperature1, day.Temperature2};
  return {day.Temperature2, day.Temperature1};
}

std::string ForecastTemperatureText(const std::string& t1, const std::string& t2) {
  if (!t1.empty() && t2.empty()) return t1;
  if (t1.empty() && t2.empty()) return "NULL";
  return t1 + "/" + t2;
}

std::string ForecastWindText(const std::string& force, const std::string& direction) {
  return force + " - " + direction;
}

}  // namespace nubivex
