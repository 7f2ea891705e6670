#include "alarms/tray.h"

#include <QWidget>

#ifdef NUBIVEX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#endif

#include "text/text.h"
#include "ui/artwork.h"
#include "ui/message_box.h"
#include "ui/skin_window.h"
#include "ui/widgets.h"
#include "weather/weather_state.h"

namespace nubivex::alarms {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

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
  return TextCutBytes(weather + " - " + temperature + " (" + observationTime + kTemperatureTooltipTail, kTooltipBytes);
}

bool StatusNotifierHostPresent() {
  static const bool present = AskSessionBus();
  return present;
}

TrayIcon::TrayIcon(QWidget& mainWindow, std::function<void()> exitProgram, QObject* parent)
    : QObject(parent), window_(mainWindow), exitProgram_(std::move(exitProgram)) {}

TrayIcon::~TrayIcon() {
  if (icon_ != nullptr) {
    icon_->hide();
    delete icon_;
    icon_ = nullptr;
  }
}

void TrayIcon::Set(const QIcon& icon, const QString& tooltip, int chosen) {
  if (icon_ == nullptr) {
    icon_ = new QSystemTrayIcon(this);
    // Queued: the answer may remove the icon (quitting), and on an XEmbed tray that deletes the very widget
    // whose mouse event reports the activation. From the event loop nothing of the icon is on the stack.
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::Activated, Qt::QueuedConnection);
  }
  chosen_ = chosen;
  icon_->setIcon(icon);
  // The tooltip carries downloaded text (the weather words): never let the tray render it as markup.
  icon_->setToolTip(ui::PlainToolTip(Q(TextCutBytes(S(tooltip), kTooltipBytes))));
  icon_->show();
}

void TrayIcon::ShowStartup() { Set(ui::ProgramIcon(), QString::fromUtf8(kStartupTooltip), 0); }

void TrayIcon::Remove() {
  chosen_ = 0;
  if (icon_ == nullptr) return;
  icon_->hide();
  // Later: Remove may run inside the icon's own activated signal (quitting from the tray).
  icon_->deleteLater();
  icon_ = nullptr;
}

void TrayIcon::Update() {
  // The icon follows the picture the main page shows, recognised by its bytes.
  int chosen = 0;
  if (auto* picture = window_.findChild<ui::PictureBox*>(QStringLiteral("图片框_天气状态标识"))) {
    const QByteArray shown = picture->Picture();
    for (int k = 1; k <= ui::kWeatherPictureCount; ++k) {
      if (shown == ui::WeatherPictureBytes(k)) chosen = k;
    }
  }
  auto on = [this](const char* name) {
    auto* s = window_.findChild<ui::SlideSwitch*>(QString::fromUtf8(name));
    return s != nullptr && s->Checked();
  };
  auto caption = [this](const char* name) {
    auto* l = window_.findChild<ui::Label*>(QString::fromUtf8(name));
    return l != nullptr ? S(l->Caption()) : std::string();
  };
  if (on("滑动按钮EX_不使用托盘图标")) {
    Remove();
    return;
  }
  if (on("滑动按钮EX_托盘图标显温度")) {
    if (chosen == 0) {
      Remove();
      return;
    }
    const std::string time = WeatherStateExists() ? State().Conditions.ObservationTime : std::string();
    Set(ui::TrayIcon(chosen), Q(TemperatureTooltip(caption("标签EX_天气状态"), caption("标签EX_天气温度"), time)),
        chosen);
    return;
  }
  Set(ui::ProgramIcon(), QString::fromUtf8(kPlainTooltip), 0);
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
      if (ui::MessageBox(QStringLiteral("是否退出 Nubivex ?"), 36, QStringLiteral("Nubivex"), nullptr) == ui::kMbYes &&
          exitProgram_) {
        exitProgram_();
      }
      break;
    default: break;
  }
}

bool TrayIcon::SingleClickToggles() const {
  return sniOverride_ ? *sniOverride_ : StatusNotifierHostPresent();
}

void TrayIcon::ToggleWindow() {
  const bool show = !window_.isVisible();
  window_.setVisible(show);
  if (auto* skin = window_.findChild<ui::SkinComponent*>(QStringLiteral("窗口EX1"))) skin->SetSkinShown(show);
  if (show) {
    window_.raise();
    window_.activateWindow();
  }
}

}  // namespace nubivex::alarms
