/*
 * Reads and writes one preference by looking up its name and default in the key table; an empty
 * path reads the default and writes nothing.
 */
#include "settings/settings_file.h"

#include "settings/settings.h"

namespace nubivex {

namespace {
constexpr bool TableInKeyOrder() {
  for (std::size_t i = 0; i < std::size(kSettingKeys); ++i) {
    // Each entry must sit at the index of its own key, or KeyInfo would hand back another key's
    // name and default.
    if (static_cast<std::size_t>(kSettingKeys[i].Key) != i) return false;
  }
  return true;
}
static_assert(TableInKeyOrder(), "KeyInfo indexes kSettingKeys by the key's value");
}  // namespace

std::string SettingsFile::ReadSetting(SettingKey key) const {
  const SettingKeyInfo& info = KeyInfo(key);
  if (path_.empty()) return info.Fallback;
  return ReadIniValue(path_, section_, info.Name, std::string(info.Fallback));
}

void SettingsFile::WriteSetting(SettingKey key, const std::string& value) const {
  if (path_.empty()) return;
  WriteIniValue(path_, section_, KeyInfo(key).Name, value);
}

}  // namespace nubivex
