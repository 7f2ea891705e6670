// Any bytes at all into the city-search parser: it must not crash, and every place it lists has a three-part
// name that does not start with a scenic spot, and a code that may go into an address.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "weather/parsers.h"
#include "weather/service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const nubivex::CityMatch& m : nubivex::ParseCitySearch(text)) {
    if (std::count(m.Name.begin(), m.Name.end(), '-') < 2) __builtin_trap();
    // The first part (the last ref field) never holds 景点, so any 景点 comes after the first hyphen.
    const std::size_t spot = m.Name.find("景点");
    if (spot != std::string::npos && spot < m.Name.find('-')) __builtin_trap();
    if (!nubivex::IsValidCityCode(m.Code)) __builtin_trap();
  }
  return 0;
}
