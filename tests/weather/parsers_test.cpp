// The parsers on the recorded responses and on hand-made documents for every rule of their formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/weather_records.h"
#include "weather/parsers.h"

namespace nubivex {
namespace {

using testing::AlarmsOf;
using testing::Day;
using testing::DaysOf;
using testing::ReadFixture;

// ---- live conditions ----

TEST(ParseCurrentConditions, RecordedCities) {
  // Each recorded response is compared as a whole record with the one the support header holds for
  // the same city, so a changed member mapping shows up here first.
  EXPECT_EQ(ParseCurrentConditions(ReadFixture("data/sk_2d/101010100.html")), testing::BeijingConditions());
  EXPECT_EQ(ParseCurrentConditions(ReadFixture("data/sk_2d/101280101.html")), testing::GuangzhouConditions());
}

// One row of the live-conditions rules: the text to parse, the two fields the row checks, and
// whether every field is expected to stay empty.
struct LiveCase {
  const char* name;
  std::string text;
  std::string temperature;  // TemperatureC
  std::string humidity;     // Humidity
  // Both a text that fails to parse and a valid object with no known member names give true, so
  // AllEmpty alone cannot tell those two apart.
  bool allEmpty;
};

// The parser removes one leading "var dataSK=" written exactly in lower case, then reads the rest,
// white space allowed, as a single JSON object. Any failure leaves every field empty rather than
// half filled. Values are kept as sent: a number 25 becomes the text "25" and "&lt;5" is not
// decoded.
TEST(ParseCurrentConditions, Rules) {
  const std::vector<LiveCase> cases = {
      {"prefix and one member", R"(var dataSK={"temp":"25"})", "25", "", false},
      {"number value in plain text form", R"(var dataSK={"temp":25})", "25", "", false},
      {"no prefix at all", R"({"temp":"25","SD":"40%"})", "25", "40%", false},
      {"white space around the object", "var dataSK= {\"temp\":\"25\"}\r\n", "25", "", false},
      {"only the first prefix is removed", R"(var dataSK={"temp":"var dataSK=1"})", "var dataSK=1", "", false},
      {"a second prefix later makes the text invalid", R"(var dataSK={"temp":"25"}var dataSK={"temp":"30"})",
       "", "", true},
      {"prefix in other letter case is not removed", R"(VAR DATASK={"temp":"25"})", "", "", true},
      {"member names are case-sensitive", R"(var dataSK={"TEMP":"25","sd":"31%"})", "", "", true},
      {"script, not JSON", "var dataSK={temp:'25'}", "", "", true},
      {"empty text", "", "", "", true},
      {"prefix alone", "var dataSK=", "", "", true},
      {"an array, not an object", R"(var dataSK=[{"temp":"25"}])", "", "", true},
      {"character references stay as sent", R"(var dataSK={"temp":"&lt;5"})", "&lt;5", "", false},
  };
  // SCOPED_TRACE puts the row name into every failure message, so the failing rule can be found in
  // a table of many rows.
  for (const LiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CurrentConditions got = ParseCurrentConditions(c.text);
    EXPECT_EQ(got.TemperatureC, c.temperature);
    EXPECT_EQ(got.Humidity, c.humidity);
    // Checked for every row, so a text that parses must also fill at least one field, and a text
    // that fails must fill none.
    EXPECT_EQ(got.AllEmpty(), c.allEmpty);
  }
}

// Every member gets a distinct letter, so a swapped mapping shows up as the wrong letter in a
// field. The trailing "sd" and "wde" carry x and y, which appear in no checked field, so a
// lower-case "sd" after "SD" must not overwrite Humidity.
TEST(ParseCurrentConditions, EveryMemberGoesToItsField) {
  const CurrentConditions c = ParseCurrentConditions(
      R"(var dataSK={"time":"a","date":"b","city":"c","cityname":"d","temp":"e","tempf":"f","SD":"g",)"
      R"("njd":"h","qy":"i","weather":"j","weathere":"k","WD":"l","WS":"m","wse":"n","sd":"x","wde":"y"})");
  EXPECT_EQ(c.ObservationTime, "a");
  EXPECT_EQ(c.ObservationDate, "b");
  EXPECT_EQ(c.CityNumber, "c");
  EXPECT_EQ(c.CityName, "d");
  EXPECT_EQ(c.TemperatureC, "e");
  EXPECT_EQ(c.TemperatureF, "f");
  EXPECT_EQ(c.Humidity, "g");
  EXPECT_EQ(c.Visibility, "h");
  EXPECT_EQ(c.Pressure, "i");
  EXPECT_EQ(c.WeatherText, "j");
  EXPECT_EQ(c.WeatherTextEn, "k");
  EXPECT_EQ(c.WindDirection, "l");
  EXPECT_EQ(c.WindGrade, "m");
  EXPECT_EQ(c.WindSpeed, "n");
}

// ---- sun times ----

TEST(ParseSunTimes, RecordedCitiesTakeTheFirstMarker) {
  // Both day pages carry a second, older "<span>日出 06:00" further down.
  EXPECT_EQ(ParseSunTimes(ReadFixture("web/weather1d/101010100.shtml")), (SunTimes{"16:51", "07:25"}));
  // As on the first page, the first marker in document order wins over the older one further down.
  EXPECT_EQ(ParseSunTimes(ReadFixture("web/weather1d/101280101.shtml")), (SunTimes{"17:43", "07:02"}));
}

// SunTimes holds sunset first, then sunrise: in the "both" row, "日落 18:52" and "日出 06:01" give
// {"18:52", "06:01"}.
struct SunCase {
  const char* name;
  std::string page;
  SunTimes expected;
};

// The marker is "<span>" plus the label and exactly one blank, with tag letters matched in any
// case. The value runs to the next closing span tag, has character references decoded and is not
// trimmed. With two blanks, "日落  18:52 " gives " 18:52 ", because only one blank belongs to the
// marker. A label that is not found, or a value with no end, leaves its field empty.
TEST(ParseSunTimes, Rules) {
  const std::vector<SunCase> cases = {
      {"both", "<p><span>日落 18:52</span></p><p><span>日出 06:01</span></p>", {"18:52", "06:01"}},
      {"two sunrise markers: the first wins", "<span>日出 06:01</span><span>日出 05:00</span>", {"", "06:01"}},
      {"marker without the blank is not found", "<span>日落18:52</span><span>日出 06:01</span>", {"", "06:01"}},
      {"marker without an end", "<span>日落 18:52", {"", ""}},
      {"tag letters in other case are found", "<SPAN>日落 18:52</Span>", {"18:52", ""}},
      {"character references decoded", "<span>日落 &lt;18:52&gt; &amp; more</span>", {"<18:52> & more", ""}},
      {"nothing trimmed", "<span>日落  18:52 </span>", {" 18:52 ", ""}},
      {"empty page", "", {"", ""}},
  };
  for (const SunCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseSunTimes(c.page), c.expected);
  }
}

// ---- alarms ----

TEST(ParseAlarms, RecordedCities) {
  // AlarmsOf turns the parsed table into rows of testing::Alarm, so the table can be compared with
  // the recorded list for each city.
  EXPECT_EQ(AlarmsOf(ParseAlarms(ReadFixture("data/dingzhi/101010100.html"))), testing::BeijingAlarms());
  EXPECT_EQ(AlarmsOf(ParseAlarms(ReadFixture("data/dingzhi/101280101.html"))), testing::GuangzhouAlarms());
}

// Each expected Alarm lists the w9, w13, w7 and w5 values in that order, whatever the member order
// in the JSON: {"w5":"k3","w7":"l3","w13":"t3","w9":"d3"} gives {"d3", "t3", "l3", "k3"}.
struct AlarmCase {
  const char* name;
  std::string text;
  std::vector<testing::Alarm> expected;
};

// Alarms come only from the "w" array of the alarm object. A missing part, a "w" that is not an
// array, invalid JSON or a cut-off text gives an empty list, never a partial one. Values that are
// not text are written out as text (5 gives "5", true gives "true", null gives ""). A member that
// is absent gives "".
TEST(ParseAlarms, Rules) {
  // Shared city part. Its "<" and "~" characters and its own object must never leak into the
  // alarms; the "no alarm part" row shows that this object alone gives no list.
  const std::string city = R"(var cityDZ101 ={"weatherinfo":{"city":"101","ws":"3-4级转<3级"}};)";
  const std::vector<AlarmCase> cases = {
      {"empty alarm array", city + R"(var alarmDZ101 ={"w":[]})", {}},
      {"three alarms in order, one without w5",
       city + R"(var alarmDZ101 ={"w":[{"w9":"d1","w13":"t1","w7":"l1","w5":"k1"},)"
              R"({"w9":"d2","w13":"t2","w7":"l2"},{"w5":"k3","w7":"l3","w13":"t3","w9":"d3"}]})",
       {{"d1", "t1", "l1", "k1"}, {"d2", "t2", "l2", ""}, {"d3", "t3", "l3", "k3"}}},
      {"alarm without any member still counts", city + R"(var alarmDZ101 ={"w":[{}]})", {{"", "", "", ""}}},
      {"values in plain text form", city + R"(var alarmDZ101 ={"w":[{"w9":5,"w13":true,"w7":null}]})",
       {{"5", "true", "", ""}}},
      {"any name after var city", R"(var cityXYZ ={"a":1};var alarmDZabc ={"w":[{"w9":"d"}]})",
       {{"d", "", "", ""}}},
      {"no alarm part: the city part is no alarm list", city, {}},
      {"w missing", city + R"(var alarmDZ101 ={"x":[{"w9":"d"}]})", {}},
      {"w is an object, not an array", city + R"(var alarmDZ101 ={"w":{"w9":"d"}})", {}},
      {"w is a text", city + R"(var alarmDZ101 ={"w":"[1]"})", {}},
      {"alarm part not JSON", city + "var alarmDZ101 ={w:[]}", {}},
      {"cut-off document", city + R"(var alarmDZ101 ={"w":[{"w9":"d1","w13")", {}},
      {"empty text", "", {}},
      {"HTML error page", "<html><body><h1>404 Not Found</h1></body></html>", {}},
      {"head in other letter case is not removed, the alarm part still is found",
       R"(VAR CITYDZ1 ={"a":1};var alarmDZ1 ={"w":[{"w9":"d"}]})", {{"d", "", "", ""}}},
  };
  for (const AlarmCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlarmsOf(ParseAlarms(c.text)), c.expected);
  }
}

