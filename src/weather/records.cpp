#include "weather/records.h"


namespace nubivex {

bool CurrentConditions::AllEmpty() const {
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

void ForecastTable::Clear() {
  DayLabel.clear();
  WeatherText.clear();
  Temperature1.clear();
  Temperature2.clear();
  WindDirection.clear();
  WindForce.clear();
}

void ForecastTable::Append(std::string day, std::string weather, std::string t1, std::string t2,
                           std::string direction, std::string force) {
  DayLabel.push_back(std::move(day));
  WeatherText.push_back(std::move(weather));
  Temperature1.push_back(std::move(t1));
  Temperature2.push_back(std::move(t2));
  WindDirection.push_back(std::move(direction));
  WindForce.push_back(std::move(force));
}

AlarmTable InitialAlarmTable() {
  AlarmTable t;
  t.Append({}, {}, {}, {});
  return t;
}

ForecastTable InitialForecastTable() {
  ForecastTable t;
  for (int i = 0; i < 7; ++i) t.Append({}, {}, {}, {}, {}, {});
  return t;
}

}  // namespace nubivex
