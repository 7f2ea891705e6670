// Any bytes at all into the fifteen-day page parser: it must neither crash nor hand back columns of different lengths.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "weather/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nubivex::ForecastTable t = nubivex::ParseFifteenDayForecast(text);
  const std::size_t n = t.DayLabel.size();
  if (t.WeatherText.size() != n || t.Temperature1.size() != n || t.Temperature2.size() != n ||
      t.WindDirection.size() != n || t.WindForce.size() != n)
    __builtin_trap();
  for (const auto& day : t.DayLabel) {
    if (day.empty()) __builtin_trap();
  }
  return 0;
}
