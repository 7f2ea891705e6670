#include "settings/settings.h"

// SimpleIni is used header-only: the files are UTF-8 and are read through the narrow interface, so none of its
// wide-character converters (which would need ConvertUTF.c or ICU) is compiled in. Debian's header keeps the
// template bodies behind SI_IMPLEMENTATION (its shared library only instantiates the converting variants);
// upstream's header always has them, where the define is harmless.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "text/text.h"

namespace nubivex {

namespace {

namespace fs = std::filesystem;

// A settings file holds a dozen short keys. Anything larger than this is not ours (or is damaged) and is not
// parsed, so a huge file can neither stall the start nor exhaust memory.
constexpr std::size_t kMaxParsedFileSize = kSettingsFileSizeLimit;

// The folder probe's name, followed by the process id.
constexpr std::string_view kWriteProbePrefix = ".nubivex-write-test-";

enum class LoadResult { Missing, Loaded, Folder, Unusable, Broken, Refused };

// Reads the file into `content`. Missing: no file. Folder: a directory. Unusable: present but not a regular
// file, or too large. Broken: reading it fails (an I/O error). Refused: it may not be read (permissions), or
// the system lacks what it takes to read it now (descriptors, memory): nothing can be said about the file.
LoadResult LoadFileContent(const std::string& path, std::string& content) {
  content.clear();
  // O_NONBLOCK: a FIFO planted at the path must not block the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR:
        return LoadResult::Missing;
      case ENXIO:  // a socket, or a device without its driver
      case ENODEV:
        return LoadResult::Unusable;
      case EIO:
        return LoadResult::Broken;
      default:
        return LoadResult::Refused;
    }
  }
  struct stat st {};
  LoadResult result = LoadResult::Loaded;
  if (::fstat(fd, &st) != 0) {
    result = LoadResult::Refused;
  } else if (S_ISDIR(st.st_mode)) {
    result = LoadResult::Folder;
  } else if (!S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > kMaxParsedFileSize) {
    result = LoadResult::Unusable;
  } else {
    char buf[16384];
    while (true) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = errno == EIO ? LoadResult::Broken : LoadResult::Refused;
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

// Whether parsing `content` and saving it again keeps everything in it but spacing, line ends and a byte order
// mark. The library parses anything and silently skips what it does not understand; this names that, line by
// line as the library splits them (at CR LF, CR or LF), so that a file holding more than reads can see is set
// aside rather than cut down.
bool RewriteKeepsEverything(std::string_view content) {
  if (content.find('\0') != std::string_view::npos) return false;  // reads see a line break there
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto comment = [](char c) { return c == ';' || c == '#'; };
  // A comment block at the very start (comment signs in the first column, no blank line) is the file's comment,
  // kept whatever follows it. Any later comment is kept only with the section or key that follows it.
  bool fileComment = !content.empty() && comment(content.front());
  bool commentWaiting = false;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(pos, end - pos);
    pos = end + (content.substr(end).starts_with("\r\n") ? 2 : 1);
    if (fileComment) {
      if (!line.empty() && comment(line.front())) continue;
      fileComment = false;
      if (line.empty()) continue;
    }
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    if (line.empty()) continue;
    if (comment(line.front())) {
      commentWaiting = true;
      continue;
    }
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) return false;
      for (const char c : line.substr(close + 1)) {
        if (!blank(c)) return false;
      }
    } else {
      const std::size_t eq = line.find('=');
      if (eq == std::string_view::npos || eq == 0) return false;
    }
    commentWaiting = false;
  }
  return !commentWaiting;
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

  // Before a fresh file replaces one that was set aside: what reads were giving is carried over, but not names
  // that no one writes on purpose (the debris of binary data), which would only clutter the fresh file.
  void DropUnprintableNames() {
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto& sectionEntry : sections) {
      const std::string section = sectionEntry.pItem;
      if (!PrintableName(section)) {
        ini.Delete(section.c_str(), nullptr);
        continue;
      }
      CSimpleIniA::TNamesDepend keys;
      ini.GetAllKeys(section.c_str(), keys);
      std::vector<std::string> doomed;
      for (const auto& keyEntry : keys) {
        if (!PrintableName(keyEntry.pItem)) doomed.emplace_back(keyEntry.pItem);
      }
      // A section left with nothing but debris goes with it.
      for (const std::string& key : doomed) ini.Delete(section.c_str(), key.c_str(), /*bRemoveEmpty=*/true);
    }
  }

  // Valid UTF-8 without control characters (C0, DEL, C1). The empty section (keys before any header) passes.
  static bool PrintableName(const std::string& name) {
    if (ToValidUtf8(name) != name) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const auto b = static_cast<unsigned char>(name[i]);
      if (b < 0x20 || b == 0x7F) return false;
      if (b == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0) return false;
    }
    return true;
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

