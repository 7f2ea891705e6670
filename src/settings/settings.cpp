#include "settings/settings.h"

// SimpleIni is used header-only: the files are UTF-8 and are read through the narrow interface, so none of its
// wide-character converters (which would need ConvertUTF.c or ICU) is compiled in. Debian's header keeps the
// template bodies behind SI_IMPLEMENTATION (its shared library only instantiates the converting variants);
// upstream's header always has them, where the define is harmless.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "text/text.h"
#include "weather/weather_state.h"

namespace nubivex {

namespace {

namespace fs = std::filesystem;

// A settings file holds a dozen short keys. Anything larger than this is not ours (or is damaged) and is not
// parsed, so a huge file can neither stall the start nor exhaust memory.
constexpr std::size_t kMaxParsedFileSize = 1u << 20;

enum class LoadResult { Missing, Loaded, Unusable, Unreadable };

// Reads the file into `content`. Missing: no file. Unusable: present but not a regular file, or too large.
// Unreadable: present but cannot be read (permissions, I/O error).
LoadResult LoadFileContent(const std::string& path, std::string& content) {
  content.clear();
  // O_NONBLOCK: a FIFO planted at the path must not block the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? LoadResult::Missing : LoadResult::Unreadable;
  struct stat st {};
  LoadResult result = LoadResult::Loaded;
  if (::fstat(fd, &st) != 0) {
    result = LoadResult::Unreadable;
  } else if (!S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > kMaxParsedFileSize) {
    result = LoadResult::Unusable;
  } else {
    char buf[16384];
    while (true) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = LoadResult::Unreadable;
        break;
      }
      if (n == 0) break;
      content.append(buf, static_cast<std::size_t>(n));
      if (content.size() > kMaxParsedFileSize) {  // grew while we read it
        result = LoadResult::Unusable;
        break;
      }
    }
  }
  ::close(fd);
  if (result != LoadResult::Loaded) content.clear();
  return result;
}

// Duplicate keys are kept (multi-key mode) so that a read sees the first one, as the private-profile functions
// do; names of sections and keys compare without ASCII case, as there.
struct IniDocument {
  CSimpleIniA ini{/*isUtf8=*/true, /*multiKey=*/true, /*multiLine=*/false};

  IniDocument() { ini.SetSpaces(false); }

  void Parse(std::string content) {
    // A NUL byte would end SimpleIni's parse early and hide every key after it: treat it as a line break.
    for (char& c : content) {
      if (c == '\0') c = '\n';
    }
    if (ini.LoadData(content.data(), content.size()) < 0) ini.Reset();
  }
};

bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (c == '\n' || c == '\r' || c == '\0' || c == '=' || c == '[' || c == ']') return false;
  }
  const char first = name.front();
  return first != ';' && first != '#' && first != ' ' && first != '\t' && name.back() != ' ' &&
         name.back() != '\t';
}

// One value is one line of the file: a line break inside it would start a new key of someone's choosing.
std::string OneLine(const std::string& value) {
  std::string out = value;
  for (char& c : out) {
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  }
  return out;
}

// Where writes really go: through a symbolic link to its target, so that a linked file stays linked.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string out(real);
      std::free(real);
      return out;
    }
  }
  return path;
}

// Whether a file can be created in `dir`: tried for real, because permission bits alone say nothing about
// read-only mounts, pseudo file systems or a process running as root.
bool DirectoryWritable(const std::string& dir) {
  if (dir.empty() || ::access(dir.c_str(), W_OK | X_OK) != 0) return false;
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);  // leaves no trace at all
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  // The file system has no unnamed files: create and remove a named probe.
  const std::string probe = dir + "/.nubivex-write-test-" + std::to_string(::getpid());
  fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// The executable's folder without trailing slashes, and the file beside it.
struct BesideExecutable {
  std::string dir;
  std::string path;
};

