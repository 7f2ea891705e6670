/*
 * Holds test data shared by the weather parsers. It reads recorded service responses from the
 * fixture directory and turns the column-wise ForecastTable and AlarmTable into vectors of row
 * structs that gtest can compare and print. It also gives the rows the parsers must produce from
 * the Beijing and Guangzhou recordings. A test compares DaysOf or AlarmsOf of a parsed table with
 * one of these expected-row functions, so a mismatch prints whole rows through the operator<<
 * overloads.
 */
#pragma once
// Helpers shared by the weather and tools tests: fixtures on disk and forecast tables as comparable rows.
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "weather/parsers.h"
#include "weather/records.h"

namespace nubivex::testing {

// NUBIVEX_FIXTURES must be defined before this header is included. Every recorded response is read
// from its service subdirectory.
inline const std::string kServiceFixtures = std::string(NUBIVEX_FIXTURES) + "/service";

// Reads in binary mode so the recorded bytes pass through unchanged. A missing file yields an
// empty string rather than an exception.
inline std::string ReadFixture(const std::string& relative) {
  std::ifstream in(kServiceFixtures + "/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Holds one forecast row. The defaulted == compares all six fields, which is what EXPECT_EQ relies
// on when it compares vectors of Day.
struct Day {
  std::string label, weather, t1, t2, direction, force;
  bool operator==(const Day&) const = default;
};

// Prints every field between bars, so a failed comparison shows the whole row.
inline std::ostream& operator<<(std::ostream& os, const Day& d) {
  return os << "{" << d.label << " | " << d.weather << " | " << d.t1 << " | " << d.t2 << " | " << d.direction
            << " | " << d.force << "}";
}

// The table as the tests' rows.
inline std::vector<Day> DaysOf(const ForecastTable& t) {
  // The range-for walks the table as ForecastDay rows, so ForecastTable has to provide begin and
  // end over day views.
  std::vector<Day> days;
  for (const ForecastDay& d : t) {
    days.push_back({d.DayLabel, d.WeatherText, d.Temperature1, d.Temperature2, d.WindDirection, d.WindForce});
  }
  return days;
}

// Holds one alarm row, with its fields in AlarmTable column order, compared field by field like
// Day.
struct Alarm {
  std::string detail, title, level, kind;
  bool operator==(const Alarm&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Alarm& a) {
  return os << "{" << a.detail << " | " << a.title << " | " << a.level << " | " << a.kind << "}";
}

inline std::vector<Alarm> AlarmsOf(const AlarmTable& t) {
  std::vector<Alarm> alarms;
  // The Title length is the reference. If any other column differs, the function returns a single
  // marker row so the comparison fails visibly instead of indexing past the end of a shorter
  // column.
  const std::size_t n = t.Title.size();
  if (t.Detail.size() != n || t.Level.size() != n || t.Kind.size() != n) {
    alarms.push_back({"<columns of different lengths>", "", "", ""});
    return alarms;
  }
  for (std::size_t i = 0; i < n; ++i) alarms.push_back({t.Detail[i], t.Title[i], t.Level[i], t.Kind[i]});
  return alarms;
}

// Prints a CityMatch as its name and code, which keeps mismatched city lists readable in failure
// output.
inline std::ostream& operator<<(std::ostream& os, const CityMatch& m) {
  return os << "{" << m.Name << " | " << m.Code << "}";
}

// Expected values, read off the recorded responses by eye.
inline CurrentConditions BeijingConditions() {
  // Fills every field of the Beijing current-conditions recording as text, with units kept as
  // written (%, km, 级, km/h).
  CurrentConditions c;
  c.ObservationTime = "14:35";
  c.ObservationDate = "12月12日(星期六)";
  c.CityNumber = "101010100";
  c.CityName = "北京";
  c.TemperatureC = "3.2";
  c.TemperatureF = "37.8";
  c.Humidity = "31%";
  c.Visibility = "12km";
  c.Pressure = "1027";
  c.WeatherText = "晴";
  c.WeatherTextEn = "Sunny";
  c.WindDirection = "西北风";
  c.WindGrade = "2级";
  c.WindSpeed = "8km/h";
  return c;
}

inline CurrentConditions GuangzhouConditions() {
  CurrentConditions c;
  c.ObservationTime = "14:30";
  c.ObservationDate = "12月12日(星期六)";
  c.CityNumber = "101280101";
  c.CityName = "广州";
  c.TemperatureC = "17";
  c.TemperatureF = "62.6";
  c.Humidity = "88%";
  c.Visibility = "6km";
  c.Pressure = "1012";
  c.WeatherText = "雷阵雨";
  c.WeatherTextEn = "Thundershower";
  c.WindDirection = "东北风";
  c.WindGrade = "3级";
  c.WindSpeed = "12km/h";
  return c;
}

// The Beijing recording yields a single alarm, given as detail, title, level and kind.
inline std::vector<Alarm> BeijingAlarms() {
  return {{"北京市气象台12日09时35分发布大风蓝色预警信号：预计12日10时至20时，本市大部分地区有4级左右偏北风，"
           "阵风6、7级，山区阵风可达8级左右，请注意防范。",
           "北京市气象台发布大风蓝色预警[IV级/一般]", "蓝色", "大风"}};
}

// Lists Guangzhou's three alarms in the order the vector comparison expects them, including two 暴雨
// alarms with different levels.
inline std::vector<Alarm> GuangzhouAlarms() {
  return {{"广州市气象台12日10时发布暴雨黄色预警信号：预计未来6小时内本市将出现50毫米以上降雨，请注意防御。",
           "广州市气象台发布暴雨黄色预警[III级/较重]", "黄色", "暴雨"},
          {"广州市气象台12日13时将暴雨黄色预警信号升级为橙色：预计未来3小时内本市将出现50毫米以上降雨，"
           "请停止户外作业。",
           "广州市气象台发布暴雨橙色预警[II级/严重]", "橙色", "暴雨"},
          {"广州市气象台12日11时发布雷电黄色预警信号：预计未来6小时内本市将出现雷电活动，请注意防范。",
           "广州市气象台发布雷电黄色预警[III级/较重]", "黄色", "雷电"}};
}

// Seven-day page: Temperature1 is the value after the slash (with its ℃), Temperature2 the one before it;
// the wind force is the last <i> of the day, character references decoded.
inline std::vector<Day> BeijingSevenDays() {
  // Shows the swap described above on the first row: a day shown as 6 before the slash and -5℃
  // after it gives Temperature1 "-5℃" and Temperature2 "6".
  return {{"12日（今天）", "晴", "-5℃", "6", "西北风", "3-4级转<3级"},
          {"13日（明天）", "晴转多云", "-6℃", "4", "北风", "<3级"},
          {"14日（后天）", "多云", "-7℃", "3", "东北风", "<3级"},
          {"15日（周二）", "阴转小雪", "-6℃", "1", "东风", "<3级"},
          {"16日（周三）", "小雪转阴", "-8℃", "0", "北风", "3-4级"},
          {"17日（周四）", "霾", "-7℃", "2", "南风", "<3级"},
          {"18日（周五）", "雾转晴", "-6℃", "5", "西北风", "4-5级转3-4级"}};
}

inline std::vector<Day> GuangzhouSevenDays() {
  // Today's Temperature2 is expected to be an empty string, while every later day has a number
  // there.
  return {{"12日（今天）", "雷阵雨", "15℃", "", "东北风", "3-4级"},
          {"13日（明天）", "中雨转小雨", "14℃", "20", "北风", "<3级"},
          {"14日（后天）", "小雨转多云", "13℃", "21", "北风", "<3级"},
          {"15日（周二）", "多云", "13℃", "22", "东风", "<3级"},
          {"16日（周三）", "阴", "15℃", "22", "东南风", "<3级"},
          {"17日（周四）", "大雨转暴雨", "16℃", "19", "南风", "3-4级"},
          {"18日（周五）", "阵雨", "16℃", "21", "东南风", "<3级"}};
}

// Fifteen-day page: Temperature1 is the value before the slash without its ℃, Temperature2 the rest.
inline std::vector<Day> BeijingFifteenDays() {
  // Expects eight days, not fifteen. Following the rule above, the first row's 4 is the value
  // before the slash with its ℃ removed, and -7℃ keeps its sign.
  return {{"周六（19日）", "晴", "4", "-7℃", "西北风", "3-4级"},
          {"周日（20日）", "多云", "3", "-6℃", "北风", "<3级"},
          {"周一（21日）", "阴", "2", "-5℃", "东北风转北风", "<3级"},
          {"周二（22日）", "小雪", "0", "-6℃", "东风", "<3级"},
          {"周三（23日）", "雨夹雪", "1", "-4℃", "南风", "<3级"},
          {"周四（24日）", "大风", "3", "-8℃", "西北风", "5-6级"},
          {"周五（25日）", "晴", "2", "-9℃", "北风", "3-4级"},
          {"周六（26日）", "浮尘", "5", "-5℃", "西南风", "<3级"}};
}

inline std::vector<Day> GuangzhouFifteenDays() {
  return {{"周六（19日）", "小雨", "20", "15℃", "北风", "<3级"},
          {"周日（20日）", "多云转晴", "22", "14℃", "东北风", "<3级"},
          {"周一（21日）", "晴", "23", "14℃", "东风", "<3级"},
          {"周二（22日）", "晴转多云", "24", "15℃", "东南风", "<3级"},
          {"周三（23日）", "阴", "22", "16℃", "南风", "<3级"},
          {"周四（24日）", "雷阵雨", "21", "17℃", "南风", "3-4级"},
          {"周五（25日）", "阵雨", "20", "16℃", "北风", "<3级"},
          {"周六（26日）", "多云", "21", "15℃", "北风", "<3级"}};
}

// Each name is three parts joined by '-', followed by its code. Order matters wherever these
// vectors are compared with EXPECT_EQ.
inline std::vector<CityMatch> BeijingMatches() {
  return {{"北京-北京-北京", "101010100"},
          {"北京-北京-海淀", "101010200"},
          {"北京-北京-朝阳", "101010300"},
          {"北京-北京-大兴", "101011100"}};
}

inline std::vector<CityMatch> GuangzhouMatches() {
  return {{"广东-广州-广州", "101280101"}, {"广东-广州-番禺", "101280102"}};
}

}  // namespace nubivex::testing