// The number when `text` is a process id as the program writes one (decimal, no leading zero), else 0.
long ProcessIdText(std::string_view text) {
  if (text.empty() || text.size() > 10 || text.front() == '0') return 0;
  unsigned long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= static_cast<unsigned long long>(INT_MAX) ? static_cast<long>(value) : 0;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a write to `path` goes; nothing when it must go nowhere. A path that is not a symbolic link is itself
// (whatever is there is dealt with by the write). A link is followed only when it and every link after it
// belong to the user, to a regular file of the user's, or to no file yet in a folder of the user's: anything
// else means someone else decided where the bytes go (a link placed in a shared folder, another user's file,
// /dev/null for a process running as root), and writing there could destroy what is not ours.
std::optional<std::string> WriteTargetOf(const std::string& path) {
  const uid_t me = ::geteuid();
  std::string current = path;
  for (int hop = 0; hop <= 40; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (hop == 0) return path;
      if (errno != ENOENT) return std::nullopt;
      const std::string name = BaseNameOf(current);
      if (name.empty() || name == "." || name == "..") return std::nullopt;
      char* folder = ::realpath(ParentOf(current).c_str(), nullptr);
      if (!folder) return std::nullopt;
      const std::string dir(folder);
      std::free(folder);
      struct stat ds {};
      if (::stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode) || ds.st_uid != me) return std::nullopt;
      return (dir == "/" ? std::string() : dir) + "/" + name;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (hop == 0) return path;
      if (!S_ISREG(st.st_mode) || st.st_uid != me) return std::nullopt;
      char* real = ::realpath(current.c_str(), nullptr);
      if (!real) return std::nullopt;
      std::string out(real);
      std::free(real);
      return out;
    }
    if (st.st_uid != me) return std::nullopt;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return std::nullopt;
    std::string next(buf.data(), static_cast<std::size_t>(n));
    if (next.front() != '/') next = ParentOf(current) + "/" + next;
    current = std::move(next);
  }
  return std::nullopt;  // a loop, or a chain longer than the system itself follows
}

// A file that could not be read, given a second name beside it before anything replaces it.
struct SetAsideFile {
  std::string path;
  bool linked = false;  // a hard link: the original is still at its place too
};

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  char text[32] = "00000000-000000";
  if (::localtime_r(&now, &tm)) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// A hard link keeps the original at its place until the fresh file replaces it in one rename, so that an
// interruption never leaves the settings missing. Where the file system has no hard links (or refuses one to a
// file of another user), the file is moved instead. Never over an existing file: the next name is taken.
std::optional<SetAsideFile> SetAside(const std::string& file) {
  const std::string base = file + ".unreadable-" + LocalTimeStamp();
  for (int i = 1; i <= 1000; ++i) {
    const std::string name = i == 1 ? base : base + "-" + std::to_string(i);
    if (::link(file.c_str(), name.c_str()) == 0) return SetAsideFile{name, true};
    if (errno == EEXIST) continue;
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
      return SetAsideFile{name, false};
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
    // No exclusive rename on this file system: look first.
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) continue;
    if (::rename(file.c_str(), name.c_str()) == 0) return SetAsideFile{name, false};
    return std::nullopt;
  }
  return std::nullopt;
}