// Twelve alarms with numbered values; sorting by index as text would put "[10]" and "[11]" before
// "[2]" and fail the comparison.
TEST(ParseAlarms, ManyAlarmsKeepTheirOrder) {
  // Indexes past 9 are written in decimal ("[10]"), so the twelfth alarm is read as the twelfth.
  std::string text = R"(var cityDZ1 ={};var alarmDZ1 ={"w":[)";
  std::vector<testing::Alarm> expected;
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    // Commas go only between objects, so the array stays valid JSON.
    if (i > 0) text += ",";
    text += R"({"w9":"d)" + n + R"(","w13":"t)" + n + R"(","w7":"l)" + n + R"(","w5":"k)" + n + R"("})";
    // Row i holds the w9, w13, w7 and w5 values of alarm i in the order the parser fills them; for
    // i = 11 that is {"d11", "t11", "l11", "k11"}.
    expected.push_back({"d" + n, "t" + n, "l" + n, "k" + n});
  }
  text += "]}";
  EXPECT_EQ(AlarmsOf(ParseAlarms(text)), expected);
}

// ---- seven-day page ----

// One day of the seven-day page, as the service writes it.
std::string SevenDayPiece(const std::string& day, const std::string& weather, const std::string& high,
                          const std::string& low, const std::string& direction, const std::string& force) {
  // One list item laid out as on the service's page. The day is in h1, the weather in both a title
  // attribute and the p text, the high in span, the low in the first i, the direction in a span
  // title, and the force in a later i.
  return "\n<li class=\"sky\">\n<h1>" + day + "</h1>\n<big class=\"png40 d00\"></big>\n<p title=\"" + weather +
         "\" class=\"wea\">" + weather + "</p>\n<p class=\"tem\">\n<span>" + high + "</span>/<i>" + low +
         "</i>\n</p>\n<p class=\"win\">\n<em>\n<span title=\"" + direction +
         "\" class=\"NW\"></span>\n</em>\n<i>" + force + "</i>\n</p>\n<div class=\"slid\"></div>\n</li>";
}

