// What the main page shows when the service could not be asked: the outcome of a refresh from its three
// documents, what each part of the page shows then, the causes in words, the quick retries and the sleep check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "weather/fetchers.h"
#include "weather/presentation.h"

namespace nubivex {
namespace {

constexpr std::int64_t kFetchedAt = 1797057300;  // 2026-12-12 14:35 in Beijing (UTC+8)
// UTC offset in seconds: 8 × 3600 = 28800.
constexpr int kBeijing = 8 * 3600;
constexpr const char* kCity = "101010100";

// Only the weather text, °C temperature and observation time vary. Every other field is fixed, so
// a comparison can only differ in what a case sets.
CurrentConditions Conditions(const std::string& weather, const std::string& temperature, const std::string& time) {
  CurrentConditions c;
  c.CityName = "北京";
  c.CityNumber = kCity;
  c.WeatherText = weather;
  c.WeatherTextEn = "x";
  c.TemperatureC = temperature;
  c.TemperatureF = "37.8";
  c.Humidity = "31%";
  c.Pressure = "1027";
  c.WindDirection = "西北风";
  c.Visibility = "12km";
  c.WindGrade = "2级";
  c.WindSpeed = "8km/h";
  c.ObservationDate = "12月12日(星期六)";
  c.ObservationTime = time;
  return c;
}

AlarmTable WindAlarm() {
  AlarmTable t;
  // The second argument is longer than the line the view is expected to print (大风蓝色预警), so a view
  // that printed it as given would fail the alarm text checks.
  t.Append("大风详情", "北京市气象台发布大风蓝色预警", "蓝色", "大风");
  return t;
}

AlarmTable TwoAlarms() {
  AlarmTable t;
  t.Append("暴雨详情", "暴雨黄色预警", "黄色", "暴雨");
  t.Append("雷电详情", "雷电黄色预警", "黄色", "雷电");
  return t;
}

// What was on screen before: Beijing at 14:35, sunny, one wind alarm.
KnownWeather Before(const AlarmTable& alarms = WindAlarm()) {
  // All three parts are stamped with the same fetch time, so any part the next refresh fails on
  // shows 14:35 as its age.
  KnownWeather k;
  k.CityCode = kCity;
  k.Conditions = Conditions("晴", "3.2", "14:35");
  k.ConditionsAt = kFetchedAt;
  k.Sun = {"16:51", "07:25"};
  k.SunAt = kFetchedAt;
  k.Alarms = alarms;
  k.AlarmsAt = kFetchedAt;
  return k;
}

// The next refresh, ten minutes later: rain, new sun times, the alarms given; `failed` documents failed with
// `why` and carry empty records, as the fetchers give them.
CurrentReport Report(const std::string& failed, const DocumentResult& why, const AlarmTable& alarms = TwoAlarms()) {
  // The letters in `failed` pick the documents that fail with `why`; find() makes their order
  // irrelevant. For example, "sa" gives fresh conditions (小雨, 2.0, 14:45) while the sun times and
  // alarms stay empty and carry `why`.
  CurrentReport r;
  // Every result starts as Ok, so a document not named in `failed` counts as fetched.
  r.ConditionsResult = r.SunResult = r.AlarmsResult = DocumentResult::Ok();
  if (failed.find('c') != std::string::npos) r.ConditionsResult = why;
  else r.Conditions = Conditions("小雨", "2.0", "14:45");
  if (failed.find('s') != std::string::npos) r.SunResult = why;
  else r.Sun = {"16:52", "07:26"};
  if (failed.find('a') != std::string::npos) r.AlarmsResult = why;
  else r.Alarms = alarms;
  return r;
}

const DocumentResult kConnect = DocumentResult::NoAnswer(HttpFailure::kConnect);
const DocumentResult kStalled = DocumentResult::NoAnswer(HttpFailure::kStalled);
const DocumentResult k503 = DocumentResult::HttpError(503);
// The moment of the next refresh: kFetchedAt + 600 seconds, shown in Beijing time.
const LocalTime kTenMinutesLater{kFetchedAt + 600, kBeijing};

struct OutcomeCase {
  const char* name;
  std::string failed;  // c: live conditions, s: day page, a: alarms
  RefreshOutcome outcome;
};

TEST(RefreshOutcomeRules, WhichDocumentsFailedGivesTheOutcome) {
  const OutcomeCase cases[] = {
      {"none", "", RefreshOutcome::kComplete},      {"conditions", "c", RefreshOutcome::kPartial},
      {"day page", "s", RefreshOutcome::kPartial},  {"alarms", "a", RefreshOutcome::kPartial},
      {"two", "ca", RefreshOutcome::kPartial},      {"two others", "sa", RefreshOutcome::kPartial},
      {"all three", "csa", RefreshOutcome::kFailed},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every failed document carries kConnect.
    const CurrentReport r = Report(c.failed, kConnect);
    EXPECT_EQ(OutcomeOf(r), c.outcome);
    // For that reason MainFailure is kConnect whenever at least one document failed, and Ok when
    // none did.
    EXPECT_EQ(MainFailure(r), c.failed.empty() ? DocumentResult::Ok() : kConnect);
  }
  // A not-asked document (a refused city code) is a failure like any other.
  EXPECT_EQ(OutcomeOf(DocumentResult{}, DocumentResult{}, DocumentResult{}), RefreshOutcome::kFailed);
}

// Which document failed -> what each part of the page shows.
struct ViewCase {
  const char* name;
  KnownWeather before;
  std::string failed;
  DocumentResult why;
  AlarmTable newAlarms;
  // Expected state of each page part: fresh from this refresh, old from before, or none known.
  PartState conditions, sun, alarms;
  std::string temperature;  // the ℃ label
  std::string timeLine;     // the update-time label
  std::string sunset;
  std::string alarmText;
  WeatherPicture picture;
  bool newAlarmPass;
  std::string staleMark;  // "" when fresh
};

TEST(CurrentViewRules, WhichDocumentFailedDecidesWhatEachPartShows) {
  const std::string kWindOld = "预警信息暂时未知，以下为 14:35 的预警（点击查看详情）\r\n大风蓝色预警";
  const std::string kTwoNew = "（点击查看详情）\r\n暴雨黄色预警 雷电黄色预警";
  const ViewCase cases[] = {
      {"complete", Before(), "", {}, TwoAlarms(), PartState::kFresh, PartState::kFresh, PartState::kFresh,
       "2.0℃", "12月12日(星期六) 14:45", "今日落：16:52", kTwoNew, kRainPicture, true, ""},
      {"complete, the alarm document held none", Before(), "", {}, AlarmTable{}, PartState::kFresh,
       PartState::kFresh, PartState::kFresh, "2.0℃", "12月12日(星期六) 14:45", "今日落：16:52", kNoAlarmsText,
       kRainPicture, false, ""},
      {"live conditions failed", Before(), "c", kConnect, TwoAlarms(), PartState::kOld, PartState::kFresh,
       PartState::kFresh, "3.2℃", "数据更新于 14:35 · 网络不可用", "今日落：16:52", kTwoNew, kSunnyPicture, true,
       "数据更新于 14:35 · 网络不可用"},
      {"alarms failed: the last alarms stay, marked old", Before(), "a", k503, TwoAlarms(), PartState::kFresh,
       PartState::kFresh, PartState::kOld, "2.0℃", "12月12日(星期六) 14:45", "今日落：16:52", kWindOld,
       kRainPicture, false, "数据更新于 14:35 · 服务出错"},
      {"alarms failed after a fetch without alarms", Before(AlarmTable{}), "a", k503, TwoAlarms(),
       PartState::kFresh, PartState::kFresh, PartState::kOld, "2.0℃", "12月12日(星期六) 14:45", "今日落：16:52",
       "预警信息暂时未知（14:35 时无预警）", kRainPicture, false, "数据更新于 14:35 · 服务出错"},
      {"day page failed", Before(), "s", kConnect, TwoAlarms(), PartState::kFresh, PartState::kOld,
       PartState::kFresh, "2.0℃", "12月12日(星期六) 14:45", "今日落：16:51", kTwoNew, kRainPicture, true,
       "数据更新于 14:35 · 网络不可用"},
      {"all failed: everything stays, marked old", Before(), "csa", kStalled, TwoAlarms(), PartState::kOld,
       PartState::kOld, PartState::kOld, "3.2℃", "数据更新于 14:35 · 服务无响应", "今日落：16:51", kWindOld,
       kSunnyPicture, false, "数据更新于 14:35 · 服务无响应"},
      {"all failed at the first start: dashes, no picture, no 'no alarms'", KnownWeather{}, "csa", kConnect,
       TwoAlarms(), PartState::kNone, PartState::kNone, PartState::kNone, kNoValueText, kNoValueText,
       "今日落：—", "预警信息暂时未知（无法获取）", kNoPicture, false, "暂无数据 · 网络不可用"},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CurrentReport report = Report(c.failed, c.why, c.newAlarms);
    // Merges the report into what was known at the refresh time. ViewOf then builds the page from
    // the merged state plus the report.
    const KnownWeather known = Updated(c.before, kCity, report, kTenMinutesLater.Seconds);
    const CurrentView v = ViewOf(known, &report, kTenMinutesLater);
    EXPECT_EQ(v.Conditions, c.conditions);
    EXPECT_EQ(v.Sun, c.sun);
    EXPECT_EQ(v.Alarms, c.alarms);
    // Thirteen display values. Index 4 is the temperature label and index 12 the update-time line
    // checked below.
    ASSERT_EQ(v.Values.size(), 13u);
    EXPECT_EQ(v.Values[4], c.temperature);
    EXPECT_EQ(v.Values[12], c.timeLine);
    EXPECT_EQ(v.Sunset, c.sunset);
    EXPECT_EQ(v.AlarmText, c.alarmText);
    EXPECT_EQ(v.Picture, c.picture);
    // A new-alarm pass is expected only when the alarm document was fetched now and holds alarms.
    // Kept old alarms and an empty list give none.
    EXPECT_EQ(v.NewAlarms, c.newAlarmPass);
    // The view is stale exactly when it carries a non-empty mark.
    EXPECT_EQ(v.Stale, !c.staleMark.empty());
    EXPECT_EQ(v.StaleMark, c.staleMark);
    // "No alarms" only ever after the alarm document was fetched and held none.
    if (v.AlarmText == kNoAlarmsText) {
      EXPECT_TRUE(report.AlarmsResult.Fetched());
      EXPECT_EQ(report.Alarms.size(), 0u);
    }
    // Every display value is also checked to hold neither placeholder word.
    for (const std::string& value : v.Values) {
      EXPECT_EQ(value.find("Null"), std::string::npos);
      EXPECT_EQ(value.find("Unknown"), std::string::npos);
    }
  }
}

TEST(CurrentViewRules, BeforeTheFirstRefreshEnds) {
  // Nothing known: dashes everywhere, no weather picture, nothing said about alarms yet.
  CurrentView v = ViewOf(KnownWeather{}, nullptr, kTenMinutesLater);
  EXPECT_EQ(v.Values, std::vector<std::string>(13, kNoValueText));
  EXPECT_EQ(v.Picture, kNoPicture);
  EXPECT_EQ(v.AlarmText, kNoValueText);
  EXPECT_EQ(v.Sunrise, "明日出：—");
  EXPECT_TRUE(v.Stale);
  EXPECT_EQ(v.StaleMark, "暂无数据");

  // Known from the cache, two hours old: shown at once, marked with its age; cached alarms never pop up.
  v = ViewOf(Before(), nullptr, LocalTime{kFetchedAt + 2 * 3600, kBeijing});
  EXPECT_EQ(v.Conditions, PartState::kOld);
  EXPECT_EQ(v.Values[0], "北京");
  EXPECT_EQ(v.Values[4], "3.2℃");
  EXPECT_EQ(v.Values[12], "数据更新于 14:35 · 2 小时前");
  EXPECT_EQ(v.Picture, kSunnyPicture);
  EXPECT_TRUE(v.AlarmsListed);
  EXPECT_FALSE(v.NewAlarms);
  EXPECT_EQ(v.StaleMark, "数据更新于 14:35 · 2 小时前");
}

TEST(CurrentViewRules, WhatIsKnownFollowsTheFetchedParts) {
  const CurrentReport failed = Report("csa", kConnect);
  // A refresh that failed everywhere leaves the known state equal to before.
  EXPECT_EQ(Updated(Before(), kCity, failed, kFetchedAt + 600), Before());  // nothing is wiped

  // Only the alarms failed: the conditions take the new fetch time and values, while the alarms
  // keep their old time and the wind alarm.
  const KnownWeather partly = Updated(Before(), kCity, Report("a", k503), kFetchedAt + 600);
  EXPECT_EQ(partly.ConditionsAt, kFetchedAt + 600);
  EXPECT_EQ(partly.Conditions.WeatherText, "小雨");
  EXPECT_EQ(partly.AlarmsAt, kFetchedAt);
  EXPECT_EQ(partly.Alarms, WindAlarm());

  // What was known of another city is never shown for this one.
  const KnownWeather other = Updated(Before(), "101280101", failed, kFetchedAt + 600);
  EXPECT_TRUE(other.Empty());
  EXPECT_EQ(other.CityCode, "101280101");
}

struct CauseCase {
  DocumentResult result;
  const char* text;
  const char* mark;
};

TEST(FailureWords, OneTextPerCause) {
  // Each cause has its own text. The short marks group them: the three time-outs share one, while
  // the size, read, HTTP and unusable errors share another. DocumentResult{} is the not-asked
  // result of a refused code. Ok gives empty strings.
  const CauseCase cases[] = {
      {DocumentResult::NoAnswer(HttpFailure::kConnect), "无法连接天气服务", "网络不可用"},
      {DocumentResult::NoAnswer(HttpFailure::kStalled), "天气服务无响应（超时）", "服务无响应"},
      {DocumentResult::NoAnswer(HttpFailure::kTooSlow), "天气服务响应太慢（超时）", "服务无响应"},
      {DocumentResult::NoAnswer(HttpFailure::kDeadline), "天气服务响应超时", "服务无响应"},
      {DocumentResult::NoAnswer(HttpFailure::kTooLarge), "天气服务的回答过大，无法使用", "服务出错"},
      {DocumentResult::NoAnswer(HttpFailure::kUnusable), "天气服务的回答无法读取", "服务出错"},
      {DocumentResult::HttpError(503), "天气服务返回错误 (HTTP 503)", "服务出错"},
      {DocumentResult::HttpError(404), "天气服务返回错误 (HTTP 404)", "服务出错"},
      {DocumentResult::Unusable(), "天气服务的回答无法使用", "服务出错"},
      {DocumentResult{}, "城市代码无效", "城市代码无效"},
      {DocumentResult::Ok(), "", ""},
  };
  for (const CauseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FailureText(c.result), c.text);
    EXPECT_EQ(FailureMark(c.result), c.mark);
  }
  EXPECT_EQ(ForecastFailureText(kConnect), "获取数据失败：无法连接天气服务");
  EXPECT_EQ(ForecastFailureText(DocumentResult::Ok()), "获取数据失败");  // fetched, but too few days
  EXPECT_EQ(SearchFailureText(kStalled), "搜索失败：天气服务无响应（超时）");
}

struct StatusCase {
  const char* name;
  std::string failed;
  DocumentResult why;
  std::string afterRefresh;
  std::string countdown;  // with 29 seconds left
  std::string shortAfterRefresh;
  std::string shortCountdown;
};

TEST(StatusLine, SaysWhatHappenedAndWhenTheNextTryIs) {
  // The long texts name the cause and the short texts do not. A failed or partial refresh appends
  // " · 29 秒后重试", while a complete one counts down to the next refresh instead.
  const StatusCase cases[] = {
      {"complete", "", {}, "刷新数据完成", "29 秒后刷新", "刷新数据完成", "29 秒后刷新"},
      {"failed", "csa", kConnect, "刷新失败：无法连接天气服务", "刷新失败：无法连接天气服务 · 29 秒后重试", "刷新失败",
       "刷新失败 · 29 秒后重试"},
      {"timed out", "csa", kStalled, "刷新失败：天气服务无响应（超时）",
       "刷新失败：天气服务无响应（超时） · 29 秒后重试", "刷新失败", "刷新失败 · 29 秒后重试"},
      {"alarms only", "a", k503, "部分数据未更新：天气服务返回错误 (HTTP 503)",
       "部分数据未更新：天气服务返回错误 (HTTP 503) · 29 秒后重试", "部分数据未更新", "部分数据未更新 · 29 秒后重试"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CurrentReport r = Report(c.failed, c.why);
    EXPECT_EQ(RefreshResultText(r), c.afterRefresh);
    EXPECT_EQ(CountdownStatusText(29, &r), c.countdown);
    EXPECT_EQ(RefreshResultShortText(r), c.shortAfterRefresh);
    EXPECT_EQ(CountdownStatusShortText(29, &r), c.shortCountdown);
  }
  // With no report yet, only the plain countdown is shown.
  EXPECT_EQ(CountdownStatusText(300, nullptr), "300 秒后刷新");
  EXPECT_EQ(CountdownStatusShortText(300, nullptr), "300 秒后刷新");
}

TEST(TrayTooltip, OldDataIsMarked) {
  const CurrentReport failed = Report("csa", kConnect);
  const CurrentView old = ViewOf(Before(), &failed, kTenMinutesLater);
  // A stale view adds its stale mark on a second line. A fresh view leaves the tooltip text as
  // given.
  EXPECT_EQ(TrayTooltipText("晴 - 3.2℃ (14:35)", old), "晴 - 3.2℃ (14:35)\n数据更新于 14:35 · 网络不可用");
  const CurrentReport good = Report("", {});
  const CurrentView fresh = ViewOf(Updated(Before(), kCity, good, kFetchedAt + 600), &good, kTenMinutesLater);
  EXPECT_EQ(TrayTooltipText("小雨 - 2.0℃ (14:45)", fresh), "小雨 - 2.0℃ (14:45)");
}

struct RetryCase {
  int failures;
  int interval;
  int next;
};

TEST(RetrySchedule, ThirtySecondsThenDoublingNeverPastTheInterval) {
  // With n ≥ 1 failures the wait is 30 × 2^(n−1) capped at the interval. For example, 4 failures
  // give 240, and 5 would give 480, capped to 300. With 0 or a negative count the wait is the
  // interval. An interval of 20 caps even the first retry. 12 failures give 61440 under 86400, and
  // 13 reach the cap. 40 failures with the largest int interval must still come out at the cap.
  const RetryCase cases[] = {
      {0, 300, 300},   {1, 300, 30},   {2, 300, 60},   {3, 300, 120},   {4, 300, 240},
      {5, 300, 300},   {6, 300, 300},  {50, 300, 300}, {1000, 300, 300}, {1, 60, 30},
      {2, 60, 60},     {3, 60, 60},    {1, 20, 20},    {0, 86400, 86400}, {12, 86400, 61440},
      {13, 86400, 86400}, {40, 2147483647, 2147483647}, {-1, 300, 300},
  };
  for (const RetryCase& c : cases) {
    EXPECT_EQ(NextRefreshSeconds(c.failures, c.interval), c.next) << c.failures << " failures, " << c.interval;
  }
}

struct JumpCase {
  std::int64_t wall, steady;
  bool jumped;
};

TEST(SleepCheck, AWallClockJumpAheadMeansTheComputerSlept) {
  // Wall-clock seconds against steady seconds over the same span. A jump counts when wall time
  // runs ahead by more than 60: 61/1 (60 ahead) is false, 62/1 true, 120/100 false, 300/100 true.
  const JumpCase cases[] = {
      {1, 1, false},     {61, 1, false},   {62, 1, true},     {3600, 1, true}, {0, 0, false},
      {-3600, 1, false},  // the clock set back: no refresh needed
      {120, 100, false}, {300, 100, true},
  };
  for (const JumpCase& c : cases) {
    EXPECT_EQ(ClockJumpedAhead(c.wall, c.steady), c.jumped) << c.wall << " / " << c.steady;
  }
}

struct WhenCase {
  std::int64_t at;
  std::int64_t now;
  int offset;
  const char* when;
  const char* age;
};

TEST(TimeWords, WhenAndHowLongAgo) {
  // WhenText gives local HH:MM and adds the month and day once "now" falls on another local day.
  // For example, 14:35 plus 10 hours is 00:35 the next day. With offset 0 the same instant reads
  // 06:35. AgeText rounds down: under a minute, or in the future, is 刚刚. 3 h 59 s is still 3
  // hours, and 400 days stays in days.
  const WhenCase cases[] = {
      {kFetchedAt, kFetchedAt + 30, kBeijing, "14:35", "刚刚"},
      {kFetchedAt, kFetchedAt + 25 * 60, kBeijing, "14:35", "25 分钟前"},
      {kFetchedAt, kFetchedAt + 3 * 3600 + 59, kBeijing, "14:35", "3 小时前"},
      {kFetchedAt, kFetchedAt + 10 * 3600, kBeijing, "12月12日 14:35", "10 小时前"},  // past midnight
      {kFetchedAt, kFetchedAt + 2 * 86400, kBeijing, "12月12日 14:35", "2 天前"},
      {kFetchedAt, kFetchedAt + 60, 0, "06:35", "1 分钟前"},
      {kFetchedAt, kFetchedAt - 600, kBeijing, "14:35", "刚刚"},  // from the future
      {0, 3600, 0, "00:00", "1 小时前"},
      {1709164800, 1709164800 + 86400 * 400, 0, "2月29日 00:00", "400 天前"},  // 2024-02-29
  };
  for (const WhenCase& c : cases) {
    EXPECT_EQ(WhenText(c.at, LocalTime{c.now, c.offset}), c.when) << c.at << " " << c.now;
    EXPECT_EQ(AgeText(c.at, c.now), c.age) << c.at << " " << c.now;
  }
}

}  // namespace
}  // namespace nubivex
