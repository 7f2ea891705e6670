// The tray digits of an arbitrary temperature caption (downloaded text): no crash, and the result is either
// nothing or one whole number within the drawable range with its degree sign, which reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "weather/tray_digits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view caption(reinterpret_cast<const char*>(data), size);
  const std::string digits = nubivex::TrayDigitsText(caption);
  if (digits.empty()) return 0;

  const std::string_view degree = "\u00B0";
  Check(digits.size() > degree.size() && digits.substr(digits.size() - degree.size()) == degree);
  const std::string_view number = std::string_view(digits).substr(0, digits.size() - degree.size());
  const bool negative = number.front() == '-';
  const std::string_view magnitude = number.substr(negative ? 1 : 0);
  Check(!magnitude.empty() && magnitude.size() <= 2);
  int value = 0;
  for (char c : magnitude) {
    Check(c >= '0' && c <= '9');
    value = value * 10 + (c - '0');
  }
  Check(magnitude.size() == 1 || magnitude.front() != '0');  // no leading zero
  Check(!(negative && value == 0));                          // no "-0"
  if (negative) value = -value;
  Check(value >= nubivex::kTrayDigitsLowest && value <= nubivex::kTrayDigitsHighest);
  Check(nubivex::TrayDigitsText(digits) == digits);
  return 0;
}