std::string SevenDayPage(const std::string& pieces) {
  // The "hotNews" block has its own h1 and i before the start marker "<ul class=\"t clearfix\">".
  // Reading outside the region between that marker and "<i class=\"line1\">" would turn it into an
  // extra day.
  return "<html><body><div class=\"hotNews\"><h1>热点</h1><i>一周</i></div>\n<ul class=\"t clearfix\">" + pieces +
         "\n</ul>\n<i class=\"line1\"></i>\n<i class=\"line2\"></i></body></html>";
}

// Day i is "i日", sunny, with a high of i + 10 and a low of "-i℃"; for i = 3 that is "3日", "13" and
// "-3℃".
std::string Days(int n) {
  std::string pieces;
  for (int i = 1; i <= n; ++i) {
    pieces += SevenDayPiece(std::to_string(i) + "日", "晴", std::to_string(i + 10), "-" + std::to_string(i) + "℃",
                            "北风", "3级");
  }
  return pieces;
}

TEST(ParseSevenDayForecast, RecordedCities) {
  EXPECT_EQ(DaysOf(ParseSevenDayForecast(ReadFixture("web/weather/101010100.shtml"))),
            testing::BeijingSevenDays());
  EXPECT_EQ(DaysOf(ParseSevenDayForecast(ReadFixture("web/weather/101280101.shtml"))),
            testing::GuangzhouSevenDays());
}

