#pragma once
// The alarm pop-up's alert sound, played once in the background. Nothing waits for it, and a machine without
// an audio device simply stays silent. The player is the sound module (alarms/sound_module.h), opened on the
// first request; without a usable module the program says so once on stderr and stays silent.
#include <functional>

namespace nubivex::alarms {

// Starts the embedded alert sound (ui::kAlertSoundUrl). UI thread only. A request made while the sound is
// still loading plays as soon as it is loaded; one made while it plays restarts it.
void PlayAlertSound();

// Test seam: while a player is set, PlayAlertSound calls it instead of the audio output. Empty: real sound.
void SetAlertSoundPlayer(std::function<void()> player);

}  // namespace nubivex::alarms
