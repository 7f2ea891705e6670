/*
 * Turns fetched records and fetch results into the texts the main page, tray and status line show.
 * Updated merges each CurrentReport into a KnownWeather, keeping failed parts with their old
 * times, and ViewOf then reads that KnownWeather together with the latest report to set each part
 * fresh, old or none and to build its labels and stale mark. Every failure text comes from
 * FailureText and FailureMark, which share the kTransportCauses table. The status-line texts
 * choose their wording through OutcomeOf and name the cause chosen by MainFailure. No function
 * keeps state or reads a clock, so every time arrives as an argument.
 */
#include "weather/presentation.h"

#include <algorithm>
#include <vector>

#include "text/pattern_watch.h"
#include "text/text.h"

namespace nubivex {

// Each later match overwrites the earlier one, so "多云转雨" sets cloudy and then rain, ending as
// kRainPicture; "霾" beats every other keyword.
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

// The test order differs from CurrentWeatherPicture: a text holding both "雨" and "风" ends as
// kWindPicture here but as kRainPicture there.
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
  // The alarm count comes from Title; Kind and Level may be shorter, and a missing entry counts as
  // empty.
  const std::size_t n = alarms.Title.size();
  if (n == 0) return kNoAlarmsText;
  // The test is a substring test on the caption built so far; PatternWatch answers it without rescanning the
  // caption, so thousands of alarms cost no more than their own text.
  std::vector<std::string> kinds(alarms.Kind.begin(), alarms.Kind.begin() + std::min(n, alarms.Kind.size()));
  // Padding gives every alarm index a kind, so kinds[i] and caption.Seen(i) stay in range.
  kinds.resize(n);
  PatternWatch caption(kinds);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& level = i < alarms.Level.size() ? alarms.Level[i] : std::string();
    // A kind already named (by any level, or inside a longer text) is not listed again.
    if (caption.Seen(i)) continue;
    // Example: kinds {"暴雨","暴雨"}, levels {"黄色","橙色"}: the second is skipped, giving
    // "（点击查看详情）\r\n暴雨黄色预警".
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
  // The order of the tests matters: hour 5 hits the morning branch first, so the night branch only
  // covers 1-4. Hours 0, 10-11 and 15-23 get the name.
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
  // A high without a low gives "/high", e.g. ("", "5") → "/5"; two empty texts give "NULL".
  if (!t1.empty() && t2.empty()) return t1;
  if (t1.empty() && t2.empty()) return "NULL";
  return t1 + "/" + t2;
}

std::string ForecastWindText(const std::string& force, const std::string& direction) {
  return force + " - " + direction;
}


// ---- When the network fails --------------------------------------------------------------------------------

namespace {

struct CauseTexts {
  HttpFailure failure;
  const char* text;  // the status line and messages
  const char* mark;  // the time line
};

// Every cause a person can meet, in one place.
constexpr CauseTexts kTransportCauses[] = {
    {HttpFailure::kConnect, "无法连接天气服务", "网络不可用"},
    {HttpFailure::kStalled, "天气服务无响应（超时）", "服务无响应"},
    {HttpFailure::kTooSlow, "天气服务响应太慢（超时）", "服务无响应"},
    {HttpFailure::kDeadline, "天气服务响应超时", "服务无响应"},
    {HttpFailure::kTooLarge, "天气服务的回答过大，无法使用", "服务出错"},
    {HttpFailure::kUnusable, "天气服务的回答无法读取", "服务出错"},
};
constexpr const char* kHttpStatusText = "天气服务返回错误 (HTTP ";
constexpr const char* kUnusableAnswerText = "天气服务的回答无法使用";
constexpr const char* kNotAskedText = "城市代码无效";
constexpr const char* kServiceErrorMark = "服务出错";

// Rounds toward negative infinity: FloorDiv(-1, 86400) is 0 - 1 = -1, so a moment just before
// midnight falls on the previous day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string TwoDigits(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Month and day of a count of days since 1970-01-01 (the civil calendar, proleptic Gregorian).
void MonthDay(std::int64_t days, unsigned& month, unsigned& day) {
  // The count is shifted to start on a March 1 in 400-year eras of 146097 days, which puts the
  // leap day last in the year. Trace for day 0: z=719468, era=4, doe=135080, yoe=369, doy=306,
  // mp=10, which gives day 1 and month 1, January 1.
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
}

PartState StateOf(std::int64_t at, const DocumentResult* latest) {
  // Fresh needs the latest report to have fetched the part; a non-zero time without that means the
  // part is known from before.
  if (latest && latest->Fetched()) return PartState::kFresh;
  return at != 0 ? PartState::kOld : PartState::kNone;
}

// The cause named for a whole refresh, or the empty text when it was complete.
std::string ReportCause(const CurrentReport& report) {
  // MainFailure checks conditions, then alarms, then the day page, and names the first failed one.
  const DocumentResult failure = MainFailure(report);
  return failure.Fetched() ? std::string() : FailureText(failure);
}

}  // namespace