void UndoSetAside(const SetAsideFile& aside, const std::string& file) {
  if (aside.linked) {
    ::unlink(aside.path.c_str());
    return;
  }
  if (::renameat2(AT_FDCWD, aside.path.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) return;
  struct stat st {};
  if ((errno == EINVAL || errno == ENOSYS) && ::lstat(file.c_str(), &st) != 0)
    ::rename(aside.path.c_str(), file.c_str());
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
  const std::string probe = dir + "/" + std::string(kWriteProbePrefix) + std::to_string(::getpid());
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
  const std::optional<std::string> target = WriteTargetOf(path);
  if (!target) return false;
  std::string content;
  bool setAside = false;
  switch (LoadFileContent(*target, content)) {
    case LoadResult::Missing:
      break;
    case LoadResult::Loaded:
      setAside = !RewriteKeepsEverything(content);
      break;
    case LoadResult::Unusable:
    case LoadResult::Broken:
      setAside = true;  // nothing of it could be read: the fresh file starts empty
      break;
    case LoadResult::Folder:
    case LoadResult::Refused:
      return false;  // we cannot keep what we cannot read
  }
  // Honour a file the user made read-only: the rename below would replace it whatever its mode.
  struct stat st {};
  if (::lstat(target->c_str(), &st) == 0 && ::access(target->c_str(), W_OK) != 0) return false;

  // The program writes some keys at every start with the values they most likely hold already; a file that
  // would come out byte for byte the same is left alone (no fresh copy, no rename, no change of time).
  std::string unchanged;
  if (!setAside) unchanged = content;
  IniDocument doc;
  doc.Parse(std::move(content));
  if (setAside) doc.DropUnprintableNames();
  // Replaces every copy of a duplicated key by one, where the first one stood.
  if (doc.ini.SetValue(section.c_str(), key.c_str(), OneLine(value).c_str(), nullptr, /*forceReplace=*/true) < 0)
    return false;
  std::string out;
  if (doc.ini.Save(out) < 0) return false;
  // Reads drop a byte order mark at the start: a name that begins the file with those bytes keeps them behind one.
  if (out.starts_with("\xEF\xBB\xBF")) out.insert(0, "\xEF\xBB\xBF");
  // A file that reads would refuse is a file lost at the next start.
  if (out.size() > kMaxParsedFileSize) return false;
  if (!setAside && !unchanged.empty() && out == unchanged) return true;

  std::optional<SetAsideFile> aside;
  if (setAside) {
    aside = SetAside(*target);
    if (!aside) return false;
  }
  if (WriteFileAtomically(*target, out)) return true;
  if (aside) UndoSetAside(*aside, *target);
  return false;
}

int RemoveStaleSettingsTemps(const std::string& path) {
  if (path.empty()) return 0;
  std::vector<std::string> files{path};
  if (const std::optional<std::string> target = WriteTargetOf(path); target && *target != path)
    files.push_back(*target);
  const uid_t me = ::geteuid();
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  for (const std::string& file : files) {
    const std::string fileName = BaseNameOf(file);
    DIR* dir = ::opendir(ParentOf(file).c_str());
    if (!dir) continue;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      long pid = AtomicWriteTempPid(fileName, name);
      if (pid == 0 && name.starts_with(kWriteProbePrefix)) pid = ProcessIdText(name.substr(kWriteProbePrefix.size()));
      if (pid <= 0) continue;
      struct stat st {};
      if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
      const bool running = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
      const bool old = now - st.st_mtime > 60;
      if ((!running || old) && ::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
  }
  return removed;
}

}  // namespace nubivex
