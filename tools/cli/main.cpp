// nubivex-cli: the program's weather data in a terminal, through the same fetchers as the window.
//
//   nubivex-cli [--data-host H] [--web-host H] [--search-host H] [--timeout SECONDS] [--json] now [CODE]
//   nubivex-cli [...] week [CODE]
//   nubivex-cli [...] fortnight [CODE]
//   nubivex-cli [...] search WORDS...
//
// Hosts and the default city come from the settings file beside the executable (only read, never written).
// Exit status: 0 success, 1 the data could not be had (one line on stderr says what and why), 2 usage (an
// invalid city code included). A search that finds no place is a success; a search the service could not
// answer is not, so a dead service never looks like "no such place".
//
// Everything printed, but JSON, goes through TerminalSafeText: downloaded text, and what came from the settings
// file or the command line, must never reach the terminal as a control sequence.

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/platform.h"
#include "settings/settings.h"
#include "weather/fetchers.h"
#include "weather/presentation.h"
#include "weather/service.h"
#include "weather/terminal_table.h"

namespace {

using nubivex::ForecastTable;
using Json = nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: nubivex-cli [--data-host H] [--web-host H] [--search-host H] [--timeout SECONDS] [--json] now [CODE]\n"
    "       nubivex-cli [options] week [CODE]\n"
    "       nubivex-cli [options] fortnight [CODE]\n"
    "       nubivex-cli [options] search WORDS...\n"
    "  now        current conditions, sun times and alarms\n"
    "  week       the seven-day forecast\n"
    "  fortnight  the fifteen-day forecast (days 8 to 15)\n"
    "  search     places matching WORDS, with their city codes\n"
    "  CODE (1 to 16 letters or digits) defaults to the settings file's Code, else 101010100; hosts\n"
    "  default to the settings file's [service] section, else the real weather service. --json prints\n"
    "  one JSON object. --timeout: give up on a silent service after SECONDS (a whole number from 1 to\n"
    "  3600; default 15).\n"
    "Exit status: 0 success; 1 the data could not be had, with the reason on stderr: no answer, an\n"
    "  HTTP error, an unusable answer, fewer than 7 days, or any of the three documents of now missing\n"
    "  (what did arrive is still printed); 2 usage. search exits 0 with an empty list when no place\n"
    "  matches, and 1 with nothing printed when the service could not be asked.\n";

constexpr const char* kDefaultCityCode = "101010100";

struct Options {
  std::optional<std::string> dataHost, webHost, searchHost;
  bool json = false;
  nubivex::FetchOptions fetch;
  std::string command;
  std::vector<std::string> arguments;
};

int UsageError(const std::string& problem) {
  std::cerr << "nubivex-cli: " << nubivex::TerminalSafeText(problem) << "\n" << kUsage;
  return 2;
}

// `where` says where the code came from when that was not the command line.
int InvalidCityCode(const std::string& code, const std::string& where) {
  std::cerr << "nubivex-cli: invalid city code \"" << nubivex::TerminalSafeText(code) << "\""
            << nubivex::TerminalSafeText(where) << ": a city code is 1 to 16 letters A-Z, a-z or digits\n";
  return 2;
}

// The JSON text with DEL and the C1 controls written as \u escapes too. The library escapes only U+0000..U+001F
// and copies the rest as UTF-8, and some terminals act on a C1 control (U+009B is a CSI) even so. The other
// non-ASCII text stays readable. The dumped text is well-formed UTF-8 (invalid bytes replaced) whose structure
// is ASCII, so these bytes stand only inside strings, where the escape means the same character.
std::string EscapeTerminalControls(const std::string& json) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto b = static_cast<unsigned char>(json[i]);
    if (b == 0x7F) {
      out += "\\u007f";
    } else if (b == 0xC2 && i + 1 < json.size() && static_cast<unsigned char>(json[i + 1]) <= 0x9F) {
      const auto c = static_cast<unsigned char>(json[++i]);
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += json[i];
    }
  }
  return out;
}

std::string Dump(const Json& j) {
  return EscapeTerminalControls(j.dump(2, ' ', false, Json::error_handler_t::replace));
}

// Low and High name the temperatures; Temperature1 and Temperature2 stay for scripts that read them, in the
// order of their page (which differs between the two pages).
Json DaysJson(const ForecastTable& t, nubivex::ForecastPageKind page) {
  Json days = Json::array();
  for (const nubivex::ForecastDay& d : t) {
    const nubivex::LowHigh lh = nubivex::ForecastLowHigh(d, page);
    days.push_back({{"DayLabel", d.DayLabel},
                    {"WeatherText", d.WeatherText},
                    {"Low", lh.Low},
                    {"High", lh.High},
                    {"Temperature1", d.Temperature1},
                    {"Temperature2", d.Temperature2},
                    {"WindDirection", d.WindDirection},
                    {"WindForce", d.WindForce}});
  }
  return days;
}