BesideExecutable SettingsBesideExecutable(const std::string& exeDir) {
  BesideExecutable b{exeDir, {}};
  while (b.dir.size() > 1 && b.dir.back() == '/') b.dir.pop_back();
  b.path = (b.dir == "/" ? std::string() : b.dir) + "/" + kSettingsFileName;
  return b;
}

}  // namespace

std::string ChooseSettingsPath(const std::string& exeDir) {
  const auto [dir, besideExe] = SettingsBesideExecutable(exeDir);
  if (!dir.empty() && DirectoryWritable(dir)) return besideExe;

  const std::string configHome = UserConfigHome();
  if (configHome.empty()) return besideExe;  // nowhere else to go: writes will fail, reads give defaults
  const std::string configDir = configHome + "/nubivex";
  std::error_code ec;
  fs::create_directories(configDir, ec);
  const std::string path = configDir + "/" + kSettingsFileName;
  // An installed program may ship (or have been given) a settings file beside it that it cannot write: carry it
  // over once, so that moving to the per-user file loses nothing.
  if (!dir.empty() && !fs::exists(path, ec)) {
    std::string content;
    if (LoadFileContent(besideExe, content) == LoadResult::Loaded) WriteFileAtomically(path, content);
  }
  return path;
}

std::string FindSettingsPath(const std::string& exeDir) {
  const auto [dir, besideExe] = SettingsBesideExecutable(exeDir);
  if (!dir.empty() && DirectoryWritable(dir)) return besideExe;
  const std::string configHome = UserConfigHome();
  if (configHome.empty()) return besideExe;
  const std::string perUser = configHome + "/nubivex/" + kSettingsFileName;
  std::error_code ec;
  return fs::exists(perUser, ec) ? perUser : besideExe;
}

std::string ReadIniValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::optional<std::string>& fallback) {
  std::string content;
  if (LoadFileContent(path, content) != LoadResult::Loaded) return fallback.value_or(std::string());
  IniDocument doc;
  doc.Parse(std::move(content));
  const char* value = doc.ini.GetValue(section.c_str(), key.c_str(), nullptr);
  if (!value) return fallback.value_or(std::string());
  return TextCutBytes(value, kSettingsValueLimit);
}

bool WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
  if (path.empty() || !ValidName(section) || !ValidName(key)) return false;
  const std::string target = ResolveTarget(path);
  std::string content;
  switch (LoadFileContent(target, content)) {
    case LoadResult::Missing:
    case LoadResult::Loaded:
      break;
    case LoadResult::Unusable: {
      // Too large or not a regular file: reads already treat it as empty, so it is replaced by a fresh file
      // holding this key (a directory or device at the path makes the rename fail instead).
      content.clear();
      break;
    }
    case LoadResult::Unreadable:
      return false;  // we cannot keep what we cannot read
  }
  // Honour a file the user made read-only: the rename below would replace it whatever its mode.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) != 0) return false;

  IniDocument doc;
  doc.Parse(std::move(content));
  // Replaces every copy of a duplicated key by one, where the first one stood.
  if (doc.ini.SetValue(section.c_str(), key.c_str(), OneLine(value).c_str(), nullptr, /*forceReplace=*/true) < 0)
    return false;
  std::string out;
  if (doc.ini.Save(out) < 0) return false;
  return WriteFileAtomically(target, out);
}

std::string ReadSetting(const std::string& key, const std::optional<std::string>& fallback) {
  if (!WeatherStateExists() || State().SettingsPath.empty()) return fallback.value_or(std::string());
  return ReadIniValue(State().SettingsPath, State().SettingsSection, key, fallback);
}

void WriteSetting(const std::string& key, const std::string& value) {
  if (!WeatherStateExists() || State().SettingsPath.empty()) return;
  WriteIniValue(State().SettingsPath, State().SettingsSection, key, value);
}

bool SettingIsOn(const std::string& key) { return ReadSetting(key) == "1"; }

}  // namespace nubivex
