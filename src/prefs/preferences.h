#pragma once
// The preferences of the settings page, the close button and the about page's link. Preferences owns the page's
// values: it reads them from the settings file (Load) and answers from them whether or not the page exists, so
// the page can be built when first shown. Once the page is built and attached (AttachPage), its controls show
// those values and every user change updates them and goes to the file at once. Setting a control from the
// program raises none of the handlers. What hiding and quitting do is the program's business: the handlers only
// decide which of the two the user asked for. UI thread only.
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "alarms/alarm_popup.h"
#include "alarms/tray.h"
#include "app/form.h"
#include "settings/settings_file.h"

namespace nubivex::prefs {

// The project's release page, opened from the about page.
inline constexpr const char* kReleasePage = "https://github.com/tolmar/Nubivex/releases";

// The refresh intervals the interval box accepts: whole minutes, from one minute to one day.
inline constexpr int kMinRefreshMinutes = 1;
inline constexpr int kMaxRefreshMinutes = 1440;
inline constexpr const char* kBadIntervalText = "刷新间隔须为 1 到 1440 之间的整数（分钟），未保存";

// The minutes a typed interval stands for: with its spaces (ASCII and full-width) dropped, nothing but digits
// (full-width ones count as theirs) worth kMinRefreshMinutes to kMaxRefreshMinutes. Empty for any other text.
std::optional<int> RefreshMinutes(const std::string& typed);

struct Actions {
  // Hides the window to the tray icon, or minimises it where no icon can be shown.
  std::function<void()> HideToTray;
  std::function<void()> ExitProgram;
  std::function<void()> RemoveTrayIcon;
  // Whether HideToTray would hide to a tray icon; empty: it would.
  std::function<bool()> TrayReachable;
  // Brings the tray icon up to date with the switches; empty: nothing to update.
  std::function<void()> UpdateTrayIcon;
  // Opens a web address in the desktop's browser; false when nothing could open it. Empty: the desktop's own
  // handler (QDesktopServices).
  std::function<bool(const QString& address)> OpenAddress;
};

// The close question: with a tray icon to hide to, and without one (hiding then minimises the window).
inline constexpr const char* kCloseQuestionText =
    "是否退出 Nubivex ?\r\n是：退出 、否：隐藏到系统托盘图标 、取消：取消";
inline constexpr const char* kCloseQuestionNoTrayText = "是否退出 Nubivex ?\r\n是：退出 、否：最小化窗口 、取消：取消";

// Said when no browser could open the release page, followed by its address.
inline constexpr const char* kNoBrowserText = "没有找到可以打开网页的程序，请在浏览器中打开：";

// What the start needs beyond the settings page itself.
struct StartupChoices {
  bool TrayIcon = true;        // Notray off: the start-up tray icon is shown
  bool ShowWindow = true;      // AutoHide off: the window is shown at once
  std::string RefreshMinutes;  // ReTime as stored, "5" when it was below 1 (and then stored so)
};

class Preferences : public QObject {
  Q_OBJECT
 public:
  // Connects the close button and the about link; the settings page comes later (AttachPage). Until Load, the
  // values are those of an empty settings file. `owner` owns the message boxes. The controls and the owner must
  // outlive this object.
  Preferences(QWidget& owner, ui::Button* closeButton, ui::Label* releaseLink, SettingsFile settings, Actions actions,
              QObject* parent = nullptr);

  // Reads every value from the settings file, fixing ReTime (below 1: "5"), Exit (absent: "3") and AlaDin
  // (absent: "4") in the file as the start does. A stored Exit or AlaDin none of the options stands for selects
  // none: the close button then does nothing and pop-ups are centred. An attached page shows the values read.
  StartupChoices Load();

  // Brings the page's controls into the state of the values (the interval box into the stored ReTime, the
  // autostart switch into whether the autostart entry exists, asked now) and connects their handlers. Once:
  // later calls do nothing. The page's controls must outlive this object.
  void AttachPage(const SettingsPage& page);

  // The tray's preferences as they stand now.
  alarms::TrayPreferences Tray() const;
  // Whether a refresh with alarms starts the alarm pass (滑动按钮EX_有预警时自动通知).
  bool AutoAlarm() const;
  // Whether a forecast page opens on its temperature chart rather than its list (滑动按钮EX_默认显示气温图表).
  bool ForecastChart() const;
  // What a new pop-up needs: place, sound and always-on-top as they stand now (always-on-top asked again at
  // every tick of the pop-up, off once this object is gone), light mode from the settings key LightAla.
  alarms::PopupOptions PopupOptions() const;

  void OnCloseButton();
  // The autostart switch; a failure to create the entry turns the switch back off. Nothing without a page.
  void OnAutostartChanged(int state);
  // 按钮EX9, or Enter in the interval box: stores a valid interval (RefreshMinutes) as ReTime in digits and says it
  // counts from the next start; anything else is not stored and a message says what the box takes. Nothing
  // without a page.
  void OnSaveInterval();

 private:
  // The switches whose state is simply a key of the settings file (all but the autostart switch).
  static constexpr std::size_t kSwitchCount = 8;

  bool On(SettingKey key) const;
  // Puts the values into the attached page's controls, silently; the interval box shows the stored ReTime and
  // the autostart switch whether the entry exists.
  void ShowValues();

  QWidget& owner_;
  SettingsFile settings_;
  Actions actions_;
  std::optional<SettingsPage> page_;
  // The values, page or no page: each switch by its place in the table of switch keys, and the close choice and
  // the pop-up place by their places in theirs; -1 for a stored value none of the options stands for.
  std::array<bool, kSwitchCount> switchOn_{};
  int exitChoice_;
  int popupPlace_;
};

}  // namespace nubivex::prefs