std::string FailureText(const DocumentResult& r) {
  switch (r.Failure) {
    case FetchFailure::kNone: return {};
    case FetchFailure::kNotAsked: return kNotAskedText;
    // Example: status 503 gives "天气服务返回错误 (HTTP 503)".
    case FetchFailure::kHttpStatus: return kHttpStatusText + std::to_string(r.Status) + ")";
    case FetchFailure::kUnusableAnswer: return kUnusableAnswerText;
    case FetchFailure::kTransport:
      for (const CauseTexts& c : kTransportCauses) {
        if (c.failure == r.Transport) return c.text;
      }
      // A transport cause missing from the table still gets a text instead of an empty one.
      return kUnusableAnswerText;
  }
  return kUnusableAnswerText;
}

std::string FailureMark(const DocumentResult& r) {
  // HTTP errors, unusable answers and transport causes missing from the table all fall through to
  // kServiceErrorMark.
  if (r.Failure == FetchFailure::kNone) return {};
  if (r.Failure == FetchFailure::kTransport) {
    for (const CauseTexts& c : kTransportCauses) {
      if (c.failure == r.Transport) return c.mark;
    }
  }
  if (r.Failure == FetchFailure::kNotAsked) return kNotAskedText;
  return kServiceErrorMark;
}

KnownWeather Updated(KnownWeather known, const std::string& cityCode, const CurrentReport& report, std::int64_t now) {
  // A city change resets values and times alike, so one city's old values never show under
  // another's code.
  if (known.CityCode != cityCode) known = KnownWeather{};
  known.CityCode = cityCode;
  if (report.ConditionsResult.Fetched()) {
    known.Conditions = report.Conditions;
    known.ConditionsAt = now;
  }
  if (report.SunResult.Fetched()) {
    known.Sun = report.Sun;
    known.SunAt = now;
  }
  if (report.AlarmsResult.Fetched()) {
    known.Alarms = report.Alarms;
    known.AlarmsAt = now;
  }
  return known;
}

std::string WhenText(std::int64_t at, const LocalTime& now) {
  // The fetch time is read with today's offset: a daylight-saving change in between moves it by an hour at
  // most, which does not change what the mark means.
  const std::int64_t localAt = at + now.UtcOffsetSeconds;
  // Example: offset 28800 and at = 0 give localAt 28800, day 0 and "08:00". When now lies on a
  // later local day, the result is "1月1日 08:00".
  const std::int64_t localNow = now.Seconds + now.UtcOffsetSeconds;
  const std::int64_t dayAt = FloorDiv(localAt, 86400);
  const std::int64_t secondOfDay = localAt - dayAt * 86400;
  std::string clock = TwoDigits(secondOfDay / 3600) + ":" + TwoDigits(secondOfDay / 60 % 60);
  if (dayAt == FloorDiv(localNow, 86400)) return clock;
  unsigned month = 0, day = 0;
  MonthDay(dayAt, month, day);
  return std::to_string(month) + "月" + std::to_string(day) + "日 " + clock;
}

std::string AgeText(std::int64_t at, std::int64_t now) {
  // A future `at` makes s negative, which falls under 60. Division truncates, so 7199 s reads "1
  // 小时前".
  const std::int64_t s = now - at;
  if (s < 60) return "刚刚";
  if (s < 3600) return std::to_string(s / 60) + " 分钟前";
  if (s < 86400) return std::to_string(s / 3600) + " 小时前";
  return std::to_string(s / 86400) + " 天前";
}