// The number of days follows the number of pieces in the region: none are dropped and none are
// capped.
TEST(ParseSevenDayForecast, DayCount) {
  EXPECT_EQ(ParseSevenDayForecast(SevenDayPage(Days(7))).size(), 7u);
  EXPECT_EQ(ParseSevenDayForecast(SevenDayPage(Days(6))).size(), 6u);
  EXPECT_EQ(ParseSevenDayForecast(SevenDayPage(Days(9))).size(), 9u);  // no upper limit
  EXPECT_EQ(ParseSevenDayForecast(SevenDayPage("")).size(), 0u);
}

// One row of rules for a forecast page; the fifteen-day rules reuse it.
struct SevenCase {
  const char* name;
  std::string page;
  std::vector<Day> expected;
};

TEST(ParseSevenDayForecast, Rules) {
  // Single letters show which tag feeds which field. The worked example gives {"D", "W", "L℃",
  // "H", "X", "F"}: the i value "L℃" lands third and the span value "H" fourth.
  const std::string one = SevenDayPiece("D", "W", "H", "L℃", "X", "F");
  const std::vector<SevenCase> cases = {
      {"worked example", SevenDayPage(one), {{"D", "W", "L℃", "H", "X", "F"}}},
      {"empty page", "", {}},
      {"region without its end marker", "<ul class=\"t clearfix\">" + one, {}},
      {"region without its start marker", one + "<i class=\"line1\"></i>", {}},
      {"text after the last </li> without a heading adds nothing",
       SevenDayPage(one + "\n<li><p class=\"wea\">晴</p><i>1级</i>"), {{"D", "W", "L℃", "H", "X", "F"}}},
      {"text after the last </li> with a heading is a day too",
       SevenDayPage(one + "\n<li><h1>E</h1><i>1级</i>"), {{"D", "W", "L℃", "H", "X", "F"}, {"E", "", "1级", "", "", "1级"}}},
      {"empty heading skips the piece", SevenDayPage(SevenDayPiece("", "W", "H", "L", "X", "F") + one),
       {{"D", "W", "L℃", "H", "X", "F"}}},
      {"no <span> part: the <i> value alone",
       SevenDayPage("<li><h1>D</h1><p class=\"wea\">W</p><p class=\"tem\"><i>20℃</i></p>"
                    "<span title=\"X\" class=\"NW\"></span><i>F</i></li>"),
       {{"D", "W", "20℃", "", "X", "F"}}},
      {"fallback temperature when the first <i> is empty",
       SevenDayPage("<li><h1>D</h1><i></i><p class=\"tem\"><span>6</span>/<i>-5℃</i></p><i>F</i></li>"),
       {{"D", "", "-5", "6", "", "F"}}},
      {"both temperatures missing", SevenDayPage("<li><h1>D</h1><p class=\"wea\">W</p></li>"),
       {{"D", "W", "", "", "", ""}}},
      {"empty wind force", SevenDayPage(SevenDayPiece("D", "W", "H", "L℃", "X", "")),
       {{"D", "W", "L℃", "H", "X", ""}}},
      {"one-character wind force", SevenDayPage(SevenDayPiece("D", "W", "H", "L℃", "X", "风")),
       {{"D", "W", "L℃", "H", "X", "风"}}},
      {"upper-case H1 is found",
       SevenDayPage("<li><H1>D</H1><span>6</span>/<i>-5℃</i><i>3级</i></li>"), {{"D", "", "-5℃", "6", "", "3级"}}},
      {"upper-case I is not found by the backward search",
       SevenDayPage("<li><h1>D</h1><span>6</span>/<i>-5℃</i><I>3级</I></li>"),
       {{"D", "", "-5℃", "6", "", "-5℃"}}},
      {"only upper-case I: forward search finds it, backward does not",
       SevenDayPage("<li><h1>D</h1><I>3级</I></li>"), {{"D", "", "3级", "", "", ""}}},
      {"first direction of the day", SevenDayPage("<li><h1>D</h1><span title=\"东风\" class=\"a\"></span>"
                                                  "<span title=\"北风\" class=\"b\"></span></li>"),
       {{"D", "", "", "", "东风", ""}}},
      {"character references decoded in every field",
       SevenDayPage(SevenDayPiece("1&amp;2", "&quot;W&quot;", "&#54;", "&lt;5℃", "X&gt;", "&lt;3级")),
       {{"1&2", "\"W\"", "<5℃", "6", "X>", "<3级"}}},
      {"nothing trimmed", SevenDayPage(SevenDayPiece(" D ", " W ", " H ", " L ", " X ", " F ")),
       {{" D ", " W ", " L ", " H ", " X ", " F "}}},
  };
  // Each row is parsed on its own; DaysOf turns the result into Day rows for the comparison.
  for (const SevenCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DaysOf(ParseSevenDayForecast(c.page)), c.expected);
  }
}

