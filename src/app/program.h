#pragma once
// The program's behaviour around the main window: the start-up state, the refresh cycle and what each refresh
// shows, the tray icon, and the preference controls. The window itself only lays the controls out.
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "alarms/alarm_notifier.h"
#include "alarms/tray.h"
#include "app/background.h"
#include "weather/fetchers.h"
#include "weather/service.h"

class QSystemTrayIcon;
class QTimer;

namespace nubivex {

class MainWindow;

struct ProgramOptions {
  // Where the settings file lives; empty: beside the executable, or the per-user fallback.
  std::string settingsPath;
  // The clock the greeting reads; empty: local time now.
  std::function<QDateTime()> clock;
  // The weather service; empty: section "service" of the settings file.
  std::optional<ServiceHosts> hosts;
  // Ends the program after the exit routine; empty: leave the event loop with code 0.
  std::function<void()> quit;
};

class Program : public QObject {
  Q_OBJECT
 public:
  explicit Program(MainWindow& window, ProgramOptions options = {});
  ~Program() override;

  // Reads every preference into the state and the settings page, decides on window and tray icon, starts the
  // countdown timer and the first refresh.
  void MainWindowCreated();

  void RefreshTimerTick();
  // Starts a refresh on a worker unless one is running already.
  void StartRefresh(int isTimerRefresh);
  // Everything a refresh does after its download, on the UI thread.
  void ShowRefresh(int isTimerRefresh, const CurrentReport& report);
  bool RefreshRunning() const { return refreshing_; }

  void UpdateTrayIcon();
  void AlarmPass();
  void HideToTray();
  void ExitProgram();

  QSystemTrayIcon* TrayIcon() const { return tray_->Icon(); }
  alarms::TrayIcon& Tray() const { return *tray_; }
  alarms::AlarmNotifier& Alarms() const { return *alarms_; }
  const ServiceHosts& Hosts() const { return hosts_; }

 signals:
  void refreshFinished(int isTimerRefresh);

 private:
  template <typename T>
  T* Control(const char* name) const;

  MainWindow& window_;
  ProgramOptions options_;
  ServiceHosts hosts_;
  std::unique_ptr<alarms::TrayIcon> tray_;
  std::unique_ptr<alarms::AlarmNotifier> alarms_;
  QTimer* timer_ = nullptr;
  bool refreshing_ = false;
  BackgroundReceiver receiver_;
};

}  // namespace nubivex
