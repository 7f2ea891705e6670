#include "prefs/preferences.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include "platform/platform.h"
#include "text/text.h"
#include "ui/message_box.h"
#include "ui/widgets.h"

namespace nubivex::prefs {
namespace {

using alarms::PopupPlace;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The switches whose state is simply a key of the settings file.
struct SwitchKey {
  ui::SlideSwitch* SettingsPage::*control;
  SettingKey key;
};
constexpr SwitchKey kSwitchKeys[] = {
    {&SettingsPage::AutoHide, SettingKey::AutoHide},         {&SettingsPage::NoTrayIcon, SettingKey::Notray},
    {&SettingsPage::TrayTemperature, SettingKey::TrayTempe}, {&SettingsPage::AutoAlarm, SettingKey::AutoAla},
    {&SettingsPage::PopupOnTop, SettingKey::AlaWindowHin},   {&SettingsPage::PopupLight, SettingKey::LightAla},
    {&SettingsPage::PopupSound, SettingKey::Alasd},          {&SettingsPage::ForecastChart, SettingKey::ForecastChart},
};

// Close behaviour (key Exit), in the order the start clears them.
struct ExitOption {
  ui::RadioButton* SettingsPage::*control;
  const char* value;
};
constexpr ExitOption kExitOptions[] = {
    {&SettingsPage::ExitAsk, "3"},
    {&SettingsPage::ExitHide, "1"},
    {&SettingsPage::ExitQuit, "2"},
};

// Pop-up position (key AlaDin): the value is the index into SettingsPage::PopupPlace.
constexpr PopupPlace kPopupPlaces[] = {PopupPlace::Centre, PopupPlace::TopLeft, PopupPlace::BottomLeft,
                                       PopupPlace::TopRight, PopupPlace::BottomRight};
constexpr int kBottomRight = 4;

}  // namespace

std::optional<int> RefreshMinutes(const std::string& typed) {
  const QString text = Q(TextRemoveSpaces(typed));
  if (text.isEmpty()) return std::nullopt;
  int minutes = 0;
  for (const QChar c : text) {
    int digit = -1;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digit = c.unicode() - u'0';
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) digit = c.unicode() - 0xFF10;
    if (digit < 0) return std::nullopt;
    minutes = minutes * 10 + digit;
    // Stops at once past the top, so no length of digits can overflow.
    if (minutes > kMaxRefreshMinutes) return std::nullopt;
  }
  if (minutes < kMinRefreshMinutes) return std::nullopt;
  return minutes;
}

Preferences::Preferences(QWidget& owner, const SettingsPage& page, ui::Button* closeButton, ui::Label* releaseLink,
                         SettingsFile settings, Actions actions, QObject* parent)
    : QObject(parent), owner_(owner), page_(page), settings_(std::move(settings)), actions_(std::move(actions)) {
  for (const SwitchKey& s : kSwitchKeys) {
    const SettingKey key = s.key;
    connect(page_.*s.control, &ui::SlideSwitch::changed, this, [this, key](int state) {
      settings_.WriteSwitch(key, state == 1);
      if (key == SettingKey::Notray && state == 1) actions_.RemoveTrayIcon();
      // The icon and its tooltip follow the temperature switch at once, not at the next refresh.
      if (key == SettingKey::TrayTempe && actions_.UpdateTrayIcon) actions_.UpdateTrayIcon();
    });
  }
  for (const ExitOption& r : kExitOptions) {
    const std::string value = r.value;
    connect(page_.*r.control, &ui::RadioButton::selected, this,
            [this, value] { settings_.WriteSetting(SettingKey::Exit, value); });
  }
  for (int i = 0; i < static_cast<int>(std::size(kPopupPlaces)); ++i) {
    connect(page_.PopupPlace[i], &ui::RadioButton::selected, this,
            [this, i] { settings_.WriteSetting(SettingKey::AlaDin, std::to_string(i)); });
  }
  connect(page_.Autostart, &ui::SlideSwitch::changed, this, &Preferences::OnAutostartChanged);
  connect(page_.SaveInterval, &ui::Button::clicked, this, &Preferences::OnSaveInterval);
  connect(page_.Interval, &ui::EditBox::keyPressed, this, [this](Qt::Key key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) page_.SaveInterval->click();
  });
  connect(closeButton, &ui::Button::clicked, this, &Preferences::OnCloseButton);
  // The browser decides what to do offline; nothing here waits for it. Only a machine with nothing to open the
  // address is told so, with the address to type elsewhere.
  connect(releaseLink, &ui::Label::clicked, this, [this] {
    const QString address = QString::fromUtf8(kReleasePage);
    const bool opened = actions_.OpenAddress ? actions_.OpenAddress(address) : QDesktopServices::openUrl(QUrl(address));
    if (!opened) {
      ui::MessageBox(QString::fromUtf8(kNoBrowserText) + QStringLiteral("\r\n") + address,
                     {ui::MessageBoxChoice::Ok, ui::MessageBoxIcon::Information}, QStringLiteral("Nubivex"), &owner_);
    }
  });
}