// ---- fifteen-day page ----

std::string FifteenDayPiece(const std::string& day, const std::string& weather, const std::string& temperature,
                            const std::string& direction, const std::string& force) {
  // One fifteen-day item: each value sits in a span whose class names the field (time, wea, tem,
  // wind, wind1).
  return "\n<li class=\"t\">\n<span class=\"time\">" + day +
         "</span>\n<big class=\"png30 d01\"></big>\n<span class=\"wea\">" + weather +
         "</span>\n<span class=\"tem\">" + temperature + "</span>\n<span class=\"wind\">" + direction +
         "</span>\n<span class=\"wind1\">" + force + "</span>\n</li>";
}

std::string FifteenDayPage(const std::string& pieces) {
  // The trailing "explain" block holds a span of class "time" after the list; reading past the
  // list's end would add it as a day.
  return "<div id=\"15d\">\n<ul class=\"t clearfix\">" + pieces +
         "\n</ul>\n<div class=\"explain\"><span class=\"time\">预报更新于11:30</span></div>";
}

TEST(ParseFifteenDayForecast, RecordedCities) {
  EXPECT_EQ(DaysOf(ParseFifteenDayForecast(ReadFixture("web/weather15d/101010100.shtml"))),
            testing::BeijingFifteenDays());
  EXPECT_EQ(DaysOf(ParseFifteenDayForecast(ReadFixture("web/weather15d/101280101.shtml"))),
            testing::GuangzhouFifteenDays());
}

