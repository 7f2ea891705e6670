#pragma once
// What the main page shows for a record: which weather picture, the alarm summary, the greeting, and what it
// shows when the service could not be asked (last known values marked old, the cause, the next try). Pure text
// rules, no controls, no clock of their own (every time is an argument), so they are tested without a window.
#include <cstdint>
#include <string>
#include <vector>

#include "weather/fetchers.h"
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

// ---- When the network fails --------------------------------------------------------------------------------

// The text of a value nothing is known of yet (before the first data): never a record's placeholder.
inline constexpr const char* kNoValueText = "—";

// Why a document could not be had, for people: "无法连接天气服务", "天气服务返回错误 (HTTP 503)", ... One table
// holds every cause; FailureMark is its short form for the time line ("网络不可用").
std::string FailureText(const DocumentResult& result);
std::string FailureMark(const DocumentResult& result);

// What the page knows of each of its three parts, and when that part was last fetched (seconds since the epoch;
// 0: never). A failed document never clears its part: the part keeps what it had, with its old time.
struct KnownWeather {
  std::string CityCode;
  CurrentConditions Conditions;
  std::int64_t ConditionsAt = 0;
  SunTimes Sun;
  std::int64_t SunAt = 0;
  AlarmTable Alarms;
  std::int64_t AlarmsAt = 0;

  bool Empty() const { return ConditionsAt == 0 && SunAt == 0 && AlarmsAt == 0; }
  bool operator==(const KnownWeather&) const = default;
};

// The known weather after a refresh of `cityCode` that ended at `now`: each fetched part is replaced (time
// `now`), each failed one kept. What was known of another city is dropped first.
KnownWeather Updated(KnownWeather known, const std::string& cityCode, const CurrentReport& report, std::int64_t now);

// A moment as the user reads it: seconds since the epoch and the local clock's offset from UTC at that moment.
struct LocalTime {
  std::int64_t Seconds = 0;
  int UtcOffsetSeconds = 0;
};
// "14:35" on the same local day as `now`, else "12月11日 14:35".
std::string WhenText(std::int64_t at, const LocalTime& now);
// "刚刚" (under a minute), "25 分钟前", "3 小时前", "2 天前"; a time after `now` reads as "刚刚".
std::string AgeText(std::int64_t at, std::int64_t now);

// Where one part of the page stands.
enum class PartState {
  kNone,   // nothing known yet: values show kNoValueText
  kFresh,  // fetched by the latest refresh
  kOld,    // kept from an earlier refresh (or the cache): shown, marked old
};

// Everything the main page and the tray show of the current weather, as texts. The GUI only applies it.
struct CurrentView {
  PartState Conditions = PartState::kNone;
  PartState Sun = PartState::kNone;
  PartState Alarms = PartState::kNone;
  // The weather picture for the picture box and the tray icon; kNoPicture: none known (show no weather) when
  // Conditions is kNone, else keep the picture shown (the weather text names none of the seven).
  WeatherPicture Picture = kNoPicture;
  // The thirteen value labels in form order: city name, city code, weather, weather in English, temperature ℃,
  // temperature ℉, humidity, pressure, wind direction, visibility, wind grade, wind speed, update time.
  std::vector<std::string> Values;
  std::string Sunset;   // "今日落：16:51"
  std::string Sunrise;  // "明日出：07:25"
  std::string AlarmText;
  // The alarm text lists alarms (a click shows their details).
  bool AlarmsListed = false;
  // A pop-up pass is due: alarms fetched by the latest refresh, at least one. Kept or cached alarms never pop up.
  bool NewAlarms = false;
  // Some part shown is not from the latest refresh, or nothing is known. StaleMark then says since when and
  // why, for the time line's accessible text and the tray tooltip ("数据更新于 14:35 · 网络不可用"); empty when
  // everything is fresh.
  bool Stale = false;
  std::string StaleMark;
};

// The view of what is known. `latest` is the report of the refresh that just ended, or null when none has ended
// yet in this run (the values come from the cache, or nothing is known); `known` already holds what `latest`
// brought (Updated). A part is fresh when `latest` fetched
// it; old when it is known from before; none otherwise.
CurrentView ViewOf(const KnownWeather& known, const CurrentReport* latest, const LocalTime& now);

// The status line right after a refresh: "刷新数据完成", "刷新失败：无法连接天气服务" (nothing fetched) or
// "部分数据未更新：无法连接天气服务".
std::string RefreshResultText(const CurrentReport& report);
// The status line while counting down: after a complete refresh CountdownText; after a failed or partial one
// the cause and the quick retry, "刷新失败：无法连接天气服务 · 29 秒后重试".
std::string CountdownStatusText(int secondsLeft, const CurrentReport* lastReport);
// The same two lines short enough for the status line's place ("刷新失败 · 29 秒后重试"); the full texts above
// go to its tooltip and its accessible name, and the cause also shows on the time line.
std::string RefreshResultShortText(const CurrentReport& report);
std::string CountdownStatusShortText(int secondsLeft, const CurrentReport* lastReport);
// Before the first data of this run has arrived.
inline constexpr const char* kFetchingText = "正在获取数据…";

// The tray tooltip with the stale mark added when the data shown is old.
std::string TrayTooltipText(const std::string& tooltip, const CurrentView& view);

// Seconds until the next refresh: the normal interval after a complete refresh (failuresInARow 0); after the
// n-th failed or partial refresh in a row 30 s · 2^(n-1) (30, 60, 120 ...), never later than the interval.
int NextRefreshSeconds(int failuresInARow, int intervalSeconds);

// Whether the computer slept (or its clock was set ahead) between two readings: the wall clock moved on by
// more than a minute beyond what the steady clock, which stands still in sleep, measured.
bool ClockJumpedAhead(std::int64_t wallSecondsPassed, std::int64_t steadySecondsPassed);

// The city search page and the forecast pages: what a failed job says. A search that found no place says
// nothing (its empty list is the answer); "搜索失败：无法连接天气服务" means the service could not be asked.
std::string SearchFailureText(const DocumentResult& result);
// "获取数据失败：无法连接天气服务"; the forecast pages' message names the cause.
std::string ForecastFailureText(const DocumentResult& result);

}  // namespace nubivex
