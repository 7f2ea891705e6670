#pragma once
// The program's side of the sound module (sound/sound_abi.h): finding it beside the program and opening it.
// UI thread only. A module once opened stays loaded for the rest of the run: its player belongs to the
// application until Qt ends.
#include <QString>

#include "sound/sound_abi.h"

namespace nubivex::alarms {

// Where the program looks for the module: the lib/<multiarch>/nubivex folder beside the program's bin folder,
// as in the build tree and in an installed tree alike. Needs the QCoreApplication (the program's folder).
QString SoundModulePath();

// An opened sound module; a null object plays nothing.
class SoundModule {
 public:
  // Opens the module file at `path` and checks that it is one of this program's, of this version. On failure
  // returns a null module and says in `*error` what happened (no such file, not a loadable module, a missing
  // call, another version), naming the file.
  static SoundModule Open(const QString& path, QString* error);

  bool IsNull() const { return play_ == nullptr; }
  // Hands the request to the module (see NubivexSoundPlayFn); false for a null module or no application.
  bool Play(const char* url) const { return play_ != nullptr && play_(url); }

 private:
  NubivexSoundPlayFn play_ = nullptr;
};

}  // namespace nubivex::alarms
