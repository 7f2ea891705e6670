#pragma once
// Download and parse: one call per job, run on a worker thread. Each returns a finished record and touches no
// shared state and no control, so several may run at once. A failed download gives the empty record (empty
// texts, no alarms, no days); callers decide what to tell the user. An invalid city code (IsValidCityCode) gives
// the empty record at once, without any request: callers that want to say why check the code first.
#include <string>
#include <vector>

#include "weather/parsers.h"
#include "weather/service.h"
#include "weather/records.h"

namespace nubivex {

struct CurrentReport {
  CurrentConditions Conditions;
  SunTimes Sun;
  AlarmTable Alarms;  // zero elements when there are none or the alarm file could not be had
};

// Live conditions, day page and alarm file, in that order, one after another.
CurrentReport FetchCurrentWeather(const ServiceHosts& hosts, const std::string& cityCode);
ForecastTable FetchSevenDayForecast(const ServiceHosts& hosts, const std::string& cityCode);
ForecastTable FetchFifteenDayForecast(const ServiceHosts& hosts, const std::string& cityCode);
// Places whose code is not a valid city code are left out (see ParseCitySearch).
std::vector<CityMatch> SearchCities(const ServiceHosts& hosts, const std::string& words);

}  // namespace nubivex
