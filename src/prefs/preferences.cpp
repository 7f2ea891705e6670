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

// Close behaviour (key Exit); kExitAsk, kExitHide and kExitQuit name the places in the table.
struct ExitOption {
  ui::RadioButton* SettingsPage::*control;
  const char* value;
};
constexpr ExitOption kExitOptions[] = {
    {&SettingsPage::ExitAsk, "3"},
    {&SettingsPage::ExitHide, "1"},
    {&SettingsPage::ExitQuit, "2"},
};
constexpr int kExitAsk = 0;
constexpr int kExitHide = 1;
constexpr int kExitQuit = 2;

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

Preferences::Preferences(QWidget& owner, ui::Button* closeButton, ui::Label* releaseLink, SettingsFile settings,
                         Actions actions, QObject* parent)
    : QObject(parent),
      owner_(owner),
      settings_(std::move(settings)),
      actions_(std::move(actions)),
      exitChoice_(kExitAsk),
      popupPlace_(kBottomRight) {
  static_assert(std::size(kSwitchKeys) == kSwitchCount);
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
  if (TextToInt(choices.RefreshMinutes) < 1) {
    settings_.WriteSetting(SettingKey::ReTime, "5");
    choices.RefreshMinutes = settings_.ReadSetting(SettingKey::ReTime);
  }

  for (std::size_t i = 0; i < kSwitchCount; ++i) switchOn_[i] = settings_.SettingIsOn(kSwitchKeys[i].key);
  choices.TrayIcon = !On(SettingKey::Notray);
  choices.ShowWindow = !On(SettingKey::AutoHide);

  // Close behaviour: an absent key reads as "ask" and is then stored so.
  const std::string exitValue = settings_.ReadSetting(SettingKey::Exit);
  exitChoice_ = -1;
  for (int i = 0; i < static_cast<int>(std::size(kExitOptions)); ++i) {
    if (exitValue == kExitOptions[i].value) exitChoice_ = i;
  }
  if (exitChoice_ == kExitAsk) settings_.WriteSetting(SettingKey::Exit, kExitOptions[kExitAsk].value);

  // Pop-up position: an absent key reads as bottom right and is then stored so.
  const std::string place = settings_.ReadSetting(SettingKey::AlaDin);
  popupPlace_ = -1;
  for (int i = 0; i < static_cast<int>(std::size(kPopupPlaces)); ++i) {
    if (place == std::to_string(i)) popupPlace_ = i;
  }
  if (popupPlace_ == kBottomRight) settings_.WriteSetting(SettingKey::AlaDin, std::to_string(kBottomRight));

  if (page_) ShowValues();
  return choices;
}

void Preferences::AttachPage(const SettingsPage& page) {
  if (page_) return;
  page_ = page;
  ShowValues();

  for (std::size_t i = 0; i < kSwitchCount; ++i) {
    const SettingKey key = kSwitchKeys[i].key;
    connect(page.*kSwitchKeys[i].control, &ui::SlideSwitch::changed, this, [this, i, key](int state) {
      switchOn_[i] = state == 1;
      settings_.WriteSwitch(key, state == 1);
      if (key == SettingKey::Notray && state == 1) actions_.RemoveTrayIcon();
      // The icon and its tooltip follow the temperature switch at once, not at the next refresh.
      if (key == SettingKey::TrayTempe && actions_.UpdateTrayIcon) actions_.UpdateTrayIcon();
    });
  }
  for (int i = 0; i < static_cast<int>(std::size(kExitOptions)); ++i) {
    connect(page.*kExitOptions[i].control, &ui::RadioButton::selected, this, [this, i] {
      exitChoice_ = i;
      settings_.WriteSetting(SettingKey::Exit, kExitOptions[i].value);
    });
  }
  for (int i = 0; i < static_cast<int>(std::size(kPopupPlaces)); ++i) {
    connect(page.PopupPlace[i], &ui::RadioButton::selected, this, [this, i] {
      popupPlace_ = i;
      settings_.WriteSetting(SettingKey::AlaDin, std::to_string(i));
    });
  }
  connect(page.Autostart, &ui::SlideSwitch::changed, this, &Preferences::OnAutostartChanged);
  connect(page.SaveInterval, &ui::Button::clicked, this, &Preferences::OnSaveInterval);
  connect(page.Interval, &ui::EditBox::keyPressed, this, [this](Qt::Key key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) page_->SaveInterval->click();
  });
}

