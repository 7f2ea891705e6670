#pragma once
// The calls between the program and its sound module (nubivex-sound.so, built from this folder). The program
// opens the module with dlopen on the first alarm sound, so Qt Multimedia and the sound server's libraries are
// loaded only by a program that plays a sound, never by every idle one. Plain C calls, so that nothing but
// these two names has to match between the two files.

// The names the program looks up in the module.
#define NUBIVEX_SOUND_VERSION_SYMBOL "nubivex_sound_version"
#define NUBIVEX_SOUND_PLAY_SYMBOL "nubivex_sound_play"

// The version of the calls below; the program refuses a module that answers another one (a module left over
// from another build). Raise it whenever a call changes.
#define NUBIVEX_SOUND_VERSION 1

extern "C" {

// Returns NUBIVEX_SOUND_VERSION.
using NubivexSoundVersionFn = int (*)();

// Plays the WAVE file at `url` (UTF-8; a qrc: or file: URL) once, in the background. Call on the thread of the
// QCoreApplication, which must exist: the player is its child and goes with it. The first call loads the sound;
// a request made while it loads plays once it is loaded, one made while it plays restarts it, and one made with
// another url than the first is ignored (the program has one alert sound). A machine without an audio device,
// or a file that does not decode, stays silent. Returns false only when there is no QCoreApplication.
using NubivexSoundPlayFn = bool (*)(const char* url);

}