// "no alarms (the service answered HTTP 503)" for each document that could not be had, joined by ", ".
std::string MissingParts(const nubivex::CurrentReport& r) {
  std::string out;
  const std::pair<const char*, const nubivex::DocumentResult*> parts[] = {
      {"live conditions", &r.ConditionsResult}, {"sun times", &r.SunResult}, {"alarms", &r.AlarmsResult}};
  for (const auto& [name, result] : parts) {
    if (result->Fetched()) continue;
    if (!out.empty()) out += ", ";
    out += std::string("no ") + name + " (" + nubivex::FailureReason(*result) + ")";
  }
  return out;
}

int Now(const Options& o, const nubivex::ServiceHosts& hosts, const std::string& code) {
  const nubivex::CurrentReport r = nubivex::FetchCurrentWeather(hosts, code, o.fetch);
  const std::string missing = MissingParts(r);
  const nubivex::CurrentConditions& c = r.Conditions;
  const std::vector<std::pair<const char*, const std::string*>> fields = {
      {"ObservationTime", &c.ObservationTime}, {"ObservationDate", &c.ObservationDate},
      {"CityNumber", &c.CityNumber},           {"CityName", &c.CityName},
      {"TemperatureC", &c.TemperatureC},       {"TemperatureF", &c.TemperatureF},
      {"Humidity", &c.Humidity},               {"Visibility", &c.Visibility},
      {"Pressure", &c.Pressure},               {"WeatherText", &c.WeatherText},
      {"WeatherTextEn", &c.WeatherTextEn},     {"WindDirection", &c.WindDirection},
      {"WindGrade", &c.WindGrade},             {"WindSpeed", &c.WindSpeed}};

  if (o.json) {
    Json conditions = Json::object();
    for (const auto& [name, value] : fields) conditions[name] = *value;
    Json alarms = Json::array();
    for (std::size_t i = 0; i < r.Alarms.size(); ++i) {
      alarms.push_back({{"Detail", r.Alarms.Detail[i]},
                        {"Title", r.Alarms.Title[i]},
                        {"Level", r.Alarms.Level[i]},
                        {"Kind", r.Alarms.Kind[i]}});
    }
    Json out = {{"city", code},
                {"conditions", conditions},
                {"sunset", r.Sun.Sunset},
                {"sunrise", r.Sun.Sunrise},
                {"alarms", alarms}};
    // Only when something is missing, so an empty alarm list is never taken for "no alarms".
    if (!missing.empty()) out["missing"] = missing;
    std::cout << Dump(out) << "\n";
  } else {
    std::vector<std::vector<std::string>> rows = {{"CityCode", code}};
    for (const auto& [name, value] : fields) rows.push_back({name, *value});
    rows.push_back({"Sunset", r.Sun.Sunset});
    rows.push_back({"Sunrise", r.Sun.Sunrise});
    rows.push_back({"Alarms", std::to_string(r.Alarms.size())});
    std::cout << nubivex::FormatTable(rows);
    if (r.Alarms.size() > 0) {
      std::vector<std::vector<std::string>> alarmRows = {{"Level", "Kind", "Title"}};
      for (std::size_t i = 0; i < r.Alarms.size(); ++i) {
        alarmRows.push_back({r.Alarms.Level[i], r.Alarms.Kind[i], r.Alarms.Title[i]});
      }
      std::cout << "\n" << nubivex::FormatTable(alarmRows);
      for (std::size_t i = 0; i < r.Alarms.size(); ++i) {
        std::cout << "\n" << nubivex::TerminalSafeText(r.Alarms.Detail[i]) << "\n";
      }
    }
  }
  if (!missing.empty()) {
    std::cerr << "nubivex-cli: city " << nubivex::TerminalSafeText(code) << ": " << missing << "\n";
    return 1;
  }
  return 0;
}

int Forecast(const Options& o, const ForecastTable& days, nubivex::ForecastPageKind page,
             const nubivex::DocumentResult& result, const std::string& code, const char* what) {
  if (o.json) {
    std::cout << Dump(Json{{"city", code}, {"days", DaysJson(days, page)}}) << "\n";
  } else {
    std::vector<std::vector<std::string>> rows = {
        {"DayLabel", "WeatherText", "Low", "High", "WindDirection", "WindForce"}};
    for (const nubivex::ForecastDay& d : days) {
      const nubivex::LowHigh lh = nubivex::ForecastLowHigh(d, page);
      rows.push_back({d.DayLabel, d.WeatherText, lh.Low, lh.High, d.WindDirection, d.WindForce});
    }
    std::cout << nubivex::FormatTable(rows);
  }
  if (!result.Fetched()) {
    std::cerr << "nubivex-cli: no " << what << " for city " << nubivex::TerminalSafeText(code) << ": "
              << nubivex::FailureReason(result) << "\n";
    return 1;
  }
  if (days.size() < 7) {
    std::cerr << "nubivex-cli: no " << what << " for city " << nubivex::TerminalSafeText(code) << " (" << days.size()
              << " of at least 7 days found)\n";
    return 1;
  }
  return 0;
}

