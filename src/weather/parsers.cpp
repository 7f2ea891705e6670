#include "weather/parsers.h"

#include "json/json_object.h"
#include "net/text_between.h"
#include "text/text.h"
#include "weather/service.h"

namespace nubivex {

namespace {

// Scraped page text may carry character references ("&lt;3级"); people should see the characters.
std::string Scraped(std::string_view text, std::string_view left, std::string_view right) {
  return DecodeCharacterReferences(TextBetween(text, left, right));
}

// Length of the last UTF-8 character of a text: its lead byte and continuation bytes; 1 when the text does not
// end in a well-formed character.
std::size_t LastCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t n = 1;
  while (n < text.size() && n < 4 && (static_cast<unsigned char>(text[text.size() - n]) & 0xC0) == 0x80) ++n;
  const unsigned char lead = static_cast<unsigned char>(text[text.size() - n]);
  const std::size_t expected = lead < 0x80             ? 1
                               : (lead >> 5) == 0x6    ? 2
                               : (lead >> 4) == 0xE    ? 3
                               : (lead >> 3) == 0x1E   ? 4
                                                       : 0;
  return expected == n ? n : 1;
}

// "[3].w9": member of the i-th element of the root array.
std::string ItemPath(int i, std::string_view member) {
  std::string path = "[";
  path.append(std::to_string(i)).append("].").append(member);
  return path;
}

}  // namespace

CurrentConditions ParseCurrentConditions(std::string_view liveText) {
  // Only the first prefix goes; a second one later in the text is left to make the JSON invalid.
  const std::string json = TextReplaceFirst(liveText, "var dataSK=", "");
  JsonObject doc;
  doc.Parse(json);

  CurrentConditions c;
  c.ObservationTime = doc.GetText("time");
  c.CityNumber = doc.GetText("city");
  c.CityName = doc.GetText("cityname");
  c.ObservationDate = doc.GetText("date");
  c.TemperatureC = doc.GetText("temp");
  c.Humidity = doc.GetText("SD");
  c.WindDirection = doc.GetText("WD");
  c.Visibility = doc.GetText("njd");
  c.Pressure = doc.GetText("qy");
  c.WeatherText = doc.GetText("weather");
  c.WindGrade = doc.GetText("WS");
  c.TemperatureF = doc.GetText("tempf");
  c.WindSpeed = doc.GetText("wse");
  c.WeatherTextEn = doc.GetText("weathere");
  return c;
}

SunTimes ParseSunTimes(std::string_view dayPage) {
  SunTimes sun;
  sun.Sunset = Scraped(dayPage, "<span>日落 ", "</span>");
  sun.Sunrise = Scraped(dayPage, "<span>日出 ", "</span>");
  return sun;
}

AlarmTable ParseAlarms(std::string_view alarmText) { return ParseAlarms(alarmText, nullptr); }

AlarmTable ParseAlarms(std::string_view alarmText, bool* wellFormed) {
  AlarmTable alarms;
  if (wellFormed) *wellFormed = false;

  // Take away the head of the first assignment, whatever city name follows "var city".
  const std::string cityName = TextBetween(alarmText, "var city", " =");
  const std::string text = TextReplaceFirst(alarmText, "var city" + cityName + " =", "");

  // The alarm object is what follows the second assignment's head; without one, the last piece is the city
  // part, which has no "w" and so gives no alarm.
  const std::string alarmName = TextBetween(text, ";var alarmDZ", " =");
  const std::vector<std::string> pieces = TextSplit(text, ";var alarmDZ" + alarmName + " =");
  if (pieces.empty()) return alarms;

  JsonObject doc;
  const bool parsed = doc.Parse(pieces.back());
  // Only the alarm assignment holds an array "w"; the city part, an error page or half a document does not.
  if (wellFormed) {
    *wellFormed = parsed && TextContains(text, ";var alarmDZ" + alarmName + " =") && doc.GetType("w") == 5;
  }
  const std::string list = doc.GetObject("w").ToText();
  doc.Parse(list);

  const int n = doc.Count("");
  for (int i = 0; i < n; ++i) {
    alarms.Append(doc.GetText(ItemPath(i, "w9")), doc.GetText(ItemPath(i, "w13")), doc.GetText(ItemPath(i, "w7")),
                  doc.GetText(ItemPath(i, "w5")));
  }
  return alarms;
}

ForecastTable ParseSevenDayForecast(std::string_view page) {
  ForecastTable days;
  const std::string region = TextBetween(page, "<ul class=\"t clearfix\">", "<i class=\"line1\"></i>");
  for (const std::string& piece : TextSplit(region, "</li>")) {
    const std::string day = TextBetween(piece, "<h1>", "</h1>");
    if (day.empty()) continue;
    std::string t1 = TextBetween(piece, "<i>", "</i>");
    if (t1.empty()) t1 = TextBetween(piece, "</span>/<i>", "℃</i>");
    days.push_back({DecodeCharacterReferences(day), Scraped(piece, "class=\"wea\">", "</p>"),
                    DecodeCharacterReferences(t1), Scraped(piece, "<span>", "</span>/<i>"),
                    Scraped(piece, "<span title=\"", "\" class=\""),
                    DecodeCharacterReferences(TextBetweenReverse(piece, "</i>", "<i>"))});
  }
  return days;
}

ForecastTable ParseFifteenDayForecast(std::string_view page) {
  ForecastTable days;
  const std::string region = TextBetween(page, "<ul class=\"t clearfix\">", "<div class=\"explain\">");
  for (const std::string& piece : TextSplit(region, "</li>")) {
    const std::string day = TextBetween(piece, "<span class=\"time\">", "</span>");
    if (day.empty()) continue;
    days.push_back({DecodeCharacterReferences(day), Scraped(piece, "<span class=\"wea\">", "</span>"),
                    Scraped(piece, "<span class=\"tem\"><em>", "℃</em>/"), Scraped(piece, "℃</em>/", "</span>"),
                    Scraped(piece, "<span class=\"wind\">", "</span>"),
                    Scraped(piece, "<span class=\"wind1\">", "</span>")});
  }
  return days;
}

std::vector<CityMatch> ParseCitySearch(std::string_view body) { return ParseCitySearch(body, nullptr); }

std::vector<CityMatch> ParseCitySearch(std::string_view body, bool* wellFormed) {
  std::vector<CityMatch> matches;

  // Unwrap the callback: its first occurrence goes wherever it stands, then the closing character. That is
  // one character, not one byte, so a body cut inside a character never leaves half of it behind.
  const std::string text = TextReplaceFirst(body, "success_jsonpCallback(", "");
  std::string_view unwrapped = text;
  unwrapped.remove_suffix(LastCharacterLength(unwrapped));

  JsonObject doc;
  const bool parsed = doc.Parse(unwrapped);
  if (wellFormed) *wellFormed = parsed && doc.GetType("") == 5;
  const int n = doc.Count("");
  for (int i = 0; i < n; ++i) {
    const std::vector<std::string> fields = TextSplit(doc.GetText(ItemPath(i, "ref")), "~");
    // Code, two name parts and a distinct last field need six fields; a shorter ref names no place.
    if (fields.size() < 6) continue;
    const std::string& last = fields.back();
    if (TextContains(last, "景点")) continue;
    if (!IsValidCityCode(fields[0])) continue;
    matches.push_back({last + "-" + fields[4] + "-" + fields[2], fields[0]});
  }
  return matches;
}

}  // namespace nubivex