TEST(ParseFifteenDayForecast, Rules) {
  // The temperature is split at "℃</em>/": "<em>A℃</em>/B℃" gives "A" without the sign as the
  // third field and "B℃" as the fourth. Without that exact text both fields stay empty, as in the
  // "<em>1</em>/2" row.
  const std::string one = FifteenDayPiece("D", "W", "<em>A℃</em>/B℃", "X", "F");
  // The region starts at the same list marker as the seven-day page but has its own end. A line1
  // marker does not close it, so that row finds no region and no days. A piece counts only when
  // its time span is not empty, and only the first wind and wind1 spans of a piece are read.
  const std::vector<SevenCase> cases = {
      {"worked example", FifteenDayPage(one), {{"D", "W", "A", "B℃", "X", "F"}}},
      {"empty page", "", {}},
      {"region without its end marker", "<ul class=\"t clearfix\">" + one, {}},
      {"the seven-day end marker does not end this region", "<ul class=\"t clearfix\">" + one +
                                                               "<i class=\"line1\"></i>", {}},
      {"empty day text skips the piece even with other markers",
       FifteenDayPage(FifteenDayPiece("", "W", "<em>1℃</em>/2℃", "X", "F") + one), {{"D", "W", "A", "B℃", "X", "F"}}},
      {"no ℃</em>/: both temperatures empty", FifteenDayPage(FifteenDayPiece("D", "W", "<em>1</em>/2", "X", "F")),
       {{"D", "W", "", "", "X", "F"}}},
      {"nothing after the slash", FifteenDayPage(FifteenDayPiece("D", "W", "<em>5℃</em>/", "X", "F")),
       {{"D", "W", "5", "", "X", "F"}}},
      {"only the first wind markers count",
       FifteenDayPage("<li><span class=\"time\">D</span><span class=\"wind\">X1</span><span class=\"wind1\">F1"
                      "</span><span class=\"wind\">X2</span><span class=\"wind1\">F2</span></li>"),
       {{"D", "", "", "", "X1", "F1"}}},
      {"more than seven days all kept",
       FifteenDayPage(one + one + one + one + one + one + one + one + one),
       std::vector<Day>(9, Day{"D", "W", "A", "B℃", "X", "F"})},
      {"character references decoded", FifteenDayPage(FifteenDayPiece("&#21608;六", "W", "<em>1℃</em>/2℃", "X",
                                                                      "&lt;3级")),
       {{"周六", "W", "1", "2℃", "X", "<3级"}}},
  };
  // Runs the same row structure against the fifteen-day parser.
  for (const SevenCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DaysOf(ParseFifteenDayForecast(c.page)), c.expected);
  }
}

// ---- city search ----

TEST(ParseCitySearch, RecordedAnswers) {
  // 故宫 is listed as a scenic spot ("北京景点") and left out.
  EXPECT_EQ(ParseCitySearch(ReadFixture("search/北京.txt")), testing::BeijingMatches());
  EXPECT_EQ(ParseCitySearch(ReadFixture("search/广州.txt")), testing::GuangzhouMatches());
}

// One search response body and the places expected from it, in order.
struct SearchCase {
  const char* name;
  std::string body;
  std::vector<CityMatch> expected;
};

