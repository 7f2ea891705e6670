// Any bytes at all into the day-page parser: it must not crash, and what it
// returns is cut from the input, never longer than it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "weather/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nubivex::SunTimes sun = nubivex::ParseSunTimes(text);
  if (sun.Sunset.size() > size || sun.Sunrise.size() > size) __builtin_trap();
  return 0;
}
