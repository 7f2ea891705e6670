#include "alarms/alert_sound.h"

#include <cstdio>

#include <QCoreApplication>

#include "alarms/sound_module.h"
#include "ui/artwork.h"

namespace nubivex::alarms {
namespace {

std::function<void()>& Player() {
  static std::function<void()> player;
  return player;
}

}  // namespace

void PlayAlertSound() {
  if (Player()) {
    Player()();
    return;
  }
  if (QCoreApplication::instance() == nullptr) return;
  // Opened on the first sound, tried once per run: a missing or broken module is said once, then the
  // program stays silent.
  static const SoundModule module = [] {
    QString error;
    SoundModule opened = SoundModule::Open(SoundModulePath(), &error);
    if (opened.IsNull())
      std::fprintf(stderr, "nubivex: the alert sound stays silent: %s\n", error.toLocal8Bit().constData());
    return opened;
  }();
  module.Play(ui::kAlertSoundUrl);
}

void SetAlertSoundPlayer(std::function<void()> player) { Player() = std::move(player); }

}  // namespace nubivex::alarms
