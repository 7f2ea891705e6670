#include "prefs/preferences.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include "platform/platform.h"
#include "settings/settings.h"
#include "text/text.h"
#include "ui/message_box.h"
#include "ui/widgets.h"

namespace nubivex::prefs {

template <typename T>
T* Preferences::Control(const char* name) const {
  return ui::FormControl<T>(window_, name);
}

Preferences::Preferences(QWidget& window, Actions actions, QObject* parent)
    : QObject(parent), window_(window), actions_(std::move(actions)) {
  for (const SwitchKey& s : kSwitchKeys) {
    const std::string key = s.key;
    connect(Control<ui::SlideSwitch>(s.control), &ui::SlideSwitch::changed, this, [this, key](int state) {
      WriteSetting(key, state == 1 ? "1" : "0");
      if (key == "Notray" && state == 1) actions_.removeTrayIcon();
    });
  }
  for (const RadioValue& r : kExitOptions) {
    const std::string value = r.value;
    connect(Control<ui::RadioButton>(r.control), &ui::RadioButton::selected, this,
            [value] { WriteSetting("Exit", value); });
  }
  for (const RadioValue& r : kPopupPositions) {
    const std::string value = r.value;
    connect(Control<ui::RadioButton>(r.control), &ui::RadioButton::selected, this,
            [value] { WriteSetting("AlaDin", value); });
  }
  connect(Control<ui::SlideSwitch>("滑动按钮EX_开机自动运行"), &ui::SlideSwitch::changed, this,
          &Preferences::OnAutostartChanged);
  connect(Control<ui::Button>("按钮EX9"), &ui::Button::clicked, this, &Preferences::OnSaveInterval);
  connect(Control<ui::Button>("按钮EX2"), &ui::Button::clicked, this, &Preferences::OnCloseButton);
  // The browser decides what to do offline; nothing here waits for it or looks at the result.
  connect(Control<ui::Label>("标签EX17"), &ui::Label::clicked, this,
          [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(kReleasePage))); });
}

void Preferences::OnCloseButton() {
  if (Control<ui::RadioButton>("单选框EX_退出_询问")->Checked()) {
    const int answer = ui::MessageBox(
        QStringLiteral("是否退出 Nubivex ?\r\n是：退出 、否：隐藏到系统托盘图标 、取消：取消"), 3,
        QStringLiteral("Nubivex"), &window_);
    if (answer == 6) actions_.hideToTray();
    if (answer == 5) actions_.exitProgram();
    return;
  }
  if (Control<ui::RadioButton>("单选框EX_退出_隐藏托盘")->Checked()) {
    actions_.hideToTray();
    return;
  }
  if (Control<ui::RadioButton>("单选框EX_退出_直接退出")->Checked()) actions_.exitProgram();
}

void Preferences::OnAutostartChanged(int state) {
  auto* sw = Control<ui::SlideSwitch>("滑动按钮EX_开机自动运行");
  if (state == 1) {
    CreateAutostartEntry();
    if (AutostartEntryExists()) {
      ui::MessageBox(QStringLiteral("设置成功"), 0, {}, &window_);
    } else {
      sw->SetChecked(false);
      ui::MessageBox(QStringLiteral("设置失败"), 0, {}, &window_);
    }
    return;
  }
  if (!AutostartEntryExists()) return;
  RemoveAutostartEntry();
  if (AutostartEntryExists()) {
    ui::MessageBox(QStringLiteral("设置失败，请自行删除或者禁用 ") + QString::fromStdString(AutostartEntryPath()), 0,
                   {}, &window_);
  }
}

void Preferences::OnSaveInterval() {
  const std::string minutes = TextRemoveSpaces(Control<ui::EditBox>("编辑框EX3")->Text().toStdString());
  if (minutes.empty()) return;
  WriteSetting("ReTime", minutes);
  ui::MessageBox(QStringLiteral("保存完成，重启软件以生效"), 0, QStringLiteral("Nubivex"), &window_);
}

}  // namespace nubivex::prefs
