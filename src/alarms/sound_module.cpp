#include "alarms/sound_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "platform/platform.h"

namespace nubivex::alarms {

QString SoundModulePath() {
  // Beside the executable as the settings file's folder is found, the same in the build and the install tree.
  return QDir::cleanPath(QString::fromStdString(ExecutableDir()) + QLatin1Char('/') +
                         QStringLiteral(NUBIVEX_SOUND_MODULE_RELPATH));
}

SoundModule SoundModule::Open(const QString& path, QString* error) {
  SoundModule module;
  // QLibrary would try other names for a missing file and report the last one tried; say it plainly.
  if (!QFileInfo(path).isFile()) {
    *error = QStringLiteral("%1: no such file").arg(path);
    return module;
  }
  // Never unloaded (the QLibrary object goes, the module stays): the player it made lives on in the application.
  QLibrary library(path);
  if (!library.load()) {
    *error = library.errorString();
    return module;
  }
  auto version = reinterpret_cast<NubivexSoundVersionFn>(library.resolve(NUBIVEX_SOUND_VERSION_SYMBOL));
  auto play = reinterpret_cast<NubivexSoundPlayFn>(library.resolve(NUBIVEX_SOUND_PLAY_SYMBOL));
  if (version == nullptr || play == nullptr) {
    *error = QStringLiteral("%1: not a sound module of this program (%2)").arg(path, library.errorString());
    return module;
  }
  if (const int v = version(); v != NUBIVEX_SOUND_VERSION) {
    *error = QStringLiteral("%1: a sound module of version %2, this program needs version %3")
                 .arg(path).arg(v).arg(NUBIVEX_SOUND_VERSION);
    return module;
  }
  module.play_ = play;
  return module;
}

}  // namespace nubivex::alarms
