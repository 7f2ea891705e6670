#pragma once
// The main window's icon in the notification area: the program icon, or with the temperature preference on an
// icon of the current weather with the temperature drawn on it as digits (greyed when that weather is old) and
// in the tooltip. A double click shows or hides the main window, a right click asks whether to quit. What it
// shows comes in as values (TrayWeather, TrayPreferences) from the code that knows them; the tray never reads a
// control. UI thread only.
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>
#include <string>

#include "weather/presentation.h"

namespace nubivex::ui {
class SkinWindow;
}

namespace nubivex::alarms {

inline constexpr const char* kStartupTooltip = "Nubivex - 双击显示隐藏主界面";
inline constexpr const char* kPlainTooltip = "Nubivex - 双击显隐，右击退出";
inline constexpr const char* kTemperatureTooltipTail = ")\r\nNubivex - 双击显示，右击退出";

// The temperature tooltip, whole: notification areas on Linux show tooltips of any length, and a cut after so
// many bytes would end UTF-8 texts short.
std::string TemperatureTooltip(const std::string& weather, const std::string& temperature,
                               const std::string& observationTime);

// Whether tray icons are shown by a StatusNotifier host (the watcher is on the session bus and has a host).
// Such hosts send a single activation and no double click. Asked once per run, as Qt decides once.
bool StatusNotifierHostPresent();

// The weather as the main page shows it now: its picture (kNoPicture when it shows none of the seven) and the
// captions of the weather and temperature labels, with the time of the observation.
struct TrayWeather {
  WeatherPicture Picture = kNoPicture;
  std::string WeatherText;
  std::string Temperature;
  std::string ObservationTime;
  // Said under the tooltip, whole, when the weather shown is old or there is none yet ("数据更新于 14:35 ·
  // 网络不可用"); empty when it is fresh.
  std::string StaleMark;
  // The picture and the temperature are not from the latest refresh (it failed to bring them, or they come
  // from the cache): the icon is drawn grey. Old sun times or alarms alone leave the icon as it is.
  bool ConditionsOld = false;
};

// 滑动按钮EX_不使用托盘图标 and 滑动按钮EX_托盘图标显温度 as they stand.
struct TrayPreferences {
  bool NoIcon = false;
  bool ShowTemperature = false;
};

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  // mainWindow: the window the icon shows and hides. exitProgram runs when the user answers Yes to the quit
  // question.
  TrayIcon(ui::SkinWindow& mainWindow, std::function<void()> exitProgram, QObject* parent = nullptr);
  ~TrayIcon() override;

  // The start-up icon: program icon, "Nubivex - 双击显示隐藏主界面".
  void ShowStartup();
  // UpdateTrayIcon: icon and tooltip for this weather and these preferences (or no icon at all).
  void Update(const TrayWeather& weather, const TrayPreferences& preferences);
  void Remove();
  bool Exists() const { return icon_ != nullptr; }
  // Whether the desktop has a notification area to show the icon in (asked at each call: one may come and go).
  bool HostAvailable() const;
  // The icon exists and a notification area shows it: a window hidden now can be brought back from the icon.
  bool Reachable() const { return Exists() && HostAvailable(); }
  QSystemTrayIcon* Icon() const { return icon_; }
  // Which weather picture the icon shows (1..7), 0 for the program icon or none.
  int ChosenPicture() const { return chosen_; }
  // The digits drawn on the icon ("-3°"), empty when it shows none.
  const QString& ShownDigits() const { return digits_; }

  // A tray event as Qt reports it; the icon's activated() signal arrives here through the event loop.
  void Activated(QSystemTrayIcon::ActivationReason reason);

  // Test seam: decide the StatusNotifier question instead of asking the session bus.
  void SetStatusNotifierHost(std::optional<bool> present) { sniOverride_ = present; }
  // Test seam: decide whether a notification area is there instead of asking the desktop.
  void SetHostAvailable(std::optional<bool> available) { hostOverride_ = available; }

 private:
  void Set(const QIcon& icon, const QString& tooltip, int chosen, const std::string& staleMark = {});
  void ToggleWindow();
  bool SingleClickToggles() const;

  ui::SkinWindow& window_;
  std::function<void()> exitProgram_;
  QSystemTrayIcon* icon_ = nullptr;
  int chosen_ = 0;
  QString digits_;
  // The temperature icon last drawn and what it shows: a refresh that changes nothing draws nothing.
  QIcon drawn_;
  int drawnPicture_ = 0;
  QString drawnDigits_;
  bool drawnOld_ = false;
  std::optional<bool> sniOverride_;
  std::optional<bool> hostOverride_;
};

}  // namespace nubivex::alarms
