#pragma once
// The program's whole shared memory: where the settings live, which city, the latest conditions, alarms and
// forecasts. Created before the main window and released at process end. Used on the UI thread only: workers
// build records of their own and hand them over finished.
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

// Parallel columns: element i of each belongs to forecast day i.
struct ForecastTable {
  std::vector<std::string> DayLabel;
  std::vector<std::string> WeatherText;
  std::vector<std::string> Temperature1;
  std::vector<std::string> Temperature2;
  std::vector<std::string> WindDirection;
  std::vector<std::string> WindForce;

  std::size_t size() const { return DayLabel.size(); }
  void Clear();
  void Append(std::string day, std::string weather, std::string t1, std::string t2, std::string direction,
              std::string force);
  bool operator==(const ForecastTable&) const = default;
};

struct WeatherState {
  std::string SettingsPath;
  std::string SettingsSection;
  std::string CityCode;
  std::int32_t NotifiedAlarmCount = 0;
  std::int32_t RefreshIntervalSeconds = 0;
  std::int32_t RefreshElapsedSeconds = 0;
  std::string UserName;
  std::string NotifiedAlarmDetails;
  std::string PopupTitle;
  std::string PopupDetail;

  CurrentConditions Conditions;
  AlarmTable Alarms;
  ForecastTable SevenDayTable;
  ForecastTable FifteenDayTable;
};

// Initial shapes: alarm columns one empty element each, forecast columns seven empty elements each.
AlarmTable InitialAlarmTable();
ForecastTable InitialForecastTable();

// The process-wide state. CreateWeatherState must run first; after ReleaseWeatherState, State() must not be used.
void CreateWeatherState();
void ReleaseWeatherState();
bool WeatherStateExists();
WeatherState& State();

}  // namespace nubivex
