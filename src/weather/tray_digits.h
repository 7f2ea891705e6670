#pragma once
// The temperature the tray icon draws as digits ("-3°", "21°"), read from the temperature caption the main page
// shows ("3.2℃"). Pure text rule, no Qt, any thread.
#include <string>
#include <string_view>

namespace nubivex {

// The whole degrees the icon can draw: no air temperature on record lies outside, and anything beyond (a
// service's 9999 for "unknown", a broken page) must not be drawn as if it were one.
inline constexpr int kTrayDigitsLowest = -99;
inline constexpr int kTrayDigitsHighest = 99;

// "-3°" for "-3℃": an optional sign, digits and an optional decimal part, with an optional unit (℃, °C, °, C)
// and spaces around; full-width digits, sign and point count as their ASCII forms, and U+2212 as a minus.
// Decimals round half away from zero ("21.5" gives "22°", "-2.5" gives "-3°"); a value that rounds to zero is
// "0°", never "-0°". Anything else (empty, "—", "Null", words, two numbers, a value outside
// kTrayDigitsLowest..kTrayDigitsHighest) gives the empty text: the icon then draws no digits at all rather than
// a made-up or cut number. The result is at most three characters and the degree sign.
std::string TrayDigitsText(std::string_view temperatureCaption);

}  // namespace nubivex
