/*
 * Builds the service's document addresses from three configurable hosts and a checked city code.
 * Host names come from the settings file, with built-in defaults behind them. Each per-city
 * address first passes the code through IsValidCityCode and is empty when it fails, while the
 * search address percent-encodes the free text it carries.
 */
#include "weather/service.h"

#include "settings/settings.h"
#include "text/text.h"

namespace nubivex {

namespace {

std::string HostOr(const std::string& settingsPath, const char* key, const std::string& fallback) {
  // An empty result falls back, so a blank key in the settings cannot leave a host empty.
  std::string value = ReadIniValue(settingsPath, "service", key);
  return value.empty() ? fallback : value;
}

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr std::size_t kMaxCityCodeLength = 16;

// Reserves the total once, so the four appends never reallocate.
std::string Join(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size() + d.size());
  out.append(a).append(b).append(c).append(d);
  return out;
}

}  // namespace

bool IsValidCityCode(std::string_view code) {
  // Both bounds are checked before the loop: abc123 passes, while an empty code and a 17-character
  // code fail, and ../x fails at its first dot.
  if (code.empty() || code.size() > kMaxCityCodeLength) return false;
  for (const char c : code) {
    if (!IsAsciiAlnum(c)) return false;
  }
  return true;
}

ServiceHosts ReadServiceHosts(const std::string& settingsPath) {
  ServiceHosts hosts;
  // Without a settings file the defaults stand and nothing is read.
  if (settingsPath.empty()) return hosts;
  hosts.Data = HostOr(settingsPath, "DataHost", hosts.Data);
  hosts.Web = HostOr(settingsPath, "WebHost", hosts.Web);
  hosts.Search = HostOr(settingsPath, "SearchHost", hosts.Search);
  return hosts;
}

std::string EncodeSearchText(std::string_view words) { return PercentEncode(words); }

// The numbers after "_=" are fixed texts the service has always been sent, not time stamps.
std::string LiveConditionsUrl(const ServiceHosts& hosts, std::string_view cityCode) {
  if (!IsValidCityCode(cityCode)) return {};
  return Join("http://" + hosts.Data, "/sk_2d/", cityCode, ".html?_=1654711548369");
}

std::string DayPageUrl(const ServiceHosts& hosts, std::string_view cityCode) {
  if (!IsValidCityCode(cityCode)) return {};
  return Join("http://" + hosts.Web, "/weather1d/", cityCode, ".shtml");
}

std::string AlarmFileUrl(const ServiceHosts& hosts, std::string_view cityCode) {
  if (!IsValidCityCode(cityCode)) return {};
  return Join("http://" + hosts.Data, "/dingzhi/", cityCode, ".html?_=1654711548382");
}

std::string SevenDayPageUrl(const ServiceHosts& hosts, std::string_view cityCode) {
  if (!IsValidCityCode(cityCode)) return {};
  return Join("http://" + hosts.Web, "/weather/", cityCode, ".shtml");
}

std::string FifteenDayPageUrl(const ServiceHosts& hosts, std::string_view cityCode) {
  if (!IsValidCityCode(cityCode)) return {};
  return Join("http://" + hosts.Web, "/weather15d/", cityCode, ".shtml");
}

std::string CitySearchUrl(const ServiceHosts& hosts, std::string_view words) {
  // Here there is no city code to check: the words are encoded, so an & or # typed in arrives as
  // %26 or %23 and cannot end the query.
  return Join("http://" + hosts.Search, "/search?cityname=", EncodeSearchText(words),
              "&callback=success_jsonpCallback&_=1654784452381");
}

}  // namespace nubivex
