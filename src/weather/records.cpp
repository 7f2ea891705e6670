/*
 * Small behaviours of the weather records: an emptiness test over every conditions field, edits
 * that keep the four alarm columns the same length, and the starting tables.
 */
#include "weather/records.h"


namespace nubivex {

bool CurrentConditions::AllEmpty() const {
  // Visits each field through its address, so nothing is copied; the first non-empty field ends
  // the test.
  for (const std::string* f : {&ObservationTime, &ObservationDate, &CityNumber, &CityName, &TemperatureC,
                               &TemperatureF, &Humidity, &Visibility, &Pressure, &WeatherText, &WeatherTextEn,
                               &WindDirection, &WindGrade, &WindSpeed}) {
    if (!f->empty()) return false;
  }
  return true;
}

void AlarmTable::Clear() {
  Detail.clear();
  Title.clear();
  Level.clear();
  Kind.clear();
}

void AlarmTable::Append(std::string detail, std::string title, std::string level, std::string kind) {
  Detail.push_back(std::move(detail));
  Title.push_back(std::move(title));
  Level.push_back(std::move(level));
  Kind.push_back(std::move(kind));
}

AlarmTable InitialAlarmTable() {
  AlarmTable t;
  t.Append({}, {}, {}, {});
  return t;
}

ForecastTable InitialForecastTable() {
  return ForecastTable(7);
}

}  // namespace nubivex
