// The sound module's one job: QSoundEffect behind the C calls of sound/sound_abi.h.
#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

#include "sound/sound_abi.h"

namespace {

// Whether a request came while the sound was still loading; UI thread only, as every call is.
bool pending = false;

// One effect for the whole run, owned by the application so it goes before Qt does. Loading the sample
// happens on Qt's own thread; keeping the effect alive avoids tearing it down half-loaded when a pop-up goes.
QSoundEffect* Effect(const char* url) {
  static QPointer<QSoundEffect> effect;
  if (effect.isNull()) {
    effect = new QSoundEffect(QCoreApplication::instance());
    effect->setLoopCount(1);
    effect->setSource(QUrl(QString::fromUtf8(url)));
    QObject::connect(effect.data(), &QSoundEffect::statusChanged, effect.data(), [] {
      QSoundEffect* e = effect.data();
      if (e != nullptr && e->status() == QSoundEffect::Ready && pending) {
        pending = false;
        e->play();
      }
    });
  }
  return effect.data();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int nubivex_sound_version() { return NUBIVEX_SOUND_VERSION; }

__attribute__((visibility("default"))) bool nubivex_sound_play(const char* url) {
  if (QCoreApplication::instance() == nullptr || url == nullptr) return false;
  QSoundEffect* e = Effect(url);
  switch (e->status()) {
    case QSoundEffect::Ready: e->play(); break;
    case QSoundEffect::Error: break;  // no device or no decoder: stay silent
    default: pending = true; break;
  }
  return true;
}

}  // extern "C"