// The name joins the last field, the fifth and the third with "-", and the code is the first
// field. The ten fields "101~a~二~c~四~f~g~h~i~末" give "末-四-二" and "101".
TEST(ParseCitySearch, Rules) {
  const std::string ref = R"({"ref":"101~a~二~c~四~f~g~h~i~末"})";
  const CityMatch match{"末-四-二", "101"};
  // One leading "success_jsonpCallback(" is removed, after any white space, and then one last
  // character, counted as a whole UTF-8 character. Entries with fewer than six fields, a ref that
  // is not text, a last field containing "景点", or a code that fails the code check are skipped. A
  // single trailing "~" adds no field, but "~~" leaves an empty last field.
  const std::vector<SearchCase> cases = {
      {"plain answer", "success_jsonpCallback([" + ref + "])", {match}},
      {"empty list", "success_jsonpCallback([])", {}},
      {"empty body", "", {}},
      {"callback text alone", "success_jsonpCallback(", {}},
      {"white space before the callback is parsed with the array",
       " \nsuccess_jsonpCallback([" + ref + "])", {match}},
      {"text before the callback stays and spoils the array", "/**/success_jsonpCallback([" + ref + "])", {}},
      {"only the first callback text is removed",
       "success_jsonpCallback(success_jsonpCallback([" + ref + "]))", {}},
      {"callback text inside a value stays", R"(success_jsonpCallback([{"ref":"1~a~b~c~d~success_jsonpCallback("}]))",
       {{"success_jsonpCallback(-d-b", "1"}}},
      {"without the closing parenthesis the array loses its bracket", "success_jsonpCallback([" + ref + "]", {}},
      {"a closing character that is not a parenthesis is dropped too", "success_jsonpCallback([" + ref + "];",
       {match}},
      {"a multi-byte closing character is dropped whole", "success_jsonpCallback([" + ref + "]）", {match}},
      {"a stray continuation byte at the end is dropped alone", "success_jsonpCallback([" + ref + "]\x97",
       {match}},
      {"trailing line break makes one character too many", "success_jsonpCallback([" + ref + "])\n", {}},
      {"scenic spot skipped, the ones after it listed",
       R"(success_jsonpCallback([{"ref":"1~a~b~c~d~北京景点"},{"ref":"2~a~b~c~d~北京"}]))", {{"北京-d-b", "2"}}},
      {"景点 in another field does not matter", R"(success_jsonpCallback([{"ref":"1~a~景点~c~d~e"}]))",
       {{"e-d-景点", "1"}}},
      {"trailing ~ gives no empty last field", R"(success_jsonpCallback([{"ref":"1~a~b~c~d~e~"}]))",
       {{"e-d-b", "1"}}},
      {"empty fields between separators count", R"(success_jsonpCallback([{"ref":"1~~b~~d~e"}]))",
       {{"e-d-b", "1"}}},
      {"exactly six fields", R"(success_jsonpCallback([{"ref":"1~a~b~c~d~e"}]))", {{"e-d-b", "1"}}},
      {"fewer than six fields skipped",
       R"(success_jsonpCallback([{"ref":"1~a~b~c~d"},{"ref":"1~a~b~c~d~"},{"ref":""},{"x":"1~a~b~c~d~e"},)"
       R"({"ref":"2~a~b~c~d~e"}]))",
       {{"e-d-b", "2"}}},
      {"ref not a text", R"(success_jsonpCallback([{"ref":5},{"ref":null}]))", {}},
      {"an empty last field is still a field", R"(success_jsonpCallback([{"ref":"1~a~b~c~d~~"}]))",
       {{"-d-b", "1"}}},
      {"an object instead of an array", R"(success_jsonpCallback({"ref":"1~a~b~c~d~e"}))", {}},
      {"HTML error page", "<html><body>502 Bad Gateway</body></html>", {}},
      {"character references stay as sent", R"(success_jsonpCallback([{"ref":"1~a~b~c~d~&lt;e"}]))",
       {{"&lt;e-d-b", "1"}}},
      {"a code that is not a city code is left out, the places around it kept",
       R"(success_jsonpCallback([{"ref":"1~a~b~c~d~e"},{"ref":"../../x~a~b~c~d~e"},{"ref":"a?b#c~a~b~c~d~e"},)"
       R"({"ref":"%2e~a~b~c~d~e"},{"ref":" 101~a~b~c~d~e"},{"ref":"１０１~a~b~c~d~e"},{"ref":"101\n~a~b~c~d~e"},)"
       R"({"ref":"~a~b~c~d~e"},{"ref":"0123456789abcdefg~a~b~c~d~e"},{"ref":"0123456789abcdef~a~b~c~d~f"}]))",
       {{"e-d-b", "1"}, {"f-d-b", "0123456789abcdef"}}},
      {"a scenic spot with letters in its code is still left out as a scenic spot",
       R"(success_jsonpCallback([{"ref":"10101010018A~a~b~c~d~北京景点"}]))", {}},
  };
  // Each body is parsed on its own and the whole list compared, so both order and skipping are
  // checked.
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseCitySearch(c.body), c.expected);
  }
}

}  // namespace
}  // namespace nubivex

