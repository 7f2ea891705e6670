/*
 * Turns the last known weather into a small JSON text and back, and moves that text to and from a
 * file. The writer puts in the city, a format version and each fetched part with its fetch time.
 * The parser checks size and bracket depth before the JSON library sees the text, then checks the
 * version, the city and every field of each part present, and refuses the whole text at the first
 * fault. Reading opens without blocking, takes at most one byte over the cap and hands the bytes
 * to the parser; writing hands the text to WriteFileAtomically.
 */
#include "weather/report_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/platform.h"
#include "weather/service.h"

namespace nubivex {

namespace {

using Json = nlohmann::json;

constexpr int kFormatVersion = 1;
// The file's own shape is four levels deep; anything deeper is not ours and is refused before parsing.
constexpr int kMaxNesting = 8;

// Ties a JSON key to a conditions member through a pointer to member, so one table drives both the
// writer and the parser and their keys cannot drift apart.
struct Field {
  const char* name;
  std::string CurrentConditions::*member;
};

constexpr Field kConditionFields[] = {
    {"ObservationTime", &CurrentConditions::ObservationTime}, {"ObservationDate", &CurrentConditions::ObservationDate},
    {"CityNumber", &CurrentConditions::CityNumber},           {"CityName", &CurrentConditions::CityName},
    {"TemperatureC", &CurrentConditions::TemperatureC},       {"TemperatureF", &CurrentConditions::TemperatureF},
    {"Humidity", &CurrentConditions::Humidity},               {"Visibility", &CurrentConditions::Visibility},
    {"Pressure", &CurrentConditions::Pressure},               {"WeatherText", &CurrentConditions::WeatherText},
    {"WeatherTextEn", &CurrentConditions::WeatherTextEn},     {"WindDirection", &CurrentConditions::WindDirection},
    {"WindGrade", &CurrentConditions::WindGrade},             {"WindSpeed", &CurrentConditions::WindSpeed},
};

// Counts open brackets outside strings, skipping the character after a backslash inside one so
// that an escaped quote does not end it; with a limit of 2, the text [[[ is refused at its third
// bracket without anything being built.
bool NestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

// A string member, or nothing when it is missing or not a string.
std::optional<std::string> Text(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The fetch time of a part: a whole number of seconds, after 1970 and not after now (plus the slack).
std::optional<std::int64_t> FetchTime(const Json& part, std::int64_t now) {
  const auto it = part.find("at");
  if (it == part.end() || !it->is_number_integer()) return std::nullopt;
  const std::int64_t at = it->get<std::int64_t>();
  // Zero is refused as well as negatives, and zero is what the writer takes to mean never fetched.
  // With now at 1000, an at of 1300 is taken and 1301 is not.
  if (at <= 0 || at > now + kReportCacheClockSlackSeconds) return std::nullopt;
  return at;
}

}  // namespace

std::string ReportCachePath() {
  const std::string home = UserCacheHome();
  return home.empty() ? std::string() : home + "/nubivex/current.json";
}

std::string ReportCacheText(const KnownWeather& k) {
  Json out = {{"version", kFormatVersion}, {"city", k.CityCode}};
  // A part is written only when its time is set, so a key missing from the file means that part
  // was never fetched.
  if (k.ConditionsAt != 0) {
    Json c = {{"at", k.ConditionsAt}};
    for (const Field& f : kConditionFields) c[f.name] = k.Conditions.*f.member;
    out["conditions"] = std::move(c);
  }
  if (k.SunAt != 0) out["sun"] = {{"at", k.SunAt}, {"sunset", k.Sun.Sunset}, {"sunrise", k.Sun.Sunrise}};
  if (k.AlarmsAt != 0) {
    Json list = Json::array();
    for (std::size_t i = 0; i < k.Alarms.size(); ++i) {
      // The row count follows the Title column; a shorter column gives an empty text for its
      // missing rows instead of reading past its end.
      auto at = [i](const std::vector<std::string>& column) { return i < column.size() ? column[i] : std::string(); };
      list.push_back({{"Detail", at(k.Alarms.Detail)},
                      {"Title", at(k.Alarms.Title)},
                      {"Level", at(k.Alarms.Level)},
                      {"Kind", at(k.Alarms.Kind)}});
    }
    out["alarms"] = {{"at", k.AlarmsAt}, {"list", std::move(list)}};
  }
  // Texts from the service are valid UTF-8 already; a replacement keeps a damaged one from stopping the write.
  return out.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<KnownWeather> ParseReportCache(std::string_view text, const std::string& cityCode, std::int64_t now) {
  // The cheap checks come first, on the raw text, and parse runs with exceptions off, so a bad
  // text only yields a discarded value.
  if (text.size() > kMaxReportCacheBytes || !NestingWithin(text, kMaxNesting)) return std::nullopt;
  const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() != kFormatVersion) {
    return std::nullopt;
  }
  const std::optional<std::string> city = Text(doc, "city");
  // The city must be the one asked for, not just any well-formed code.
  if (!city || *city != cityCode || !IsValidCityCode(*city)) return std::nullopt;

  KnownWeather k;
  k.CityCode = *city;
  // A part that is there but not sound spoils the whole file: it was not written by this program.
  if (const auto it = doc.find("conditions"); it != doc.end()) {
    if (!it->is_object()) return std::nullopt;
    const std::optional<std::int64_t> at = FetchTime(*it, now);
    if (!at) return std::nullopt;
    for (const Field& f : kConditionFields) {
      std::optional<std::string> value = Text(*it, f.name);
      if (!value) return std::nullopt;
      k.Conditions.*f.member = std::move(*value);
    }
    k.ConditionsAt = *at;
  }
  if (const auto it = doc.find("sun"); it != doc.end()) {
    if (!it->is_object()) return std::nullopt;
    const std::optional<std::int64_t> at = FetchTime(*it, now);
    std::optional<std::string> sunset = Text(*it, "sunset"), sunrise = Text(*it, "sunrise");
    if (!at || !sunset || !sunrise) return std::nullopt;
    k.Sun = {std::move(*sunset), std::move(*sunrise)};
    k.SunAt = *at;
  }
  if (const auto it = doc.find("alarms"); it != doc.end()) {
    if (!it->is_object()) return std::nullopt;
    const std::optional<std::int64_t> at = FetchTime(*it, now);
    const auto list = it->find("list");
    if (!at || list == it->end() || !list->is_array()) return std::nullopt;
    for (const Json& alarm : *list) {
      if (!alarm.is_object()) return std::nullopt;
      std::optional<std::string> detail = Text(alarm, "Detail"), title = Text(alarm, "Title"),
                                 level = Text(alarm, "Level"), kind = Text(alarm, "Kind");
      if (!detail || !title || !level || !kind) return std::nullopt;
      k.Alarms.Append(std::move(*detail), std::move(*title), std::move(*level), std::move(*kind));
    }
    k.AlarmsAt = *at;
  }
  // A sound file that holds no part at all is treated like a missing one.
  if (k.Empty()) return std::nullopt;
  return k;
}

std::optional<KnownWeather> ReadReportCache(const std::string& path, const std::string& cityCode, std::int64_t now) {
  if (path.empty()) return std::nullopt;
  // O_NONBLOCK keeps the open itself from waiting on a FIFO that has no writer; O_CLOEXEC keeps
  // the descriptor out of child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string text;
  // Only a regular file of a sane size is read: a FIFO or a device put there must not hang or flood the start.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxReportCacheBytes;
  if (ok) {
    // One byte more than the cap is asked for, so a file that grew after fstat comes back too long
    // and the parser refuses it.
    text.resize(kMaxReportCacheBytes + 1);
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0) {
        ok = false;
        break;
      }
      // Short reads are added up until end of file or until the buffer is full.
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return ParseReportCache(text, cityCode, now);  // grown past the cap since fstat: refused there
}

bool WriteReportCache(const std::string& path, const KnownWeather& known) {
  // An empty record is never written, so an earlier file that holds something is kept.
  if (path.empty() || known.Empty()) return false;
  return WriteFileAtomically(path, ReportCacheText(known));
}

}  // namespace nubivex
