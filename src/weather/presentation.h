#pragma once
// What the main page shows for a record: which weather picture, the alarm summary, the greeting. Pure text
// rules, no controls, so they are tested without a window.
#include <string>

#include "weather/records.h"

namespace nubivex {

// The seven weather pictures, in the order the tray icons pair with them.
enum WeatherPicture {
  kNoPicture = 0,
  kSunnyPicture = 1,
  kCloudyPicture = 2,
  kWindPicture = 3,
  kRainPicture = 4,
  kFogPicture = 5,
  kSnowPicture = 6,
  kHazePicture = 7,
};

// The main page's rule: later keywords win; kNoPicture when none matches (the picture then stays as it was).
WeatherPicture CurrentWeatherPicture(const std::string& weatherText);
// The forecast lists' rule ("阴" counts as cloudy, wind is tested late); kNoPicture leaves the cell empty.
WeatherPicture ForecastWeatherPicture(const std::string& weatherText);

// Said when a city code is refused (see IsValidCityCode): typed on the city page, or found in the settings file.
inline constexpr const char* kInvalidCityCodeText = "城市代码无效：城市代码只能是 1 到 16 位字母或数字。";

inline constexpr const char* kNoAlarmsText = "暂无气象预警信息";
// "（点击查看详情）\r\n" + one "Kind Level预警" entry per kind not yet named, or kNoAlarmsText.
std::string AlarmSummary(const AlarmTable& alarms);

// "你好呀，" + name, replaced in the morning (5-9), at noon (12-14) and at night (1-4).
std::string Greeting(const std::string& userName, int hour);

// The countdown of the status line.
std::string CountdownText(int secondsLeft);

// Which forecast page a day comes from.
enum class ForecastPageKind { SevenDay, FifteenDay };

// A forecast day's lowest and highest temperature, each as its page writes it (either may be empty).
struct LowHigh {
  std::string Low;
  std::string High;
  bool operator==(const LowHigh&) const = default;
};
// The two pages hold the two temperatures in opposite order: on the seven-day page Temperature1 is the low and
// Temperature2 the high, on the fifteen-day page Temperature1 is the high and Temperature2 the low.
LowHigh ForecastLowHigh(const ForecastDay& day, ForecastPageKind page);

// Temperature column of a forecast row.
std::string ForecastTemperatureText(const std::string& t1, const std::string& t2);
// Wind column of a forecast row.
std::string ForecastWindText(const std::string& force, const std::string& direction);

}  // namespace nubivex