namespace nubivex {
namespace {

// "No alarms" must only ever come from a document that says so; anything else is "alarms unknown".
struct AlarmFormCase {
  // wellFormed is the flag expected back from the parser; alarms is the expected number of rows.
  const char* name;
  std::string text;
  bool wellFormed;
  std::size_t alarms;
};

// The flag is true when the "w" array is found and read, even if it is empty and even if the
// variable names lack the usual suffixes. An empty body, an error page, the city part alone, a
// cut-off text, a "w" that is not an array, or a missing "w" gives false.
TEST(ParseAlarms, TellsNoAlarmsFromNoDocument) {
  const AlarmFormCase cases[] = {
      {"recorded, one alarm", testing::ReadFixture("data/dingzhi/101010100.html"), true, 1},
      {"recorded, three alarms", testing::ReadFixture("data/dingzhi/101280101.html"), true, 3},
      {"no alarms", R"(var cityDZ1 ={"weatherinfo":{}};var alarmDZ1 ={"w":[]})", true, 0},
      {"no city in the names", R"(var city ={};var alarmDZ ={"w":[]})", true, 0},
      {"empty body", "", false, 0},
      {"an error page", "<!DOCTYPE html><html><h1>503 Service Temporarily Unavailable</h1></html>", false, 0},
      {"the city part only", R"(var cityDZ1 ={"weatherinfo":{"w":[]}};)", false, 0},
      {"half a document", R"(var cityDZ1 ={"weatherinfo":{}};var alarmDZ1 ={"w":[{"w9":"x)", false, 0},
      {"w is not a list", R"(var cityDZ1 ={};var alarmDZ1 ={"w":{}})", false, 0},
      {"w missing", R"(var cityDZ1 ={};var alarmDZ1 ={"x":[]})", false, 0},
  };
  for (const AlarmFormCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag starts as the opposite of the expected value, so a parser that never writes it
    // fails every row.
    bool wellFormed = !c.wellFormed;
    const AlarmTable t = ParseAlarms(c.text, &wellFormed);
    EXPECT_EQ(wellFormed, c.wellFormed);
    // Every row with a false flag also expects zero rows, so failure never comes with alarms.
    EXPECT_EQ(t.size(), c.alarms);
    EXPECT_EQ(t, ParseAlarms(c.text));  // the flag changes nothing of the table
  }
}

// wellFormed is the expected flag; places is the number of matches expected after skipping.
struct SearchFormCase {
  const char* name;
  std::string body;
  bool wellFormed;
  std::size_t places;
};

// The flag reports whether an array was read, not whether places were found: a body holding only
// scenic spots is well formed with zero places. An object, a cut-short body, an empty body or an
// error page gives false.
TEST(ParseCitySearch, TellsNoPlaceFromNoAnswer) {
  const SearchFormCase cases[] = {
      {"recorded", testing::ReadFixture("search/北京.txt"), true, 4},
      {"no place", "success_jsonpCallback([])", true, 0},
      {"only scenic spots", R"(success_jsonpCallback([{"ref":"10101010018A~a~b~c~d~长城景点"}]))", true, 0},
      {"empty body", "", false, 0},
      {"an error page", "<html><body>502 Bad Gateway</body></html>", false, 0},
      {"an object", R"(success_jsonpCallback({"ref":"1~a~b~c~d~e"}))", false, 0},
      {"cut short", R"(success_jsonpCallback([{"ref":"1~a~b~c~d~e"})", false, 0},
  };
  for (const SearchFormCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag starts opposite to the expected value for the same reason as in the alarm test.
    bool wellFormed = !c.wellFormed;
    const std::vector<CityMatch> found = ParseCitySearch(c.body, &wellFormed);
    EXPECT_EQ(wellFormed, c.wellFormed);
    EXPECT_EQ(found.size(), c.places);
    // Passing the flag pointer must not change the list of places.
    EXPECT_EQ(found, ParseCitySearch(c.body));
  }
}

}  // namespace
}  // namespace nubivex
