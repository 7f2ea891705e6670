#pragma once
// The program's behaviour around the main window. Program owns the state the running program keeps and wires
// the pieces that use it: the window's typed form, the settings file, the weather source (hosts and city), the
// refresh countdown and the current weather records (conditions, alarms), the tray icon, the alarm notifier with
// its bookkeeping, the preferences, the forecast pages and the city code page. Data flows one way: a finished
// download becomes records here, the records become captions, and the tray and the alarm pop-ups get values
// from here and from the preferences, never by reading controls back. UI thread only.
#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "alarms/alarm_notifier.h"
#include "alarms/tray.h"
#include "app/background.h"
#include "app/weather_source.h"
#include "settings/settings_file.h"
#include "weather/fetchers.h"
#include "weather/presentation.h"
#include "weather/service.h"

class QSystemTrayIcon;
class QTimer;

namespace nubivex {

class MainWindow;
class ForecastCharts;
class ForecastPages;
class CitySearchPage;
namespace prefs {
class Preferences;
}

struct ProgramOptions {
  // Where the settings file lives; empty: beside the executable, or the per-user fallback.
  std::string settingsPath;
  // The clock the greeting reads; empty: local time now.
  std::function<QDateTime()> clock;
  // The weather service; empty: section "service" of the settings file.
  std::optional<ServiceHosts> hosts;
  // Ends the program after the exit routine; empty: leave the event loop with code 0.
  std::function<void()> quit;
  // The two clocks the sleep check compares at every tick, in seconds: the wall clock (runs on while the
  // computer sleeps) and a steady one (stands still then). Empty: the system's.
  std::function<std::int64_t()> wallSeconds;
  std::function<std::int64_t()> steadySeconds;
};

// Which refresh this is: the first one at start (it shows the main page when done) or one of the countdown's.
// The values are the isTimerRefresh numbers.
enum class RefreshKind { Startup = 0, Timer = 1 };

// The refresh countdown, in seconds.
struct Countdown {
  std::int32_t RefreshIntervalSeconds = 0;
  std::int32_t RefreshElapsedSeconds = 0;
};

// The current weather as the last refresh brought it.
struct CurrentWeather {
  CurrentConditions Conditions;
  AlarmTable Alarms = InitialAlarmTable();
};

class Program : public QObject {
  Q_OBJECT
 public:
  // Chooses the settings file (options.settingsPath, else beside the executable or per user) and wires every
  // piece to `window`, which must outlive the program.
  explicit Program(MainWindow& window, ProgramOptions options = {});
  ~Program() override;

  // Reads the hosts, the city, the alarm count and every preference (through the preferences), decides on window
  // and tray icon, starts the countdown timer and the first refresh.
  void MainWindowCreated();

  void RefreshTimerTick();
  // Starts a refresh on a worker unless one is running already.
  void StartRefresh(RefreshKind kind);
  // F5 on the main window, a click on the countdown line, a wake from sleep: a refresh at once (a timer refresh:
  // it keeps the page), ignored while one runs; the countdown starts over.
  void RefreshNow();
  // Everything a refresh does after its download, on the UI thread.
  void ShowRefresh(RefreshKind kind, const CurrentReport& report);
  bool RefreshRunning() const { return refreshing_; }

  void UpdateTrayIcon();
  void AlarmPass();
  // Hides the window to the tray icon; where no icon can be shown (Notray, no notification area, no picture for
  // the temperature icon) it minimises the window instead, so the program is never left without both.
  void HideToTray();
  // Brings the tray icon up to date and tells whether HideToTray would hide to it.
  bool TrayReachable();
  void ExitProgram();

  QSystemTrayIcon* TrayIcon() const { return tray_->Icon(); }
  alarms::TrayIcon& Tray() const { return *tray_; }
  alarms::AlarmNotifier& Alarms() const { return *alarms_; }
  prefs::Preferences& Preferences() const { return *prefs_; }
  ForecastPages& Forecasts() const { return *forecasts_; }
  ForecastCharts& Charts() const { return *charts_; }
  CitySearchPage& CitySearch() const { return *citySearch_; }
  const ServiceHosts& Hosts() const { return source_.Hosts; }
  // Tests may move the program to another city or countdown.
  WeatherSource& Source() { return source_; }
  const SettingsFile& Settings() const { return settings_; }
  Countdown& RefreshCountdown() { return countdown_; }
  const CurrentWeather& Weather() const { return weather_; }
  // What the page knows (each part with the time it was fetched), kept across a failed refresh and restarts.
  const KnownWeather& Known() const { return known_; }
  // Failed or partial refreshes in a row; 0 after a complete one. Decides the quick retries.
  int FailuresInARow() const { return failuresInARow_; }
  // Seconds from one refresh to the next now: the interval, or the quick retry after a failure.
  int NextRefreshDue() const;
  const std::string& UserName() const { return userName_; }

 signals:
  // After a refresh has been shown; the argument is its RefreshKind as a number.
  void refreshFinished(int kind);

 private:
  MainWindow& window_;
  ProgramOptions options_;
  SettingsFile settings_;
  WeatherSource source_;
  Countdown countdown_;
  CurrentWeather weather_;
  std::string userName_;
  // When the network fails: what is known, the last refresh's report, the quick-retry count, where the cache
  // lives, and the last tick's clocks (a wall clock that ran ahead of the steady one means the computer slept).
  KnownWeather known_;
  std::optional<CurrentReport> lastReport_;
  int failuresInARow_ = 0;
  std::string cachePath_;
  std::int64_t lastTickWall_ = 0;
  std::int64_t lastTickSteady_ = 0;
  // What the main page shows now, kept for the tray: the form's picture and captions until a refresh changes them.
  alarms::TrayWeather shown_;
  QTimer* timer_ = nullptr;
  bool refreshing_ = false;
  std::unique_ptr<alarms::TrayIcon> tray_;
  std::unique_ptr<alarms::AlarmNotifier> alarms_;
  prefs::Preferences* prefs_ = nullptr;
  ForecastPages* forecasts_ = nullptr;
  ForecastCharts* charts_ = nullptr;
  CitySearchPage* citySearch_ = nullptr;
  BackgroundReceiver receiver_;

  LocalTime Now() const;
  // The status line: a caption that fits, and the full text for the tooltip and screen readers.
  void SetStatus(const std::string& caption, const std::string& full);
  // Puts a view of the current weather on the main page and into the tray's values.
  void ApplyView(const CurrentView& view);
};

}  // namespace nubivex
