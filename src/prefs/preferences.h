#pragma once
// The settings page, the close button and the about page's link. Every user change goes to the settings file at
// once; setting a control from the program raises none of these handlers. What hiding and quitting do is the
// program's business: the handlers only decide which of the two the user asked for.
#include <QObject>

#include <functional>

class QWidget;

namespace nubivex::prefs {

// The switches whose state is simply a key of the settings file.
struct SwitchKey {
  const char* control;
  const char* key;
};
inline constexpr SwitchKey kSwitchKeys[] = {
    {"滑动按钮EX_自动隐藏", "AutoHide"},
    {"滑动按钮EX_不使用托盘图标", "Notray"},
    {"滑动按钮EX_托盘图标显温度", "TrayTempe"},
    {"滑动按钮EX_有预警时自动通知", "AutoAla"},
    {"滑动按钮EX_预警窗口永远置顶", "AlaWindowHin"},
    {"滑动按钮EX_预警窗口浅色模式", "LightAla"},
    {"滑动按钮EX_预警窗口放提示音", "Alasd"},
};

struct RadioValue {
  const char* control;
  const char* value;
};
// Close behaviour (key Exit), in the order the start-up clears them.
inline constexpr RadioValue kExitOptions[] = {
    {"单选框EX_退出_询问", "3"},
    {"单选框EX_退出_隐藏托盘", "1"},
    {"单选框EX_退出_直接退出", "2"},
};
// Pop-up position (key AlaDin): centre, top left, bottom left, top right, bottom right.
inline constexpr RadioValue kPopupPositions[] = {
    {"单选框EX_预警弹出窗口_居中", "0"}, {"单选框EX_预警弹出窗口_左上", "1"}, {"单选框EX_预警弹出窗口_左下", "2"},
    {"单选框EX_预警弹出窗口_右上", "3"}, {"单选框EX_预警弹出窗口_右下", "4"},
};

// The project's release page, opened from the about page.
inline constexpr const char* kReleasePage = "https://github.com/tolmar/Nubivex/releases";

struct Actions {
  std::function<void()> hideToTray;
  std::function<void()> exitProgram;
  std::function<void()> removeTrayIcon;
};

class Preferences : public QObject {
  Q_OBJECT
 public:
  // Connects the handlers to the controls of `window`, found by their form names.
  Preferences(QWidget& window, Actions actions, QObject* parent = nullptr);

  void OnCloseButton();
  void OnAutostartChanged(int state);
  void OnSaveInterval();

 private:
  template <typename T>
  T* Control(const char* name) const;

  QWidget& window_;
  Actions actions_;
};

}  // namespace nubivex::prefs
