#pragma once
// The program's preferences: one settings file, one section, and the one table of its keys with their defaults.
// A SettingsFile is a value (a path and a section): copies address the same file. Used on the UI thread only.
// Reads never fail: a missing, unreadable or corrupt file, or an empty path, gives the key's default. Writes
// are atomic and their failures are ignored, as every writer of a preference does; an empty path writes nothing.
#include <cstddef>
#include <string>

namespace nubivex {

// The keys of section "set". Names and defaults live in kSettingKeys only.
enum class SettingKey {
  Code,
  AlaR,
  ReTime,
  Notray,
  AutoHide,
  TrayTempe,
  AutoAla,
  AlaWindowHin,
  LightAla,
  Exit,
  AlaDin,
  Alasd,
  // Whether the forecast pages open on their temperature chart (absent or anything but "1": on the list).
  ForecastChart
};

struct SettingKeyInfo {
  SettingKey Key;
  const char* Name;
  // What an absent key reads as. Switch keys are off ("0"); for Exit and AlaDin it is the choice an absent key
  // selects (ask, bottom right).
  const char* Fallback;
};

inline constexpr SettingKeyInfo kSettingKeys[] = {
    {SettingKey::Code, "Code", "101010100"}, {SettingKey::AlaR, "AlaR", "0"},
    {SettingKey::ReTime, "ReTime", "5"},     {SettingKey::Notray, "Notray", "0"},
    {SettingKey::AutoHide, "AutoHide", "0"}, {SettingKey::TrayTempe, "TrayTempe", "0"},
    {SettingKey::AutoAla, "AutoAla", "0"},   {SettingKey::AlaWindowHin, "AlaWindowHin", "0"},
    {SettingKey::LightAla, "LightAla", "0"}, {SettingKey::Exit, "Exit", "3"},
    {SettingKey::AlaDin, "AlaDin", "4"},     {SettingKey::Alasd, "Alasd", "0"},
    {SettingKey::ForecastChart, "ForecastChart", "0"},
};

constexpr const SettingKeyInfo& KeyInfo(SettingKey key) { return kSettingKeys[static_cast<std::size_t>(key)]; }

inline constexpr const char* kPreferencesSection = "set";

class SettingsFile {
 public:
  SettingsFile() = default;
  explicit SettingsFile(std::string path, std::string section = kPreferencesSection)
      : path_(std::move(path)), section_(std::move(section)) {}

  const std::string& SettingsPath() const { return path_; }
  const std::string& SettingsSection() const { return section_; }

  // The stored text; an absent key gives the key's default, a present empty key gives "".
  std::string ReadSetting(SettingKey key) const;
  void WriteSetting(SettingKey key, const std::string& value) const;
  // Switch keys: only exactly "1" is on.
  bool SettingIsOn(SettingKey key) const { return ReadSetting(key) == "1"; }
  void WriteSwitch(SettingKey key, bool on) const { WriteSetting(key, on ? "1" : "0"); }

 private:
  std::string path_;
  std::string section_ = kPreferencesSection;
};

}  // namespace nubivex