CurrentView ViewOf(const KnownWeather& known, const CurrentReport* latest, const LocalTime& now) {
  CurrentView v;
  v.Conditions = StateOf(known.ConditionsAt, latest ? &latest->ConditionsResult : nullptr);
  v.Sun = StateOf(known.SunAt, latest ? &latest->SunResult : nullptr);
  v.Alarms = StateOf(known.AlarmsAt, latest ? &latest->AlarmsResult : nullptr);

  // Why the old parts are old: the cause of the latest refresh, or, before any refresh of this run has ended,
  // their age.
  auto reasonFor = [&](std::int64_t at) {
    // Once a refresh has ended, its cause replaces the age. A complete latest report has an empty
    // mark, so the age is shown instead.
    if (latest) {
      const std::string mark = FailureMark(MainFailure(*latest));
      if (!mark.empty()) return mark;
    }
    return AgeText(at, now.Seconds);
  };

  const CurrentConditions& c = known.Conditions;
  if (v.Conditions == PartState::kNone) {
    // Thirteen placeholders, one per value label, the same count as the list below.
    v.Values.assign(13, kNoValueText);
  } else {
    v.Picture = CurrentWeatherPicture(c.WeatherText);
    v.Values = {c.CityName,          c.CityNumber, c.WeatherText,   c.WeatherTextEn, c.TemperatureC + "℃",
                c.TemperatureF + "℉", c.Humidity,   c.Pressure,      c.WindDirection, c.Visibility,
                c.WindGrade,         c.WindSpeed,  c.ObservationDate + " " + c.ObservationTime};
    if (v.Conditions == PartState::kOld) {
      // Only the last label, the update time, carries the old mark; it replaces the observation
      // date and time.
      v.Values.back() = "数据更新于 " + WhenText(known.ConditionsAt, now) + " · " + reasonFor(known.ConditionsAt);
    }
  }

  // Old sun times show without a mark of their own; their age reaches the user through StaleMark.
  v.Sunset = std::string("今日落：") + (v.Sun == PartState::kNone ? kNoValueText : known.Sun.Sunset);
  v.Sunrise = std::string("明日出：") + (v.Sun == PartState::kNone ? kNoValueText : known.Sun.Sunrise);

  const bool anyAlarm = known.Alarms.size() > 0;
  switch (v.Alarms) {
    case PartState::kFresh:
      // The only place where "no alarms" may be said: the alarm document was fetched and held none.
      v.AlarmText = AlarmSummary(known.Alarms);
      v.AlarmsListed = anyAlarm;
      v.NewAlarms = anyAlarm;
      break;
    case PartState::kOld: {
      const std::string when = WhenText(known.AlarmsAt, now);
      if (anyAlarm) {
        // The summary's list under a first line that says it is old, still a click away from the details.
        std::string summary = AlarmSummary(known.Alarms);
        // Keeping the summary from its "\r\n" on puts the alarm entries under the new first line;
        // without a line break only the first line is shown.
        const std::size_t lineEnd = summary.find("\r\n");
        v.AlarmText = "预警信息暂时未知，以下为 " + when + " 的预警（点击查看详情）" +
                      (lineEnd == std::string::npos ? std::string() : summary.substr(lineEnd));
        v.AlarmsListed = true;
      } else {
        v.AlarmText = "预警信息暂时未知（" + when + " 时无预警）";
      }
      break;
    }
    case PartState::kNone:
      // With a refresh ended and nothing known from before, the alarms were asked for but could
      // not be had.
      v.AlarmText = latest ? "预警信息暂时未知（无法获取）" : kNoValueText;
      break;
  }

  const bool allFresh =
      v.Conditions == PartState::kFresh && v.Sun == PartState::kFresh && v.Alarms == PartState::kFresh;
  v.Stale = !allFresh;
  if (v.Stale) {
    // The oldest time shown names the mark; a page without any data says what it is waiting for.
    std::int64_t oldest = 0;
    for (const auto& [state, at] : {std::pair{v.Conditions, known.ConditionsAt}, std::pair{v.Sun, known.SunAt},
                                    std::pair{v.Alarms, known.AlarmsAt}}) {
      // Fresh parts are ignored. Example: conditions old at 1000 and alarms old at 400 give 400.
      if (state == PartState::kOld && (oldest == 0 || at < oldest)) oldest = at;
    }
    // Zero means no part is old, so the page holds nothing at all yet.
    if (oldest != 0) {
      v.StaleMark = "数据更新于 " + WhenText(oldest, now) + " · " + reasonFor(oldest);
    } else if (latest && !MainFailure(*latest).Fetched()) {
      v.StaleMark = "暂无数据 · " + FailureMark(MainFailure(*latest));
    } else {
      v.StaleMark = "暂无数据";
    }
  }
  return v;
}

