#include "alarms/alert_sound.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <QVariant>

#include "ui/artwork.h"

namespace nubivex::alarms {
namespace {

std::function<void()>& Player() {
  static std::function<void()> player;
  return player;
}

// One effect for the whole run, owned by the application so it goes before Qt does. Loading the sample
// happens on Qt's own thread; keeping the effect alive avoids tearing it down half-loaded when a pop-up goes.
QSoundEffect* Effect() {
  static QPointer<QSoundEffect> effect;
  if (effect.isNull() && QCoreApplication::instance() != nullptr) {
    effect = new QSoundEffect(QCoreApplication::instance());
    effect->setLoopCount(1);
    effect->setSource(QUrl(QString::fromLatin1(ui::kAlertSoundUrl)));
    QObject::connect(effect.data(), &QSoundEffect::statusChanged, effect.data(), [] {
      QSoundEffect* e = effect.data();
      if (e != nullptr && e->status() == QSoundEffect::Ready && e->property("nubivexPending").toBool()) {
        e->setProperty("nubivexPending", false);
        e->play();
      }
    });
  }
  return effect.data();
}

}  // namespace

void PlayAlertSound() {
  if (Player()) {
    Player()();
    return;
  }
  QSoundEffect* e = Effect();
  if (e == nullptr) return;
  switch (e->status()) {
    case QSoundEffect::Ready: e->play(); break;
    case QSoundEffect::Error: break;  // no device or no decoder: stay silent
    default: e->setProperty("nubivexPending", true); break;
  }
}

void SetAlertSoundPlayer(std::function<void()> player) { Player() = std::move(player); }

}  // namespace nubivex::alarms
