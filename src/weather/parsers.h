#pragma once
// The weather service's documents turned into records. Pure functions: UTF-8 text in, a record out, no
// network, no state, no controls; safe on any thread. Whatever a document lacks comes back empty.
#include <string>
#include <string_view>
#include <vector>

#include "weather/records.h"

namespace nubivex {

// Today's sunset and tomorrow's sunrise as the day page shows them ("16:51"), empty when not found.
struct SunTimes {
  std::string Sunset;
  std::string Sunrise;
  bool operator==(const SunTimes&) const = default;
};

// One place found by the city search: the name to show ("北京-北京-海淀") and its city code.
struct CityMatch {
  std::string Name;
  std::string Code;
  bool operator==(const CityMatch&) const = default;
};

// The live-conditions script: "var dataSK=" and one JSON object. Not valid JSON: every field empty.
CurrentConditions ParseCurrentConditions(std::string_view liveText);

// The day page: the first "<span>日落 " … "</span>" and the first "<span>日出 " … "</span>".
SunTimes ParseSunTimes(std::string_view dayPage);

// The alarm script ("var city… = {…};var alarmDZ… = {"w":[…]}"). Always a fresh table: no alarms, or a
// document that cannot be read, gives zero elements in every column.
AlarmTable ParseAlarms(std::string_view alarmText);
// The same table; `wellFormed` (when given) tells the two kinds of "zero elements" apart: true when the text
// holds the alarm assignment with an array "w" (possibly empty: no alarms), false when it is not an alarm
// document at all (an error page, a cut answer, an empty body), in which case nothing is known about alarms.
AlarmTable ParseAlarms(std::string_view alarmText, bool* wellFormed);

// The seven-day and fifteen-day pages: one day per day with a heading, in page order; possibly fewer than
// seven (a failed download gives none).
ForecastTable ParseSevenDayForecast(std::string_view page);
ForecastTable ParseFifteenDayForecast(std::string_view page);

// The search answer "success_jsonpCallback([…])": one match per listed place, scenic spots left out, and so is
// a place whose code is not a valid city code (IsValidCityCode): it could be chosen, saved and sent.
std::vector<CityMatch> ParseCitySearch(std::string_view body);
// The same list; `wellFormed` (when given) is true when the unwrapped answer is a JSON array, so an empty list
// means "no place found", and false when the answer is no list at all.
std::vector<CityMatch> ParseCitySearch(std::string_view body, bool* wellFormed);

}  // namespace nubivex
