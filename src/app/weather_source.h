#pragma once
// Where the weather comes from: the service's hosts and the city whose weather is shown. Program owns the one
// copy; it fills it once at start (the hosts from section "service", CityCode from the key Code) and the pages
// that download read it at every press. UI thread only.
#include <string>

#include "weather/service.h"

namespace nubivex {

struct WeatherSource {
  ServiceHosts Hosts;
  std::string CityCode;
};

}  // namespace nubivex
