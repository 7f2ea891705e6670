// The digits the tray icon draws for a temperature caption.
#include <gtest/gtest.h>

#include <string>

#include "weather/tray_digits.h"

namespace nubivex {
namespace {

struct DigitsCase {
  std::string caption;
  const char* digits;  // "" : no digits drawn
};

TEST(TrayDigits, WholeDegreesFromTheCaption) {
  const DigitsCase cases[] = {
      // As the main page writes it: the service's value and "℃".
      {"25℃", "25°"},
      {"-3℃", "-3°"},
      {"0℃", "0°"},
      {"3.2℃", "3°"},
      {"-12.5℃", "-13°"},
      // Other spellings of the same value.
      {"-3", "-3°"},
      {"+5", "5°"},
      {"21°", "21°"},
      {"21°C", "21°"},
      {"21C", "21°"},
      {" 21 ℃ ", "21°"},
      {"\u300021\u3000℃", "21°"},
      {"007℃", "7°"},
      // Full-width forms and the typographic minus count as their ASCII forms.
      {"２１℃", "21°"},
      {"－５．５℃", "-6°"},
      {"\u22123℃", "-3°"},
      // Half away from zero, decided by the first decimal as written.
      {"21.5", "22°"},
      {"21.4999", "21°"},
      {"21.6", "22°"},
      {"-2.5", "-3°"},
      {"-2.4", "-2°"},
      {"0.5", "1°"},
      // Zero has no sign.
      {"-0.4℃", "0°"},
      {"-0℃", "0°"},
      // The bounds, and what lies beyond: a service's "unknown" value or a broken page, never drawn.
      {"99℃", "99°"},
      {"-99℃", "-99°"},
      {"99.4", "99°"},
      {"99.5", ""},
      {"-99.5", ""},
      {"105℃", ""},
      {"9999℃", ""},
      {"-100", ""},
      {std::string(5000, '9') + "℃", ""},
      {"0000000000000000000000012", "12°"},
  };
  for (const DigitsCase& c : cases) EXPECT_EQ(TrayDigitsText(c.caption), c.digits) << c.caption;
}

TEST(TrayDigits, AnythingButOneNumberGivesNoDigits) {
  const std::string cases[] = {
      "",
      "℃",  // the page's caption when the service sent no temperature
      "—",
      "—℃",
      "Null",
      "NullNull℃",
      "暂无",
      "-",
      "+",
      ".5",
      "21.",
      "21..5",
      "2 1",
      "21 22",
      "21-3",
      "--3",
      "21℃℃",
      "℃21",
      "21F",
      "21℉",
      "1e3",
      "0x1A",
      "21\n",
      "２1\xEF\xBC",  // a full-width digit cut short
      "\xFF\xFE",
      std::string("2\0" "1", 3),
      "<b>21</b>",
  };
  for (const std::string& c : cases) EXPECT_EQ(TrayDigitsText(c), "") << c;
}

}  // namespace
}  // namespace nubivex
