#pragma once
// Where the weather service lives and the exact addresses of its documents. The three hosts are configuration
// (section "service" of the settings file); the paths and queries never change.
#include <string>
#include <string_view>

namespace nubivex {

struct ServiceHosts {
  std::string Data = "d1.weather.com.cn";
  std::string Web = "www.weather.com.cn";
  std::string Search = "toy1.weather.com.cn";
  bool operator==(const ServiceHosts&) const = default;
};

// Keys DataHost, WebHost, SearchHost of section "service"; an absent or empty key keeps the real service's host.
// Only reads: the program never writes these keys.
ServiceHosts ReadServiceHosts(const std::string& settingsPath);

// A city code as the service hands them out: 1 to 16 ASCII letters or digits (its codes are nine digits; scenic
// spots add letters). Nothing else is ever put into an address, so a code from the settings file, the command
// line or a search answer can neither leave its path ("../x") nor add a query or fragment ("a?b#c").
bool IsValidCityCode(std::string_view code);

// The place name as the search host expects it: the UTF-8 bytes percent-encoded, only A-Z a-z 0-9 '-' '.' kept.
std::string EncodeSearchText(std::string_view words);

// The addresses of one city's documents; an invalid city code (see IsValidCityCode) gives the empty text, never
// an address.
std::string LiveConditionsUrl(const ServiceHosts& hosts, std::string_view cityCode);   // data host, /sk_2d/
std::string DayPageUrl(const ServiceHosts& hosts, std::string_view cityCode);          // web host, /weather1d/
std::string AlarmFileUrl(const ServiceHosts& hosts, std::string_view cityCode);        // data host, /dingzhi/
std::string SevenDayPageUrl(const ServiceHosts& hosts, std::string_view cityCode);     // web host, /weather/
std::string FifteenDayPageUrl(const ServiceHosts& hosts, std::string_view cityCode);   // web host, /weather15d/
std::string CitySearchUrl(const ServiceHosts& hosts, std::string_view words);          // search host, /search

// The seven-day page is asked for with this one header line instead of the default block.
inline constexpr const char* kSevenDayUserAgentLine =
    "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/102.0.5005.63 Safari/537.36 Edg/102.0.1245.33";

}  // namespace nubivex
