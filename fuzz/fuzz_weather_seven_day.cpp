// Any bytes at all into the seven-day page parser: it must neither crash nor list a day without its heading.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "weather/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nubivex::ForecastTable t = nubivex::ParseSevenDayForecast(text);
  for (const nubivex::ForecastDay& day : t) {
    if (day.DayLabel.empty()) __builtin_trap();  // a day without a heading is never listed
  }
  return 0;
}