StartupChoices Preferences::Load() {
  StartupChoices choices;
  choices.RefreshMinutes = settings_.ReadSetting(SettingKey::ReTime);
  page_.Interval->SetText(Q(choices.RefreshMinutes));
  const std::string shown = page_.Interval->Text().toStdString();
  if (shown == "0" || TextToInt(shown) < 1) {
    settings_.WriteSetting(SettingKey::ReTime, "5");
    choices.RefreshMinutes = settings_.ReadSetting(SettingKey::ReTime);
    page_.Interval->SetText(Q(choices.RefreshMinutes));
  }

  if (settings_.SettingIsOn(SettingKey::Notray)) {
    page_.NoTrayIcon->SetChecked(true);
    choices.TrayIcon = false;
  }
  if (AutostartEntryExists()) page_.Autostart->SetChecked(true);
  if (settings_.SettingIsOn(SettingKey::AutoHide)) {
    page_.AutoHide->SetChecked(true);
    choices.ShowWindow = false;
  }
  for (const SwitchKey& s : kSwitchKeys) {
    if (s.key == SettingKey::Notray || s.key == SettingKey::AutoHide) continue;
    if (settings_.SettingIsOn(s.key)) (page_.*s.control)->SetChecked(true);
  }

  // Close behaviour: an absent key means "ask"; a value that is none of the three selects nothing.
  for (const ExitOption& r : kExitOptions) (page_.*r.control)->SetChecked(false);
  const std::string exitValue = settings_.ReadSetting(SettingKey::Exit);
  for (const ExitOption& r : kExitOptions) {
    if (exitValue == r.value) (page_.*r.control)->SetChecked(true);
  }
  if (page_.ExitAsk->Checked()) settings_.WriteSetting(SettingKey::Exit, "3");

  // Pop-up position: an absent key means bottom right; a value that is none of the five selects nothing.
  for (ui::RadioButton* r : page_.PopupPlace) r->SetChecked(false);
  const std::string place = settings_.ReadSetting(SettingKey::AlaDin);
  for (int i = 0; i < static_cast<int>(std::size(kPopupPlaces)); ++i) {
    if (place == std::to_string(i)) page_.PopupPlace[i]->SetChecked(true);
  }
  if (page_.PopupPlace[kBottomRight]->Checked()) settings_.WriteSetting(SettingKey::AlaDin, "4");
  return choices;
}

alarms::TrayPreferences Preferences::Tray() const {
  return {page_.NoTrayIcon->Checked(), page_.TrayTemperature->Checked()};
}

bool Preferences::AutoAlarm() const { return page_.AutoAlarm->Checked(); }

bool Preferences::ForecastChart() const { return page_.ForecastChart->Checked(); }

alarms::PopupOptions Preferences::PopupOptions() const {
  alarms::PopupOptions o;
  // Only one of the group can be checked; none checked (a stored value of none of the five) is the centre.
  for (int i = 0; i < static_cast<int>(std::size(kPopupPlaces)); ++i) {
    if (page_.PopupPlace[i]->Checked()) o.Place = kPopupPlaces[i];
  }
  o.Sound = page_.PopupSound->Checked();
  o.Light = settings_.SettingIsOn(SettingKey::LightAla);
  QPointer<ui::SlideSwitch> top = page_.PopupOnTop;
  o.AlwaysOnTop = [top] { return !top.isNull() && top->Checked(); };
  return o;
}

void Preferences::OnCloseButton() {
  if (page_.ExitAsk->Checked()) {
    // The question offers only what No will do: with no icon to come back from, hiding minimises.
    const bool toTray = !actions_.TrayReachable || actions_.TrayReachable();
    const ui::MessageBoxAnswer answer =
        ui::MessageBox(QString::fromUtf8(toTray ? kCloseQuestionText : kCloseQuestionNoTrayText),
                       ui::MessageBoxChoice::YesNoCancel, QStringLiteral("Nubivex"), &owner_);
    if (answer == ui::MessageBoxAnswer::No) actions_.HideToTray();
    if (answer == ui::MessageBoxAnswer::Yes) actions_.ExitProgram();
    return;
  }
  if (page_.ExitHide->Checked()) {
    actions_.HideToTray();
    return;
  }
  if (page_.ExitQuit->Checked()) actions_.ExitProgram();
}

void Preferences::OnAutostartChanged(int state) {
  if (state == 1) {
    CreateAutostartEntry();
    if (AutostartEntryExists()) {
      ui::MessageBox(QStringLiteral("设置成功"), ui::MessageBoxChoice::Ok, {}, &owner_);
    } else {
      page_.Autostart->SetChecked(false);
      ui::MessageBox(QStringLiteral("设置失败"), ui::MessageBoxChoice::Ok, {}, &owner_);
    }
    return;
  }
  if (!AutostartEntryExists()) return;
  RemoveAutostartEntry();
  if (AutostartEntryExists()) {
    ui::MessageBox(QStringLiteral("设置失败，请自行删除或者禁用 ") + QString::fromStdString(AutostartEntryPath()),
                   ui::MessageBoxChoice::Ok, {}, &owner_);
  }
}

void Preferences::OnSaveInterval() {
  // A value the next start cannot use would be replaced there by five minutes without a word: refuse it now.
  const std::optional<int> minutes = RefreshMinutes(page_.Interval->Text().toStdString());
  if (!minutes) {
    ui::MessageBox(QString::fromUtf8(kBadIntervalText), {ui::MessageBoxChoice::Ok, ui::MessageBoxIcon::Exclamation},
                   QStringLiteral("Nubivex"), &owner_);
    return;
  }
  const std::string digits = std::to_string(*minutes);
  page_.Interval->SetText(Q(digits));
  settings_.WriteSetting(SettingKey::ReTime, digits);
  ui::MessageBox(QStringLiteral("保存完成，重启软件以生效"), ui::MessageBoxChoice::Ok, QStringLiteral("Nubivex"),
                 &owner_);
}

}  // namespace nubivex::prefs