std::string RefreshResultText(const CurrentReport& report) {
  switch (OutcomeOf(report)) {
    case RefreshOutcome::kComplete: return "刷新数据完成";
    case RefreshOutcome::kPartial: return "部分数据未更新：" + ReportCause(report);
    case RefreshOutcome::kFailed: return "刷新失败：" + ReportCause(report);
  }
  return {};
}

std::string CountdownStatusText(int secondsLeft, const CurrentReport* lastReport) {
  // A null report means no refresh has ended yet, so the plain countdown shows.
  if (!lastReport || OutcomeOf(*lastReport) == RefreshOutcome::kComplete) return CountdownText(secondsLeft);
  return RefreshResultText(*lastReport) + " · " + std::to_string(secondsLeft) + " 秒后重试";
}

std::string RefreshResultShortText(const CurrentReport& report) {
  switch (OutcomeOf(report)) {
    case RefreshOutcome::kComplete: return "刷新数据完成";
    case RefreshOutcome::kPartial: return "部分数据未更新";
    case RefreshOutcome::kFailed: return "刷新失败";
  }
  return {};
}

std::string CountdownStatusShortText(int secondsLeft, const CurrentReport* lastReport) {
  if (!lastReport || OutcomeOf(*lastReport) == RefreshOutcome::kComplete) return CountdownText(secondsLeft);
  return RefreshResultShortText(*lastReport) + " · " + std::to_string(secondsLeft) + " 秒后重试";
}

std::string TrayTooltipText(const std::string& tooltip, const CurrentView& view) {
  // Complete data, or a stale view with no mark, leaves the tooltip as it was.
  if (!view.Stale || view.StaleMark.empty()) return tooltip;
  return tooltip + "\n" + view.StaleMark;
}

int NextRefreshSeconds(int failuresInARow, int intervalSeconds) {
  // Zero or a negative count of failures means the last refresh was complete.
  if (failuresInARow <= 0) return intervalSeconds;
  constexpr int kFirstRetrySeconds = 30;
  // Doubling stops as soon as it passes the interval, so the shift never overflows.
  std::int64_t delay = kFirstRetrySeconds;
  // Example: interval 600 and 3 failures give 30 → 60 → 120. With 10 failures the doubling stops
  // at 960, and min clamps it to 600. An interval under 30 s is itself the delay.
  for (int i = 1; i < failuresInARow && delay < intervalSeconds; ++i) delay *= 2;
  return static_cast<int>(std::min<std::int64_t>(delay, intervalSeconds));
}

bool ClockJumpedAhead(std::int64_t wallSecondsPassed, std::int64_t steadySecondsPassed) {
  constexpr std::int64_t kSlackSeconds = 60;
  // Example: wall 3700 s against steady 100 s gives 3600 > 60, so true. A clock set back gives a
  // negative difference and false.
  return wallSecondsPassed - steadySecondsPassed > kSlackSeconds;
}

std::string SearchFailureText(const DocumentResult& result) { return "搜索失败：" + FailureText(result); }

std::string ForecastFailureText(const DocumentResult& result) {
  const std::string cause = FailureText(result);
  // A fetched result has no cause text, so only the bare message is shown.
  return cause.empty() ? "获取数据失败" : "获取数据失败：" + cause;
}

}  // namespace nubivex
