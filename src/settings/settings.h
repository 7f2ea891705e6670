#pragma once
// The settings file: an INI file, UTF-8, one section "set" for the preferences (and "service" for the weather
// service's hosts). Every write replaces the file atomically. Reads never fail: a missing, unreadable or corrupt
// file gives the defaults.
#include <optional>
#include <string>

namespace nubivex {

inline constexpr const char* kSettingsFileName = "NubivexConfig.ini";
inline constexpr std::size_t kSettingsValueLimit = 10240;  // bytes; longer values are cut

// The file beside the executable when exeDir is writable, else $XDG_CONFIG_HOME/nubivex/ (~/.config/nubivex/).
std::string ChooseSettingsPath(const std::string& exeDir);
// The same choice for a reader that must change nothing (the terminal companion): never creates the per-user
// folder or copies the file; where the move has not happened yet, the file beside the executable.
std::string FindSettingsPath(const std::string& exeDir);

// Low level, any file and section. An absent key gives `fallback` (or ""), a present empty key gives "".
std::string ReadIniValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::optional<std::string>& fallback = std::nullopt);
// Creates the file and section as needed; other keys and sections stay as they were. Returns false on failure.
bool WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// The program's own preferences: section SettingsSection of SettingsPath (both from WeatherState).
std::string ReadSetting(const std::string& key, const std::optional<std::string>& fallback = std::nullopt);
void WriteSetting(const std::string& key, const std::string& value);
// Switch keys: only exactly "1" is on.
bool SettingIsOn(const std::string& key);

}  // namespace nubivex
