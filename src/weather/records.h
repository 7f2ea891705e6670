#pragma once
// The weather records: the latest conditions, the alarms and the forecasts. Plain values with no owner of their
// own: workers build them and hand them over finished, and on the UI thread each belongs to the object that
// shows it (the program's refresh, the forecast pages), which passes copies to those that need them.
#include <cstdint>
#include <string>
#include <vector>

namespace nubivex {

struct CurrentConditions {
  std::string ObservationTime;
  std::string ObservationDate;
  std::string CityNumber;
  std::string CityName;
  std::string TemperatureC;
  std::string TemperatureF;
  std::string Humidity;
  std::string Visibility;
  std::string Pressure;
  std::string WeatherText;
  std::string WeatherTextEn;
  std::string WindDirection;
  std::string WindGrade;
  std::string WindSpeed;

  bool AllEmpty() const;
  bool operator==(const CurrentConditions&) const = default;
};

// Parallel columns: element i of each belongs to alarm i.
struct AlarmTable {
  std::vector<std::string> Detail;
  std::vector<std::string> Title;
  std::vector<std::string> Level;
  std::vector<std::string> Kind;

  std::size_t size() const { return Title.size(); }
  void Clear();
  void Append(std::string detail, std::string title, std::string level, std::string kind);
  bool operator==(const AlarmTable&) const = default;
};

// One day of a forecast page, its texts as the page has them.
struct ForecastDay {
  std::string DayLabel;
  std::string WeatherText;
  std::string Temperature1;
  std::string Temperature2;
  std::string WindDirection;
  std::string WindForce;
  bool operator==(const ForecastDay&) const = default;
};

// The days of a forecast page, in page order.
using ForecastTable = std::vector<ForecastDay>;

// Initial shapes: alarm columns one empty element each, forecast tables seven empty days.
AlarmTable InitialAlarmTable();
ForecastTable InitialForecastTable();

}  // namespace nubivex