int Search(const Options& o, const nubivex::ServiceHosts& hosts) {
  std::string words;
  for (const std::string& w : o.arguments) words += (words.empty() ? "" : " ") + w;
  nubivex::DocumentResult result;
  const std::vector<nubivex::CityMatch> found = nubivex::SearchCities(hosts, words, &result, o.fetch);
  if (!result.Fetched()) {
    std::cerr << "nubivex-cli: search for \"" << nubivex::TerminalSafeText(words)
              << "\" failed: " << nubivex::FailureReason(result) << "\n";
    return 1;
  }
  if (o.json) {
    Json results = Json::array();
    for (const auto& m : found) results.push_back({{"name", m.Name}, {"code", m.Code}});
    std::cout << Dump(Json{{"words", words}, {"results", results}}) << "\n";
  } else {
    std::vector<std::vector<std::string>> rows = {{"name", "code"}};
    for (const auto& m : found) rows.push_back({m.Name, m.Code});
    std::cout << nubivex::FormatTable(rows);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      std::cout << kUsage;
      return 0;
    } else if (!optionsEnded && arg == "--json") {
      o.json = true;
    } else if (!optionsEnded && arg == "--timeout") {
      if (i + 1 >= argc) return UsageError("missing seconds after --timeout");
      const std::string value = argv[++i];
      const bool digits = !value.empty() && value.size() <= 4 &&
                          value.find_first_not_of("0123456789") == std::string::npos;
      const int seconds = digits ? std::stoi(value) : 0;
      if (seconds < 1 || seconds > 3600) {
        return UsageError("--timeout takes whole seconds from 1 to 3600, not \"" + value + "\"");
      }
      o.fetch.TimeoutSeconds = seconds;
    } else if (!optionsEnded && (arg == "--data-host" || arg == "--web-host" || arg == "--search-host")) {
      if (i + 1 >= argc) return UsageError("missing host after " + arg);
      const std::string host = argv[++i];
      if (host.empty()) return UsageError("empty host after " + arg);
      (arg == "--data-host" ? o.dataHost : arg == "--web-host" ? o.webHost : o.searchHost) = host;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else if (o.command.empty()) {
      o.command = arg;
    } else {
      o.arguments.push_back(arg);
    }
  }
  if (o.command.empty()) return UsageError("no command given");
  const bool forCity = o.command == "now" || o.command == "week" || o.command == "fortnight";
  if (!forCity && o.command != "search") return UsageError("unknown command " + o.command);
  if (forCity && o.arguments.size() > 1) return UsageError(o.command + " takes at most one city code");
  if (o.command == "search" && o.arguments.empty()) return UsageError("search needs the words to look for");

  const std::string settingsPath = nubivex::FindSettingsPath(nubivex::ExecutableDir());
  nubivex::ServiceHosts hosts = nubivex::ReadServiceHosts(settingsPath);
  if (o.dataHost) hosts.Data = *o.dataHost;
  if (o.webHost) hosts.Web = *o.webHost;
  if (o.searchHost) hosts.Search = *o.searchHost;

  if (o.command == "search") return Search(o, hosts);

  std::string code;
  if (!o.arguments.empty()) {
    code = o.arguments[0];
    if (!nubivex::IsValidCityCode(code)) return InvalidCityCode(code, "");
  } else {
    code = nubivex::ReadIniValue(settingsPath, "set", "Code");
    if (code.empty()) code = kDefaultCityCode;
    if (!nubivex::IsValidCityCode(code)) return InvalidCityCode(code, " (Code in " + settingsPath + ")");
  }
  if (o.command == "now") return Now(o, hosts, code);
  nubivex::DocumentResult result;
  if (o.command == "week") {
    const ForecastTable days = nubivex::FetchSevenDayForecast(hosts, code, &result, o.fetch);
    return Forecast(o, days, nubivex::ForecastPageKind::SevenDay, result, code, "seven-day forecast");
  }
  const ForecastTable days = nubivex::FetchFifteenDayForecast(hosts, code, &result, o.fetch);
  return Forecast(o, days, nubivex::ForecastPageKind::FifteenDay, result, code, "fifteen-day forecast");
}
