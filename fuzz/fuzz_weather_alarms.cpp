// Any bytes at all into the alarm-file parser: it must neither crash nor hand back columns of different lengths.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "weather/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nubivex::AlarmTable a = nubivex::ParseAlarms(text);
  const std::size_t n = a.Title.size();
  if (a.Detail.size() != n || a.Level.size() != n || a.Kind.size() != n) __builtin_trap();
  return 0;
}
