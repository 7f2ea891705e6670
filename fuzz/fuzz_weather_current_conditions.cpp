// Any bytes at all into the live-conditions parser: it must not crash, and what it
// returns is cut from the input, never longer than it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "weather/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nubivex::CurrentConditions c = nubivex::ParseCurrentConditions(text);
  if (c.TemperatureC.size() > size || c.CityName.size() > size) __builtin_trap();
  return 0;
}
