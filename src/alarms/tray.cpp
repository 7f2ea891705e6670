#include "alarms/tray.h"

#include <QWidget>

#ifdef NUBIVEX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#endif

#include "alarms/tray_temperature_icon.h"
#include "ui/artwork.h"
#include "ui/message_box.h"
#include "ui/skin_window.h"
#include "ui/widgets.h"
#include "weather/tray_digits.h"

namespace nubivex::alarms {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool AskSessionBus() {
#ifdef NUBIVEX_HAVE_QTDBUS
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
  if (!bus.interface()->isServiceRegistered(watcher).value()) return false;
  // The same question Qt asks before it uses the StatusNotifierItem protocol for its tray icons.
  QDBusInterface props(watcher, QStringLiteral("/StatusNotifierWatcher"),
                       QStringLiteral("org.freedesktop.DBus.Properties"), bus);
  const QDBusReply<QDBusVariant> reply =
      props.call(QStringLiteral("Get"), watcher, QStringLiteral("IsStatusNotifierHostRegistered"));
  return reply.isValid() && reply.value().variant().toBool();
#else
  return false;
#endif
}

}  // namespace

std::string TemperatureTooltip(const std::string& weather, const std::string& temperature,
                               const std::string& observationTime) {
  return weather + " - " + temperature + " (" + observationTime + kTemperatureTooltipTail;
}

bool StatusNotifierHostPresent() {
  static const bool present = AskSessionBus();
  return present;
}

TrayIcon::TrayIcon(ui::SkinWindow& mainWindow, std::function<void()> exitProgram, QObject* parent)
    : QObject(parent), window_(mainWindow), exitProgram_(std::move(exitProgram)) {}

TrayIcon::~TrayIcon() {
  if (icon_ != nullptr) {
    icon_->hide();
    delete icon_;
    icon_ = nullptr;
  }
}

void TrayIcon::Set(const QIcon& icon, const QString& tooltip, int chosen, const std::string& staleMark) {
  if (icon_ == nullptr) {
    icon_ = new QSystemTrayIcon(this);
    // Queued: the answer may remove the icon (quitting), and on an XEmbed tray that deletes the very widget
    // whose mouse event reports the activation. From the event loop nothing of the icon is on the stack.
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::Activated, Qt::QueuedConnection);
  }
  chosen_ = chosen;
  digits_.clear();
  icon_->setIcon(icon);
  // The tooltip carries downloaded text (the weather words): never let the tray render it as markup.
  // The mark of old data goes with the whole tooltip: it keeps the tray from passing old weather off as current.
  QString text = tooltip;
  if (!staleMark.empty()) text += QStringLiteral("\n") + Q(staleMark);
  icon_->setToolTip(ui::PlainToolTip(text));
  icon_->show();
}

void TrayIcon::ShowStartup() { Set(ui::ProgramIcon(), QString::fromUtf8(kStartupTooltip), 0); }

void TrayIcon::Remove() {
  chosen_ = 0;
  digits_.clear();
  if (icon_ == nullptr) return;
  icon_->hide();
  // Later: Remove may run inside the icon's own activated signal (quitting from the tray).
  icon_->deleteLater();
  icon_ = nullptr;
}

void TrayIcon::Update(const TrayWeather& weather, const TrayPreferences& preferences) {
  if (preferences.NoIcon) {
    Remove();
    return;
  }
  if (preferences.ShowTemperature) {
    const int chosen = weather.Picture;
    if (chosen < 1 || chosen > ui::kWeatherPictureCount) {
      // No weather known yet (or none of the seven): the program icon, never a made-up sunny one, and never no
      // icon at all, which would leave a hidden window out of reach.
      Set(ui::ProgramIcon(), QString::fromUtf8(kPlainTooltip), 0, weather.StaleMark);
      return;
    }
    // Only a temperature read whole is drawn; a caption that is none ("—", a sentinel, words) leaves the picture
    // alone rather than drawing a made-up or cut number.
    const QString digits = Q(TrayDigitsText(weather.Temperature));
    if (drawn_.isNull() || drawnPicture_ != chosen || drawnDigits_ != digits || drawnOld_ != weather.ConditionsOld) {
      drawn_ = TrayTemperatureIcon(chosen, digits, weather.ConditionsOld);
      drawnPicture_ = chosen;
      drawnDigits_ = digits;
      drawnOld_ = weather.ConditionsOld;
    }
    Set(drawn_, Q(TemperatureTooltip(weather.WeatherText, weather.Temperature, weather.ObservationTime)), chosen,
        weather.StaleMark);
    digits_ = digits;
    return;
  }
  Set(ui::ProgramIcon(), QString::fromUtf8(kPlainTooltip), 0, weather.StaleMark);
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::DoubleClick: ToggleWindow(); break;
    case QSystemTrayIcon::Trigger:
      // A StatusNotifier host reports a click as one activation and never a double click; elsewhere a
      // double click also starts with a single one, which must not toggle twice.
      if (SingleClickToggles()) ToggleWindow();
      break;
    case QSystemTrayIcon::Context:
      if (ui::MessageBox(QStringLiteral("是否退出 Nubivex ?"),
                         {ui::MessageBoxChoice::YesNo, ui::MessageBoxIcon::Question}, QStringLiteral("Nubivex"),
                         nullptr) == ui::MessageBoxAnswer::Yes &&
          exitProgram_) {
        exitProgram_();
      }
      break;
    default: break;
  }
}

bool TrayIcon::HostAvailable() const {
  return hostOverride_ ? *hostOverride_ : QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::SingleClickToggles() const { return sniOverride_ ? *sniOverride_ : StatusNotifierHostPresent(); }

void TrayIcon::ToggleWindow() {
  const bool show = !window_.isVisible();
  window_.setVisible(show);
  window_.Skin()->SetSkinShown(show);
  if (show) {
    window_.raise();
    window_.activateWindow();
  }
}

}  // namespace nubivex::alarms