void Preferences::ShowValues() {
  const SettingsPage& page = *page_;
  for (std::size_t i = 0; i < kSwitchCount; ++i) (page.*kSwitchKeys[i].control)->SetChecked(switchOn_[i]);
  for (int i = 0; i < static_cast<int>(std::size(kExitOptions)); ++i) {
    (page.*kExitOptions[i].control)->SetChecked(i == exitChoice_);
  }
  for (int i = 0; i < static_cast<int>(std::size(kPopupPlaces)); ++i) page.PopupPlace[i]->SetChecked(i == popupPlace_);
  page.Interval->SetText(Q(settings_.ReadSetting(SettingKey::ReTime)));
  // Not a value of this object: the entry may have been made or removed outside the program.
  page.Autostart->SetChecked(AutostartEntryExists());
}

bool Preferences::On(SettingKey key) const {
  for (std::size_t i = 0; i < kSwitchCount; ++i) {
    if (kSwitchKeys[i].key == key) return switchOn_[i];
  }
  return false;
}

alarms::TrayPreferences Preferences::Tray() const { return {On(SettingKey::Notray), On(SettingKey::TrayTempe)}; }

bool Preferences::AutoAlarm() const { return On(SettingKey::AutoAla); }

bool Preferences::ForecastChart() const { return On(SettingKey::ForecastChart); }

alarms::PopupOptions Preferences::PopupOptions() const {
  alarms::PopupOptions o;
  // A stored value of none of the five is the centre.
  o.Place = popupPlace_ >= 0 ? kPopupPlaces[popupPlace_] : PopupPlace::Centre;
  o.Sound = On(SettingKey::Alasd);
  o.Light = settings_.SettingIsOn(SettingKey::LightAla);
  QPointer<const Preferences> self = this;
  o.AlwaysOnTop = [self] { return !self.isNull() && self->On(SettingKey::AlaWindowHin); };
  return o;
}

void Preferences::OnCloseButton() {
  if (exitChoice_ == kExitAsk) {
    // The question offers only what No will do: with no icon to come back from, hiding minimises.
    const bool toTray = !actions_.TrayReachable || actions_.TrayReachable();
    const ui::MessageBoxAnswer answer =
        ui::MessageBox(QString::fromUtf8(toTray ? kCloseQuestionText : kCloseQuestionNoTrayText),
                       ui::MessageBoxChoice::YesNoCancel, QStringLiteral("Nubivex"), &owner_);
    if (answer == ui::MessageBoxAnswer::No) actions_.HideToTray();
    if (answer == ui::MessageBoxAnswer::Yes) actions_.ExitProgram();
    return;
  }
  if (exitChoice_ == kExitHide) {
    actions_.HideToTray();
    return;
  }
  if (exitChoice_ == kExitQuit) actions_.ExitProgram();
}

void Preferences::OnAutostartChanged(int state) {
  if (!page_) return;
  if (state == 1) {
    CreateAutostartEntry();
    if (AutostartEntryExists()) {
      ui::MessageBox(QStringLiteral("设置成功"), ui::MessageBoxChoice::Ok, {}, &owner_);
    } else {
      page_->Autostart->SetChecked(false);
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
  if (!page_) return;
  // A value the next start cannot use would be replaced there by five minutes without a word: refuse it now.
  const std::optional<int> minutes = RefreshMinutes(page_->Interval->Text().toStdString());
  if (!minutes) {
    ui::MessageBox(QString::fromUtf8(kBadIntervalText), {ui::MessageBoxChoice::Ok, ui::MessageBoxIcon::Exclamation},
                   QStringLiteral("Nubivex"), &owner_);
    return;
  }
  const std::string digits = std::to_string(*minutes);
  page_->Interval->SetText(Q(digits));
  settings_.WriteSetting(SettingKey::ReTime, digits);
  ui::MessageBox(QStringLiteral("保存完成，重启软件以生效"), ui::MessageBoxChoice::Ok, QStringLiteral("Nubivex"),
                 &owner_);
}

}  // namespace nubivex::prefs
