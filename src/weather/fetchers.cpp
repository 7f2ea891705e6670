#include "weather/fetchers.h"

#include "net/http_request.h"
#include "text/text.h"

namespace nubivex {

namespace {

// The default header block (Referer = the URL itself) goes with every request that names no header.
std::string Download(const std::string& url, const std::string& extraHeaders = {}) {
  // The address builders give no address for a refused city code; there is then nothing to ask.
  if (url.empty()) return {};
  return ToValidUtf8(HttpRequest(url, 0, extraHeaders));
}

}  // namespace

CurrentReport FetchCurrentWeather(const ServiceHosts& hosts, const std::string& cityCode) {
  CurrentReport report;
  if (!IsValidCityCode(cityCode)) return report;
  report.Conditions = ParseCurrentConditions(Download(LiveConditionsUrl(hosts, cityCode)));
  report.Sun = ParseSunTimes(Download(DayPageUrl(hosts, cityCode)));
  report.Alarms = ParseAlarms(Download(AlarmFileUrl(hosts, cityCode)));
  return report;
}

ForecastTable FetchSevenDayForecast(const ServiceHosts& hosts, const std::string& cityCode) {
  if (!IsValidCityCode(cityCode)) return {};
  // This page is asked for as a current browser would; its one header line replaces the whole default block.
  return ParseSevenDayForecast(Download(SevenDayPageUrl(hosts, cityCode), kSevenDayUserAgentLine));
}

ForecastTable FetchFifteenDayForecast(const ServiceHosts& hosts, const std::string& cityCode) {
  if (!IsValidCityCode(cityCode)) return {};
  return ParseFifteenDayForecast(Download(FifteenDayPageUrl(hosts, cityCode)));
}

std::vector<CityMatch> SearchCities(const ServiceHosts& hosts, const std::string& words) {
  return ParseCitySearch(Download(CitySearchUrl(hosts, words)));
}

}  // namespace nubivex
