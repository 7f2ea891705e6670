/*
 * Linux routines for the rest of the program: where the running executable lies, the user's name
 * and XDG config and cache folders, glibc heap tuning, and file writes that replace a file in one
 * step through a temporary file, fsync and rename. LookUpUser serves the user name and, when the
 * environment gives no absolute home, both folder lookups. The autostart functions build a desktop
 * entry whose Exec value DesktopExecValue quotes, write it with WriteFileAtomically, and find it
 * again by one fixed path. AtomicWriteTempPid reads back the pid from names of the shape
 * AtomicWriteTempName builds.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "nubivex_version.h"

namespace nubivex {

namespace {

namespace fs = std::filesystem;

// The password database entry of the real user; false when there is none.
bool LookUpUser(struct passwd& pw, std::vector<char>& buf) {
  // sysconf gives -1 when the system sets no size, so the buffer then starts at 4096 bytes.
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  buf.resize(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
  while (true) {
    struct passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found);
    // ERANGE means the buffer was too small: it doubles up to 1 MiB, and an ERANGE at that size is
    // returned as failure.
    if (rc == ERANGE && buf.size() < (1u << 20)) {
      buf.resize(buf.size() * 2);
      continue;
    }
    // A zero result with no entry found means the password database has no entry for this user id.
    return rc == 0 && found != nullptr;
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    // A write interrupted before it wrote anything is retried; a zero-byte write fails, so the
    // loop cannot spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

constexpr std::string_view kTempMark = ".tmp-";

// For "config.ini", pid 4321 and counter 7 this gives ".config.ini.tmp-4321-7", a hidden name in
// the target's folder.
std::string AtomicWriteTempName(const std::string& fileName, unsigned counter) {
  return "." + fileName + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(counter);
}

// Takes a run of 1 to maxDigits decimal digits from the front of `s`.
bool TakeDigits(std::string_view& s, std::size_t maxDigits, std::string_view& digits) {
  std::size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  // On failure `s` is left as it was.
  if (n == 0 || n > maxDigits) return false;
  digits = s.substr(0, n);
  s.remove_prefix(n);
  return true;
}

}  // namespace

std::string ExecutablePath() {
  std::vector<char> buf(256);
  while (true) {
    // readlink writes no terminator, and a result that fills the buffer may be cut short, so the
    // buffer doubles until the path fits, giving up at 64 KiB.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) {
      std::string path(buf.data(), static_cast<std::size_t>(n));
      // A program replaced while it runs (an update) still reports its old place.
      constexpr std::string_view kDeleted = " (deleted)";
      // The size test keeps a path that is nothing but " (deleted)" as it is.
      if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
      return path;
    }
    if (buf.size() >= (1u << 16)) return {};
    buf.resize(buf.size() * 2);
  }
}

std::string ExecutableDir() {
  const std::string path = ExecutablePath();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // An executable directly in the root gives "/" rather than an empty folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FitUserName(std::string_view name) {
  // A name of kUserNameBufferSize bytes or more gives an empty result rather than a cut one.
  if (name.size() >= kUserNameBufferSize) return {};
  return std::string(name);
}

std::string ReadUserName() {
  struct passwd pw {};
  std::vector<char> buf;
  if (!LookUpUser(pw, buf) || !pw.pw_name) return {};
  return FitUserName(pw.pw_name);
}

void TrimWorkingSet() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

void KeepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void ShareOneHeapAcrossThreads() {
#if defined(__GLIBC__)
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

std::string ReadFileVersion() { return NUBIVEX_VERSION; }

// Order: an absolute XDG_CONFIG_HOME, then $HOME/.config, then the password database's home; empty
// when none of them is absolute.
std::string UserConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;  // relative values are invalid and ignored
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  struct passwd pw {};
  std::vector<char> buf;
  if (LookUpUser(pw, buf) && pw.pw_dir && pw.pw_dir[0] == '/') return std::string(pw.pw_dir) + "/.config";
  return {};
}

std::string UserCacheHome() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache";
  struct passwd pw {};
  std::vector<char> buf;
  if (LookUpUser(pw, buf) && pw.pw_dir && pw.pw_dir[0] == '/') return std::string(pw.pw_dir) + "/.cache";
  return {};
}

bool WriteFileAtomically(const std::string& path, std::string_view content) {
  if (path.empty()) return false;
  const fs::path target(path);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  // Errors are ignored here; a folder that cannot be made shows up as the open below failing.
  fs::create_directories(dir, ec);

  struct stat old {};
  const bool hadFile = ::stat(path.c_str(), &old) == 0;

  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  // O_EXCL makes an existing temporary name fail with EEXIST and get the next counter value, at
  // most 100 times; the counter is atomic, so threads writing at once take different names. Any
  // other error ends the write at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = (dir / AtomicWriteTempName(target.filename().string(), counter++)).string();
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content);
  // Only a regular file's mode is carried over; a new file gets 0666 less the umask.
  if (ok && hadFile && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);  // keep the user's mode
  ok = ok && ::fsync(fd) == 0;
  // close runs even after a failed write, so the descriptor is always released, and its own result
  // still counts.
  ok = (::close(fd) == 0) && ok;
  // rename replaces the target in one step, so a reader sees the old content or the new, never
  // part of it.
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    // The temporary file is removed so no partial copy is left behind.
    return false;
  }
  // Make the rename itself durable.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

long AtomicWriteTempPid(std::string_view fileName, std::string_view name) {
  if (fileName.empty() || name.size() < 1 + fileName.size() + kTempMark.size() || name[0] != '.') return 0;
  name.remove_prefix(1);
  if (!name.starts_with(fileName)) return 0;
  name.remove_prefix(fileName.size());
  if (!name.starts_with(kTempMark)) return 0;
  name.remove_prefix(kTempMark.size());
  std::string_view pid, counter;
  if (!TakeDigits(name, 10, pid) || name.empty() || name[0] != '-') return 0;
  name.remove_prefix(1);
  if (!TakeDigits(name, 10, counter) || !name.empty()) return 0;
  // Only what the writer could have written: no leading zeros, a pid that fits a process id.
  if (pid[0] == '0' || (counter.size() > 1 && counter[0] == '0')) return 0;
  const unsigned long long value = std::stoull(std::string(pid));
  // Ten digits can exceed INT_MAX (9999999999), and such names give 0; stoull cannot overflow on
  // at most ten digits.
  return value <= static_cast<unsigned long long>(INT_MAX) ? static_cast<long>(value) : 0;
}

std::string DesktopExecValue(const std::string& path) {
  if (path.empty()) return {};
  bool needsQuotes = false;
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    // Such a path gives an empty value, so CreateAutostartEntryFor fails.
    if (b < 0x20 || b == 0x7F) return {};  // no way to write these that every launcher reads alike
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) needsQuotes = true;
  }
  // Two layers: the argument is quoted for the command line (\" \` \$ \\ inside quotes), then the whole value
  // is escaped as a desktop-entry string, which doubles every backslash. A literal % is written %%.
  std::string arg;
  for (const char c : path) {
    // For /a$b the shell layer gives "/a\$b" and the desktop layer writes "/a\\$b", quotes
    // included.
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) arg += '\\';
    arg += c;
  }
  if (needsQuotes) arg = "\"" + arg + "\"";
  std::string out;
  for (const char c : arg) {
    // For a path such as /x/100% the file holds /x/100%%.
    if (c == '\\') out += "\\\\";
    else if (c == '%') out += "%%";
    else out += c;
  }
  return out;
}

std::string AutostartEntryPath() {
  const std::string config = UserConfigHome();
  if (config.empty()) return {};
  // One fixed name, so the exists and remove calls find the entry that was written.
  return config + "/autostart/Nubivex.desktop";
}

bool AutostartEntryExists() {
  const std::string path = AutostartEntryPath();
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool CreateAutostartEntryFor(const std::string& executablePath) {
  const std::string path = AutostartEntryPath();
  const std::string exec = DesktopExecValue(executablePath);
  if (path.empty() || exec.empty()) return false;
  // The session's autostart settings list the entry by its name, icon and comment; with the installed icon
  // theme's id and the menu entry's comment it reads like the program it starts.
  const std::string content =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Nubivex\n"
      "Comment=" NUBIVEX_SUMMARY "\n"
      "Comment[zh_CN]=" NUBIVEX_SUMMARY_ZH "\n"
      "Icon=" NUBIVEX_APP_ID "\n"
      "Exec=" + exec + "\n"
      "Terminal=false\n";
  return WriteFileAtomically(path, content);
}

bool CreateAutostartEntry() { return CreateAutostartEntryFor(ExecutablePath()); }

bool RemoveAutostartEntry() {
  const std::string path = AutostartEntryPath();
  if (path.empty()) return false;
  std::error_code ec;
  fs::remove(path, ec);
  // Success is judged by absence, so an entry that was never there counts as removed;
  // symlink_status makes a dangling link still count as present.
  return !fs::exists(fs::symlink_status(path, ec));
}

}  // namespace nubivex
